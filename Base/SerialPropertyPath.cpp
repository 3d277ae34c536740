// The walk of the property getter and changer: matching the path while the object walks its members.
#include "Base/SerialPropertyPath.h"

#include "Base/InstanceMeta.h"
#include "Base/SerialInternal.h"
#include "Base/VariantAccess.h"

namespace QEN {

using namespace detail;

namespace {

// Reads the variant as T. A bool comes from the double, so 0.5 is true where an integer conversion
// would give 0. The narrower integers keep the low bits of the long: 300 becomes 44 in a uint8_t.
template <class T> T Convert(const std::any& variant)
{
    const VariantAccess& access = GetVariantAccess();
    if constexpr (std::is_same_v<T, String>)
        return access.GetString(variant);
    else if constexpr (std::is_same_v<T, bool>)
        return access.GetDouble(variant) != 0;
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(access.GetDouble(variant));
    else
        return static_cast<T>(access.GetLong(variant));
}

void LogMoveValues(const char* name, int32_t source, int32_t destination)
{
    LogError("Invalid move values for " + NameText(name) + ": " + std::to_string(source) + ", "
        + std::to_string(destination));
}

} // namespace

// Changing a property is treated as reading, with mVariant as the source of the new value; getting
// it is treated as writing into mVariant.
SerialPropertyPath::SerialPropertyPath(const StringArray& names, const Array<int32_t>& indices, bool changing)
    : mPathNames(names)
    , mPathIndices(indices)
{
    m_reading = changing;
    m_processor = true;
    m_propertyPath = true;
}

// Takes over the state of another walk, with its depth, indices and counters, and sets only the
// direction anew.
SerialPropertyPath::SerialPropertyPath(const SerialPropertyPath& other, bool changing)
    : Serial(other)
    , mVariant(other.mVariant)
    , mPathNames(other.mPathNames)
    , mPathIndices(other.mPathIndices)
    , mIndexStack(other.mIndexStack)
    , mSavedIndexStacks(other.mSavedIndexStacks)
    , mArrayLevels(other.mArrayLevels)
    , mAspects(other.mAspects)
    , mOwnerObject(other.mOwnerObject)
    , mDepth(other.mDepth)
    , mBeyondCount(other.mBeyondCount)
{
    m_reading = changing;
}

// ---- Matching the walk against the path

int32_t SerialPropertyPath::PathIndex(int32_t level) const
{
    // A path may have fewer indices than names; a missing index reads as -1, just like one that
    // names no element.
    if (level < 0 || static_cast<size_t>(level) >= mPathIndices.size())
        return -1;
    return mPathIndices[level];
}

// Compares the indices of the open levels with the path, from the outside in. For path indices {2,
// -1}, level 1 matches only while the outermost array is at its third element. A level that is no
// array has index -1 and needs -1 in the path.
bool SerialPropertyPath::PrefixMatch(int32_t level) const
{
    if (mIndexStack.size() < static_cast<size_t>(level) || mPathIndices.size() < static_cast<size_t>(level))
        return false;
    for (int32_t k = 0; k < level; ++k) {
        if (mIndexStack[k] != mPathIndices[k])
            return false;
    }
    return true;
}

// A plain value is the target when it sits under the last name of the path. Only the enclosing
// indices are compared: the one for the last name belongs to the value itself, and Elements reads
// it separately.
bool SerialPropertyPath::IsTarget(const char* name) const
{
    return !Has(DynamicType) && name && mBeyondCount == 0 && mPathNames.size() == static_cast<size_t>(mDepth) + 1
        && mPathNames[mDepth] == name && PrefixMatch(mDepth);
}

bool SerialPropertyPath::IsHandleTarget(const char* name, bool element) const
{
    if (Has(DynamicType) || !name || m_skipDepth != 0)
        return false;
    size_t count = mPathNames.size();
    // A handle whose level Begin has opened: the path ended at that level, so one beyond-level is
    // counted and the last name is one below the current depth. Names {"Items"} with indices {2}
    // pick the third element here.
    if (mBeyondCount == 1 && mDepth > 0 && count == static_cast<size_t>(mDepth) && mPathNames[mDepth - 1] == name
        && PrefixMatch(mDepth))
        return true;
    // A member whose level is not open. Its own index is compared too, so the path needs an entry
    // for the last name as well. Elements are excluded, as they belong to the level of their
    // array.
    return mBeyondCount == 0 && !element && count == static_cast<size_t>(mDepth) + 1 && mPathNames[mDepth] == name
        && PrefixMatch(mDepth + 1);
}

// Opens a level. If the path ends here with index -1, the count itself is read or changed, and
// this happens before the base call so that the base and the caller work with the new count. Then
// the level is classed as on the path, at its end or off it.
void SerialPropertyPath::Begin(const char* name, int32_t* count, bool array, bool dynamic)
{
    const VariantAccess& access = GetVariantAccess();
    size_t pathCount = mPathNames.size();
    // A dynamic type given as URI text is no count: the member stays open so that its type can be replaced.
    if (!Has(Script) && !Has(DynamicType) && name && mBeyondCount == 0 && static_cast<size_t>(mDepth) + 1 == pathCount
        && mPathNames[mDepth] == name && static_cast<size_t>(mDepth) < mPathIndices.size() && PrefixMatch(mDepth)
        && mPathIndices[mDepth] == -1) {
        if (!m_reading) {
            access.Set(mVariant, *count);
        } else if (Has(Remove)) {
            *count = static_cast<int32_t>(access.GetLong(mVariant));
            // The count now carries the index to remove instead of a size; this flag tells the two
            // apart.
            m_pendingRemoval = true;
        } else if (Has(Move)) {
            ReadMove(&m_pendingMoveSource, &m_pendingMoveDestination);
            // Both positions must lie in the array before the move: with three elements, 0 to 2
            // passes and 0 to 3 is refused. A refused move leaves the count alone, and both
            // positions go back to -1.
            if (m_pendingMoveSource < 0 || m_pendingMoveDestination < 0 || m_pendingMoveSource >= *count
                || m_pendingMoveDestination >= *count) {
                LogMoveValues(name, m_pendingMoveSource, m_pendingMoveDestination);
                m_pendingMoveSource = -1;
                m_pendingMoveDestination = -1;
            }
        } else {
            // A pointer means one object. The number stays 64 bits wide until it is checked, so a
            // value too large for the count cannot pass by wrapping to a small one.
            int64_t wanted = access.IsPointer(mVariant) ? 1 : access.GetLong(mVariant);
            *count = static_cast<int32_t>(wanted);
            if (wanted < 0 || wanted > MaxSerialCount || (!array && wanted > 1)) {
                LogError("Invalid count value for " + String(name) + ": " + std::to_string(wanted));
                *count = 0;
            }
            m_arrayChanged = true;
        }
    }

    Serial::Begin(name, count, array, dynamic);
    // A level off the path, or inside the one where the path ended, is skipped. While the counter
    // is above zero each nested Begin adds one and its End takes one away, so it returns to zero
    // just as the walk leaves the skipped level.
    if (m_skipDepth > 0 || mBeyondCount > 0 || static_cast<size_t>(mDepth) >= pathCount
        || (name && mPathNames[mDepth] != name))
        ++m_skipDepth;
    else if (Has(Script))
        ScriptStep();
    // The level where the path ends counts as beyond but is not skipped, so its handles are still
    // visited while levels nested in it are not. Going deeper needs further indices: names
    // {"Items", "Size"} reach "Size" with {2, -1} but not with {2}.
    if (m_skipDepth > 0 || static_cast<size_t>(mDepth) + 1 >= pathCount
        || static_cast<size_t>(mDepth) + 1 >= mPathIndices.size() || (name && mPathNames[mDepth] != name))
        ++mBeyondCount;
    mArrayLevels.push_back(array);
    // Saved before the two changes below, so End can restore the outer state in one step. An array
    // opened from {-1} gives {0, -1}, and End brings back {-1}.
    mSavedIndexStacks.push_back(mIndexStack);
    mIndexStack.back() = array ? 0 : -1;
    mIndexStack.push_back(-1);
    ++mDepth;
}

void SerialPropertyPath::Next(const char*, int32_t, bool)
{
    // Only the innermost open level moves on. Index -1 marks a level that is no array, and it has
    // to stay -1 to match the path.
    if (mIndexStack.size() > 1 && mDepth > 0 && mIndexStack[mDepth - 1] != -1)
        ++mIndexStack[mDepth - 1];
}

void SerialPropertyPath::End(const char* name, bool dynamic)
{
    Serial::End(name, dynamic);
    if (!mSavedIndexStacks.empty()) {
        mIndexStack = std::move(mSavedIndexStacks.back());
        mSavedIndexStacks.pop_back();
    }
    if (!mArrayLevels.empty())
        mArrayLevels.pop_back();
    --mDepth;
    if (mBeyondCount > 0)
        --mBeyondCount;
    if (m_skipDepth > 0)
        --m_skipDepth;
}

// ---- Values

template <class T> void SerialPropertyPath::Value(const char* name, T* value)
{
    if (!IsTarget(name))
        return;
    // Under the Script aspect the walk only has to find the target; the property's script is read
    // or set, and the value stays as it is.
    if (Has(Script)) {
        ScriptStep();
        return;
    }
    if (!m_reading) {
        GetVariantAccess().Set(mVariant, *value);
        return;
    }
    *value = Convert<T>(mVariant);
    // Set for single values too: it tells that the path found its target and changed it.
    m_arrayChanged = true;
}

void SerialPropertyPath::Serialize(const char* name, bool* value, bool)
{
    Value(name, value);
}

void SerialPropertyPath::Serialize(const char* name, double* value, double)
{
    Value(name, value);
}

void SerialPropertyPath::Serialize(const char* name, float* value, float)
{
    Value(name, value);
}

void SerialPropertyPath::Serialize(const char* name, int64_t* value, int64_t)
{
    Value(name, value);
}

void SerialPropertyPath::Serialize(const char* name, int32_t* value, int32_t)
{
    Value(name, value);
}

void SerialPropertyPath::Serialize(const char* name, int16_t* value, int16_t)
{
    Value(name, value);
}

void SerialPropertyPath::Serialize(const char* name, uint8_t* value, uint8_t)
{
    Value(name, value);
}

void SerialPropertyPath::Serialize(const char* name, String* value, const String&)
{
    Value(name, value);
}

void SerialPropertyPath::Serialize(const char* name, const StringArray& names, int32_t* value, int32_t defaultValue)
{
    if (!IsTarget(name))
        return;
    if (Has(Script)) {
        ScriptStep();
        return;
    }
    const VariantAccess& access = GetVariantAccess();
    if (!m_reading) {
        // A number without a name gives an empty text, and when changing, an empty or unknown text
        // gives the default. With {"Left", "Right"}, 1 is read as "Right" and "Right" is stored as
        // 1.
        if (Has(ByName))
            access.Set(mVariant, *value >= 0 && static_cast<size_t>(*value) < names.size() ? names[*value] : String());
        else
            access.Set(mVariant, *value);
        return;
    }
    if (Has(ByName)) {
        *value = defaultValue;
        String text = access.GetString(mVariant);
        if (!text.empty()) {
            int32_t index = FindName(names, text);
            if (index >= 0)
                *value = index;
            else
                LogWarning("Unknown property changer enum constant: " + text + ".");
        }
    } else {
        *value = static_cast<int32_t>(access.GetLong(mVariant));
    }
    m_arrayChanged = true;
}

uint64_t SerialPropertyPath::ChangeFlags(const StringArray& names, uint64_t defaultValue, int bits)
{
    // Pieces are added to the default with OR, so order and repeats do not matter. With names
    // {"A", "B", "C"} and default 0, "A,C" gives 1 | 4 = 5.
    uint64_t value = defaultValue;
    ForEachFlagPiece(GetVariantAccess().GetString(mVariant), [&](std::string_view piece) {
        int32_t index = FindName(names, piece);
        if (index >= 0)
            value |= uint64_t(1) << (index % bits);
        else
            LogWarning("Unknown property changer flag constant: " + String(piece) + ".");
    });
    return value;
}

template <class T> void SerialPropertyPath::Flags(const char* name, const StringArray& names, T* value, T defaultValue)
{
    using Bits = std::make_unsigned_t<T>;
    constexpr int bitCount = sizeof(T) * 8;
    if (!IsTarget(name))
        return;
    if (Has(Script)) {
        ScriptStep();
        return;
    }
    const VariantAccess& access = GetVariantAccess();
    if (!m_reading) {
        if (Has(ByName))
            access.Set(mVariant, JoinFlagNames(names, static_cast<Bits>(*value), bitCount));
        else
            access.Set(mVariant, *value);
        return;
    }
    if (Has(ByName))
        *value = static_cast<T>(ChangeFlags(names, static_cast<Bits>(defaultValue), bitCount));
    else
        *value = static_cast<T>(access.GetLong(mVariant));
    m_arrayChanged = true;
}

void SerialPropertyPath::SerializeFlags(
    const char* name, const StringArray& names, int64_t* value, int64_t defaultValue)
{
    Flags(name, names, value, defaultValue);
}

void SerialPropertyPath::SerializeFlags(
    const char* name, const StringArray& names, int32_t* value, int32_t defaultValue)
{
    Flags(name, names, value, defaultValue);
}

// ---- Arrays of values

void SerialPropertyPath::ReadMove(int32_t* source, int32_t* destination) const
{
    const VariantAccess& access = GetVariantAccess();
    *source = static_cast<int32_t>(access.GetLong(access.ElementAt(mVariant, 0)));
    *destination = static_cast<int32_t>(access.GetLong(access.ElementAt(mVariant, 1)));
}

// Changes the array as a whole, for a path index of -1. The aspects decide first; otherwise a
// number is the new size and an array in the variant replaces the content.
template <class T> void SerialPropertyPath::ChangeWholeArray(const char* name, Array<T>* value)
{
    const VariantAccess& access = GetVariantAccess();
    if (Has(Remove)) {
        value->RemoveAt(static_cast<int32_t>(access.GetLong(mVariant)));
        m_arrayChanged = true;
        return;
    }
    if (Has(Move)) {
        ReadMove(&m_pendingMoveSource, &m_pendingMoveDestination);
        // The unsigned casts turn a negative position into a huge one, so one comparison checks
        // both ends of the range.
        if (static_cast<uint32_t>(m_pendingMoveSource) < value->size()
            && static_cast<uint32_t>(m_pendingMoveDestination) < value->size()) {
            MoveElement(*value, m_pendingMoveSource, m_pendingMoveDestination);
            m_arrayChanged = true;
        } else {
            LogMoveValues(name, m_pendingMoveSource, m_pendingMoveDestination);
            m_pendingMoveSource = -1;
            m_pendingMoveDestination = -1;
        }
        return;
    }
    if (access.IsNumeric(mVariant)) {
        // A size outside what any reader accepts is refused rather than allocated.
        int64_t size = access.GetLong(mVariant);
        if (size < 0 || size > MaxSerialCount) {
            LogError("Invalid count value for " + NameText(name) + ": " + std::to_string(size));
            return;
        }
        value->resize(static_cast<size_t>(size));
        m_arrayChanged = true;
        return;
    }
    Array<T> replacement;
    if (access.GetArray(mVariant, &replacement)) {
        *value = std::move(replacement);
        m_arrayChanged = true;
    }
}

template <class T> void SerialPropertyPath::Elements(const char* name, Array<T>* value)
{
    if (!IsTarget(name))
        return;
    if (Has(Script)) {
        ScriptStep();
        return;
    }
    // Arrays of values open no level here, so the index for the last name is still at the current
    // depth. With names {"Values"}, indices {-1} or an empty list mean the whole array and {2} the
    // third element.
    int32_t index = PathIndex(mDepth);
    if (index == -1) {
        if (!m_reading)
            GetVariantAccess().Set(mVariant, static_cast<int32_t>(value->size()));
        else
            ChangeWholeArray(name, value);
        return;
    }
    if (!m_reading) {
        GetVariantAccess().Set(mVariant, static_cast<T>(value->at(index)));
        return;
    }
    value->at(index) = Convert<T>(mVariant);
    m_arrayChanged = true;
}

void SerialPropertyPath::Serialize(const char* name, Array<bool>* value)
{
    Elements(name, value);
}

void SerialPropertyPath::Serialize(const char* name, Array<double>* value)
{
    Elements(name, value);
}

void SerialPropertyPath::Serialize(const char* name, Array<float>* value)
{
    Elements(name, value);
}

void SerialPropertyPath::Serialize(const char* name, Array<int64_t>* value)
{
    Elements(name, value);
}

void SerialPropertyPath::Serialize(const char* name, Array<int16_t>* value)
{
    Elements(name, value);
}

void SerialPropertyPath::Serialize(const char* name, Array<uint8_t>* value)
{
    Elements(name, value);
}

void SerialPropertyPath::Serialize(const char* name, Array<int32_t>* value)
{
    Elements(name, value);
}

void SerialPropertyPath::Serialize(const char* name, Array<String>* value)
{
    Elements(name, value);
}

// ---- Override marks, handles and dynamic types

void SerialPropertyPath::SerializeOverride(const char* name, bool* mark)
{
    if (!m_reading) {
        Serial::SerializeOverride(name, mark);
        return;
    }
    if (Has(KeepOverride) || Has(DynamicType) || !name || mBeyondCount != 0)
        return;
    // The path may be longer than the current depth needs, so members on the way to the target are
    // marked as well. For {"Items", "Size"} both can get a mark, "Size" only in the element the
    // path selects.
    if (mPathNames.size() >= static_cast<size_t>(mDepth) + 1 && mPathNames[mDepth] == name && PrefixMatch(mDepth)) {
        *mark = !Has(Reset);
        m_arrayChanged = true;
    }
}

void SerialPropertyPath::SerializeAPINode(
    const char* name, WeakPtr<TypeNode>* node, const String& defaultValue, bool element)
{
    if (!IsHandleTarget(name, element))
        return;
    if (Has(Script)) {
        ScriptStep();
        return;
    }
    const VariantAccess& access = GetVariantAccess();
    const SerialHooks& hooks = GetSerialHooks();
    if (!m_reading) {
        access.SetPointer(mVariant, StrongPtr<Abstract>(node->lock()));
        return;
    }
    // The new node may come as an object or as URI text. An object that is no node, or the texts
    // "" and "void", leave the member empty.
    if (access.IsPointer(mVariant))
        *node = hooks.ObjectAsNode ? hooks.ObjectAsNode(access.GetPointer(mVariant)) : StrongPtr<TypeNode>();
    else
        *node = FindURI(access.GetString(mVariant), m_domain);
    m_arrayChanged = true;
}

void SerialPropertyPath::SerializeResource(const char* name, WeakPtr<Abstract>* resource, StrongPtr<TypeNode> type,
    const String& defaultValue, bool* visitorFlag, bool element)
{
    if (!IsHandleTarget(name, element))
        return;
    if (Has(Script)) {
        ScriptStep();
        return;
    }
    const VariantAccess& access = GetVariantAccess();
    if (!m_reading) {
        access.SetPointer(mVariant, resource->lock());
        return;
    }
    if (access.IsPointer(mVariant)) {
        *resource = access.GetPointer(mVariant);
    } else {
        auto callFindURI = GetSerialHooks().CallFindURI;
        String text = access.GetString(mVariant);
        *resource = callFindURI ? callFindURI(type, text, m_domain) : StrongPtr<Abstract>();
    }
    m_arrayChanged = true;
}

void SerialPropertyPath::SerializeWeak(const char* name, WeakPtr<Abstract>* handle, bool element)
{
    // The weak member is walked as a level of its own, but never into its target.
    int32_t count = *handle ? 1 : 0;
    Begin(name, &count, false, false);
    if (m_skipDepth == 0) {
        if (count != 0) {
            SerializeWeak(name, handle, element);
            Next(name, 0, false);
        } else {
            handle->reset();
            SerializeWeak(name, handle, element);
        }
    }
    End(name, false);

    if (!IsHandleTarget(name, element))
        return;
    if (Has(Script)) {
        ScriptStep();
        return;
    }
    const VariantAccess& access = GetVariantAccess();
    if (!m_reading) {
        access.SetWeak(mVariant, *handle);
        return;
    }
    *handle = access.GetPointer(mVariant);
    m_arrayChanged = true;
}

void SerialPropertyPath::SerializePointer(const char* name, StrongPtr<Abstract>* handle, bool element)
{
    // The object held so far is walked first, because the path may lead to a member inside it. The
    // handle itself is compared and replaced only afterwards.
    Serial::SerializePointer(name, handle, element);
    if (!IsHandleTarget(name, element))
        return;
    if (Has(Script)) {
        ScriptStep();
        return;
    }
    const VariantAccess& access = GetVariantAccess();
    if (!m_reading) {
        access.SetPointer(mVariant, *handle);
        return;
    }
    *handle = access.GetPointer(mVariant);
    m_arrayChanged = true;
}

void SerialPropertyPath::SerializeAPINode(WeakPtr<TypeNode>* node)
{
    // SerializeDynamic calls this overload between noting the old type and comparing it with the
    // new one, so a node put in here makes it build an object of that type. Unlike in PrefixMatch,
    // a path index of -1 fits whichever element is current.
    if (Has(DynamicType) && m_skipDepth == 0 && mBeyondCount == 1 && mDepth > 0
        && (PathIndex(mDepth - 1) == -1 || PathIndex(mDepth - 1) == mIndexStack[mDepth - 1])) {
        const VariantAccess& access = GetVariantAccess();
        const SerialHooks& hooks = GetSerialHooks();
        if (!m_reading) {
            access.SetPointer(mVariant, StrongPtr<Abstract>(node->lock()));
        } else {
            if (access.IsPointer(mVariant))
                *node = hooks.ObjectAsNode ? hooks.ObjectAsNode(access.GetPointer(mVariant)) : StrongPtr<TypeNode>();
            else
                *node = FindURI(access.GetString(mVariant), StrongPtr<Abstract>());
            m_arrayChanged = true;
        }
    }
    Serial::SerializeAPINode(node);
}

// ---- Property scripts

void SerialPropertyPath::ScriptStep()
{
    if (!mOwnerObject)
        FailAssertion("mOwnerObject");
    const VariantAccess& access = GetVariantAccess();
    const SerialHooks& hooks = GetSerialHooks();
    // The key is the full path and not the current level, so a second call on the same path and
    // owner ends with the same entry.
    PropertyPath key { mPathNames, mPathIndices };
    InstanceMeta* meta = mOwnerObject->mMeta.get();
    if (!m_reading) {
        StrongPtr<Abstract> script;
        if (meta) {
            auto found = meta->mPropertyScripts.find(key);
            if (found != meta->mPropertyScripts.end())
                script = found->second;
        }
        access.SetPointer(mVariant, script);
        return;
    }
    // Anything but a script, be it a null pointer, a text or another kind of object, ends as an
    // empty script, which removes the entry below.
    StrongPtr<Abstract> object = access.IsPointer(mVariant) ? access.GetPointer(mVariant) : StrongPtr<Abstract>();
    StrongPtr<Abstract> script = object && hooks.ObjectAsScript ? hooks.ObjectAsScript(object) : nullptr;
    if (meta) {
        if (script)
            meta->mPropertyScripts[key] = script;
        else
            meta->mPropertyScripts.erase(key);
    } else if (script) {
        // Metadata is created only when there is a script to keep; removing a script from an
        // object without metadata changes nothing in it.
        mOwnerObject->mMeta = std::make_unique<InstanceMeta>();
        mOwnerObject->mMeta->mPropertyScripts[key] = script;
    }
    m_arrayChanged = true;
}

} // namespace QEN
