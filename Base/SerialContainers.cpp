// Members that are not a single scalar: owned and weak handles, handle arrays, native pointers.
#include "Base/Serial.h"

#include "Base/InstanceMeta.h"
#include "Base/SerialBinary.h"
#include "Base/SerialInternal.h"
#include "Base/SerialStream.h"
#include "Base/Stream.h"

#include <algorithm>
#include <vector>

namespace QEN {

using namespace detail;

int64_t detail::BytesLeft(Serial& serial)
{
    return serial.BytesLeft();
}

namespace {

// A creator wins over the type; without one the instance comes from the New hook, and the result
// is empty when that hook is not installed.
StrongPtr<Abstract> CreateElement(const StrongPtr<TypeNode>& type, Serial::Creator creator)
{
    if (type && type == Abstract::sType.lock())
        LogWarning("Creating a dummy Abstract instance.");
    if (creator)
        return creator();
    return NewInstance(type);
}

// A property path as the structure "Key": its names as "Attributes", its indices as "Indices".
struct PathValue {
    PropertyPath path;

    void Serialize(Serial* serial)
    {
        serial->Serialize("Attributes", &path.names);
        serial->Serialize("Indices", &path.indices);
    }
    bool operator==(const PathValue& other) const { return path == other.path; }
};

} // namespace

// Walks an owned handle as a level holding zero or one object. Begin gets the live count, and a
// reader puts the stored one in its place; the branches then decide between filling, keeping and
// emptying the handle.
void Serial::SerializePointer(
    const char* name, StrongPtr<Abstract>* handle, StrongPtr<TypeNode> type, Creator creator, bool element)
{
    int32_t count = *handle ? 1 : 0;
    Begin(name, &count, false, false);
    if (m_skipDepth == 0) {
        if (count != 0) {
            // The object has to exist before the three-argument overload runs, which is given only
            // the handle and no type or creator to make one.
            if (!*handle && mParenting)
                *handle = CreateElement(type, creator);
            SerializePointer(name, handle, element);
            Next(name, 0, false);
        } else if (*handle && !AtDepthLimit()) {
            // An absent member keeps the object its member default made; otherwise it is emptied.
            if (!name)
                FailAssertion("attribute");
            // Without both hooks, or with a member that is not found, no default is known and the
            // handle is emptied. A default that is kept is not walked.
            const SerialHooks& hooks = GetSerialHooks();
            StrongPtr<TypeNode> member;
            if (hooks.FindMember)
                member = hooks.FindMember(TypeOf(m_this.Ptr()), name);
            if (!(member && hooks.HasDefault && hooks.HasDefault(member))) {
                handle->reset();
                SerializePointer(name, handle, element);
            }
        } else if (!*handle) {
            // An empty handle is still passed on, so that an overriding serializer sees the
            // member.
            SerializePointer(name, handle, element);
        }
    }
    End(name, false);
}

// Same level layout as for an owned handle, but no object is created here, and an absent target
// clears the handle without asking for a member default.
void Serial::SerializePointer(const char* name, WeakPtr<Abstract>* handle, StrongPtr<TypeNode>, bool element)
{
    int32_t count = *handle ? 1 : 0;
    Begin(name, &count, false, false);
    if (m_skipDepth == 0) {
        if (count != 0) {
            SerializeWeak(name, handle, element);
            Next(name, 0, false);
        } else if (!AtDepthLimit()) {
            handle->reset();
            SerializeWeak(name, handle, element);
        }
    }
    End(name, false);
}

void Serial::SerializeChildren(const char* name, Array<StrongPtr<Abstract>>* children, StrongPtr<TypeNode> type,
    Creator creator, size_t elementSize)
{
    int32_t count = static_cast<int32_t>(children->size());
    Begin(name, &count, true, false);
    // For a reader, ApplyArrayChange brings the array to the stored count; false leaves out the
    // walk, while End below still closes the level.
    if (m_skipDepth == 0 && (!m_reading || ApplyArrayChange(name, *children, count, elementSize))) {
        // The mark separates work deferred during this walk from what was queued before it;
        // RunDeferred gets it only after the scope has closed and the elements were walked.
        size_t deferredMark = m_deferred.size();
        {
            WalkScope scope(*this);
            m_parent = m_this;
            // A writer whose count the nesting limit cut stores the array as empty: no element may follow.
            const size_t walked = m_reading ? children->size() : std::min(children->size(), size_t(count));
            for (uint32_t i = 0; i < walked; ++i) {
                m_currentName = name;
                m_currentIndex = static_cast<int32_t>(i);
                // A slot that is still empty gets its object here. If none can be made, the
                // warning below is logged and the walk goes on, so later elements keep their
                // indices.
                if (!(*children)[i] && mParenting)
                    (*children)[i] = CreateElement(type, creator);
                if (!(*children)[i] && !m_processor)
                    LogWarning("Missing element index " + std::to_string(i) + " of array with "
                        + std::to_string(children->size()) + " element(s).");
                SerializePointer(name, &(*children)[i], true);
                Next(name, 0, false);
            }
        }
        RunDeferred(deferredMark);
    }
    End(name, false);
}

void Serial::SerializeChildren(const char* name, Array<WeakPtr<Abstract>>* children, StrongPtr<TypeNode>)
{
    int32_t count = static_cast<int32_t>(children->size());
    Begin(name, &count, true, false);
    if (m_skipDepth == 0 && (!m_reading || ApplyArrayChange(name, *children, count, sizeof(WeakPtr<Abstract>)))) {
        size_t deferredMark = m_deferred.size();
        {
            WalkScope scope(*this);
            m_parent = m_this;
            // A writer whose count the nesting limit cut stores the array as empty: no element may follow.
            const size_t walked = m_reading ? children->size() : std::min(children->size(), size_t(count));
            for (uint32_t i = 0; i < walked; ++i) {
                m_currentName = name;
                m_currentIndex = static_cast<int32_t>(i);
                SerializeWeak(name, &(*children)[i], true);
                Next(name, 0, false);
            }
        }
        RunDeferred(deferredMark);
    }
    End(name, false);
}

void Serial::SerializeDynamicChildren(
    const char* name, Array<StrongPtr<Abstract>>* children, StrongPtr<TypeNode> type, size_t elementSize)
{
    // When defaults are skipped, an empty array leaves no trace, not even a count.
    if (m_skipDefaults && children->empty())
        return;
    int32_t count = static_cast<int32_t>(children->size());
    Begin(name, &count, true, true);
    if (m_skipDepth == 0 && (!m_reading || ApplyArrayChange(name, *children, count, elementSize))) {
        WalkScope scope(*this);
        m_parent = m_this;
        const size_t walked = m_reading ? children->size() : std::min(children->size(), size_t(count));
        for (uint32_t i = 0; i < walked; ++i) {
            m_currentName = name;
            m_currentIndex = static_cast<int32_t>(i);
            const int32_t before = m_reading ? GetSeek() : -1;
            // SerializeDynamic ends with its own Next, so this loop makes none; a second call
            // would move the index of a path walk on by two per element.
            SerializeDynamic(name, &(*children)[i], type, String());
            // Every stored element names its type, so a byte reader that stayed put ran past the end: the rest
            // of a damaged count would only walk empty elements.
            if (before >= 0 && GetSeek() == before) {
                // With a stored count of 5 and data that ends before element 2, the array is cut
                // to the two elements read.
                children->resize(i);
                break;
            }
        }
    }
    End(name, true);
}

void Serial::SerializeNativePointers(const char* name, Array<void*>* elements, StrongPtr<TypeNode> type)
{
    CheckPointer(type);
    const SerialHooks& hooks = GetSerialHooks();
    int32_t count = static_cast<int32_t>(elements->size());
    Begin(name, &count, true, false);
    if (m_skipDepth == 0 && (!m_reading || ApplyArrayChange(name, *elements, count, sizeof(void*)))) {
        WalkScope scope(*this);
        m_parent = m_this;
        const size_t walked = m_reading ? elements->size() : std::min(elements->size(), size_t(count));
        for (uint32_t i = 0; i < walked; ++i) {
            m_currentName = name;
            m_currentIndex = static_cast<int32_t>(i);
            // Only a reader fills empty slots. A slot that stays empty is not serialized, but Next
            // still runs so that the index keeps step with the slot.
            if (!(*elements)[i] && m_reading && hooks.NewNative)
                (*elements)[i] = hooks.NewNative(type);
            if ((*elements)[i] && hooks.SerializeNative)
                hooks.SerializeNative(type, (*elements)[i], this);
            Next(name, 0, false);
        }
    }
    End(name, false);
}

void Serial::SerializeNativePointer(const char* name, void* element, StrongPtr<TypeNode> type)
{
    CheckPointer(type);
    // The pointer comes by value and cannot be replaced: the count starts at 1, and a stored 0
    // leaves the instance untouched instead of removing it.
    int32_t count = 1;
    Begin(name, &count, false, false);
    if (count != 0 && m_skipDepth == 0) {
        {
            WalkScope scope(*this);
            m_parent = m_this;
            m_currentName = name;
            if (auto serializeNative = GetSerialHooks().SerializeNative)
                serializeNative(type, element, this);
        }
        Next(name, 0, false);
    }
    End(name, false);
}

void Serial::SerializeScripts(const char* name, ScriptTable* table)
{
    if (m_skipDefaults && table->empty())
        return;
    const SerialHooks& hooks = GetSerialHooks();
    StrongPtr<TypeNode> scriptType = hooks.ScriptType ? hooks.ScriptType->lock() : StrongPtr<TypeNode>();
    // Walks a copy of the handle and writes back only when it changed. A new object goes through
    // ObjectAsScript, so one that is no script, or a missing hook, empties the entry.
    auto serializeScript = [&](StrongPtr<Abstract>& script, bool element) {
        StrongPtr<Abstract> object = script;
        StrongPtr<Abstract> before = object;
        SerializePointer("Value", &object, scriptType, hooks.NewScript, element);
        if (object != before)
            script = object && hooks.ObjectAsScript ? hooks.ObjectAsScript(object) : nullptr;
    };
    static const PathValue emptyKey;

    WalkScope scope(*this);
    m_parent = m_this;
    int32_t count = static_cast<int32_t>(table->size());
    Begin(name, &count, true, false);
    if (m_skipDepth == 0) {
        // The limit applies to the bytes the entries would take, not to their number. The casts
        // turn a negative count such as -1 into 4294967295, and the 64-bit product cannot wrap
        // back to a small value.
        if (static_cast<uint64_t>(static_cast<uint32_t>(count)) * sizeof(ScriptTable::value_type) > MaxSerialCount) {
            LogInvalidCount(name, count);
            End(name, false);
            return;
        }
        if (count == 0)
            table->clear();
        // Stored entries pair with the ones already here in table order; the rest are added by key. A stored key
        // that differs from the entry it pairs with is data, not a broken invariant: it gets an entry of its own.
        std::vector<std::pair<PropertyPath, StrongPtr<Abstract>>> moved;
        for (auto& entry : *table) {
            if (count <= 0)
                break;
            PathValue key { entry.first };
            SerializeMember("Key", &key, &emptyKey);
            if (key.path == entry.first) {
                serializeScript(entry.second, false);
            } else {
                // A writer stores the key it was just given, so only a reader may see a different
                // one here.
                if (!m_reading)
                    FailAssertion("key == i.first");
                // New entries wait in this list, since adding to the table now would change it
                // under the loop that walks it.
                moved.emplace_back(key.path, nullptr);
                serializeScript(moved.back().second, false);
            }
            Next(name, 0, false);
            --count;
        }
        for (auto& [path, script] : moved)
            (*table)[path] = script;
        // What is left of the count: with two entries in the table and three stored, two were
        // paired above and one is added here. For a writer nothing is left.
        for (; count > 0; --count) {
            const int32_t before = GetSeek();
            PathValue key;
            SerializeMember("Key", &key, &emptyKey);
            // A key and a script move a byte reader on; one that stays ran past the end, and the rest of a damaged
            // count would only add empty entries.
            if (m_reading && before >= 0 && GetSeek() == before)
                break;
            // The key must be known first, as it selects or creates the entry that receives the
            // script.
            serializeScript((*table)[key.path], true);
            Next(name, 0, false);
        }
    }
    End(name, false);
}

} // namespace QEN
