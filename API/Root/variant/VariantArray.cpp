// Variant arrays: element access, size, append, insertion, removal, replacement, clearing and whole-array setting.
#include "API/Root/variant/VariantInternal.h"
#include "Base/Abstract.h"
#include "Base/Assert.h"

namespace Root {

using Kind = Variant::Kind;
using D = VariantDetail;

namespace {

// Text reported by StoreConverted when a value that is neither empty nor of the array's type goes
// into an array of raw blocks.
constexpr const char* kRawPointerAssertion = "Value.Get_IsEmpty() || m_Type == Value.Get_Type()";

} // namespace

// Kinds without a case here, ArrayCPointer among them, get the name of a plain void pointer.
// Func__InsertAt_Array uses the name in its bad index report.
String VariantDetail::ElementTypeName(Kind kind)
{
    switch (kind) {
    case Kind::ArrayBool:
        return QEN::GetTypeName<bool>();
    case Kind::ArrayByte:
        return QEN::GetTypeName<uint8_t>();
    case Kind::ArrayShort:
        return QEN::GetTypeName<int16_t>();
    case Kind::ArrayInt:
        return QEN::GetTypeName<int32_t>();
    case Kind::ArrayLong:
        return QEN::GetTypeName<int64_t>();
    case Kind::ArrayFloat:
        return QEN::GetTypeName<float>();
    case Kind::ArrayDouble:
        return QEN::GetTypeName<double>();
    case Kind::ArrayString:
        return QEN::GetTypeName<String>();
    case Kind::ArrayPointer:
        return QEN::GetTypeName<QEN::StrongPtr<QEN::Abstract>>();
    case Kind::ArrayWeak:
        return QEN::GetTypeName<QEN::WeakPtr<QEN::Abstract>>();
    default:
        return QEN::GetTypeName<void*>();
    }
}

// The element the array kind makes of a value, appended or stored at an index.
void VariantDetail::AppendConverted(Variant& array, Kind kind, const Variant& value)
{
    // The 0 only fills the index parameter; with append set, no branch reads it.
    StoreConverted(array, kind, 0, value, true);
}

void VariantDetail::SetConverted(Variant& array, Kind kind, int32_t index, const Variant& value)
{
    StoreConverted(array, kind, index, value, false);
}

// The given kind, not the value's own type, decides which getter converts the value, so each
// stored element has the array's element type. ValueArray makes that array the live member first.
void VariantDetail::StoreConverted(Variant& array, Kind kind, int32_t index, const Variant& value, bool append)
{
    // A bad index is only reported: the array's shared fallback element is never written.
    auto put = [index, append](auto& elements, auto element) {
        // The cast folds the negative check into the upper bound: -1 becomes 4294967295 and fails
        // the comparison. The call to at in the last branch is made only for its report.
        if (append)
            elements.push_back(element);
        else if (static_cast<uint32_t>(index) < elements.Size())
            elements[static_cast<uint32_t>(index)] = element;
        else
            (void)elements.at(index);
    };
    switch (kind) {
    case Kind::ArrayBool: {
        // Here the conversion runs only when its result is stored. The cases that use put convert
        // before the index is checked, so a conversion message can appear there even for a bad
        // index.
        QEN::Array<bool>& bits = array.ValueArray<bool>();
        if (append)
            bits.push_back(value.Get_Bool());
        else if (static_cast<uint32_t>(index) < bits.Size())
            bits[static_cast<uint32_t>(index)] = value.Get_Bool();
        else
            bits.at(index);
        break;
    }
    case Kind::ArrayByte:
        put(array.ValueArray<uint8_t>(), value.Get_Byte());
        break;
    case Kind::ArrayShort:
        put(array.ValueArray<int16_t>(), value.Get_Short());
        break;
    case Kind::ArrayInt:
        put(array.ValueArray<int32_t>(), value.Get_Int());
        break;
    case Kind::ArrayLong:
        put(array.ValueArray<int64_t>(), value.Get_Long());
        break;
    case Kind::ArrayFloat:
        put(array.ValueArray<float>(), value.Get_Float());
        break;
    case Kind::ArrayDouble:
        put(array.ValueArray<double>(), value.Get_Double());
        break;
    case Kind::ArrayString:
        put(array.ValueArray<String>(), value.Get_String());
        break;
    case Kind::ArrayPointer:
        put(array.ValueArray<QEN::StrongPtr<QEN::Abstract>>(), value.Get_Pointer());
        break;
    case Kind::ArrayWeak:
        put(array.ValueArray<QEN::WeakPtr<QEN::Abstract>>(), value.Get_Weak());
        break;
    // Raw blocks end up here, and so does Kind::None, because Func__Add_Array and
    // Func__SetAt_Array pass on whatever Dispatch returns.
    default: {
        if (!value.Get_IsEmpty() && !array.SameType(value) && array.Get_Type() != value.Get_Type())
            QEN::FailAssertion(kRawPointerAssertion);
        // The member is switched only when another one is live, so the blocks already held by a
        // raw pointer array stay.
        if (array.m_kind != Kind::ArrayCPointer)
            array.MakeLive(Kind::ArrayCPointer);
        // The block is made from the source before any slot is released, so a value that refers to
        // the block being replaced can still be read. A null source skips CopyBlock and is stored
        // as a null element.
        const void* source = value.GetCPointer();
        void* block = source ? CopyBlock(array, source) : nullptr;
        QEN::Array<void*>& blocks = array.m_value.ValueArrayCPointer;
        if (append) {
            blocks.push_back(block);
        } else if (static_cast<uint32_t>(index) < blocks.Size()) {
            // The array holds bare pointers, so overwriting the slot would lose the old block; it
            // is released first.
            ReleaseBlock(array, blocks[static_cast<uint32_t>(index)]);
            blocks[static_cast<uint32_t>(index)] = block;
        } else {
            // No slot took the new block, so after the report it is released here or it would
            // leak.
            blocks.at(index);
            ReleaseBlock(array, block);
        }
        break;
    }
    }
}

Variant Variant::ElementAt(int32_t index) const
{
    if (!(Flags & kArrayFlag)) {
        QEN::LogError("Cannot access elements of variant that is not an array.");
        return Variant();
    }
    // Live gives None when the constructed member is not the one Type and Flags ask for, and the
    // caller then gets an empty variant instead of a read from the wrong union member.
    const Kind kind = Live();
    switch (kind) {
    case Kind::ArrayWeak:
        // A weak element is handed out as a strong pointer; if its object has died, the lock gives
        // null and so does the variant.
        return Variant(m_value.ValueArrayWeak.at(index).lock());
    case Kind::ArrayPointer:
        return Variant(m_value.ValueArrayPointer.at(index));
    case Kind::ArrayBool:
        return Variant(bool(m_value.ValueArrayBool.at(index)));
    case Kind::ArrayByte:
        return Variant(m_value.ValueArrayByte.at(index));
    case Kind::ArrayShort:
        return Variant(m_value.ValueArrayShort.at(index));
    case Kind::ArrayInt:
        return Variant(m_value.ValueArrayInt.at(index));
    case Kind::ArrayLong:
        return Variant(m_value.ValueArrayLong.at(index));
    case Kind::ArrayFloat:
        return Variant(m_value.ValueArrayFloat.at(index));
    case Kind::ArrayDouble:
        return Variant(m_value.ValueArrayDouble.at(index));
    case Kind::ArrayString:
        return Variant(m_value.ValueArrayString.at(index));
    case Kind::ArrayCPointer: {
        QEN::StrongPtr<APINode> type = Type.lock();
        // Once the type node has died, only dictionary and variant blocks can still be handed out,
        // because m_block alone tells what they are. Other blocks give an empty variant.
        if (!type && m_block != Block::Dictionary && m_block != Block::Variant)
            return Variant();
        const void* source = m_value.ValueArrayCPointer.at(index);
        Variant element;
        element.Flags = kCPointerFlag;
        element.Type = Type;
        // MakeLive comes before the block fields and the pointer are filled in, since it
        // default-constructs the member and would discard a pointer stored earlier.
        element.MakeLive(Kind::CPointer);
        element.m_block = m_block;
        element.m_release = m_release;
        // The element gets its own result from CopyBlock along with the array's block kind and
        // release function, so it can outlive the array slot it was read from.
        element.m_value.ValueCPointer = source ? D::CopyBlock(*this, source) : nullptr;
        return element;
    }
    default:
        return Variant();
    }
}

int32_t Variant::Size() const
{
    if (!(Flags & kArrayFlag)) {
        QEN::LogError("Cannot get number of elements of variant that is not an array.");
        return 0;
    }
    // The count follows the constructed member, not Live. An array whose type no longer dispatches
    // to its storage therefore still reports its size, while ElementAt gives empty variants for
    // it. An array flag without an array member counts as 0.
    switch (m_kind) {
    case Kind::ArrayBool:
        return int32_t(m_value.ValueArrayBool.size());
    case Kind::ArrayByte:
        return int32_t(m_value.ValueArrayByte.size());
    case Kind::ArrayShort:
        return int32_t(m_value.ValueArrayShort.size());
    case Kind::ArrayInt:
        return int32_t(m_value.ValueArrayInt.size());
    case Kind::ArrayLong:
        return int32_t(m_value.ValueArrayLong.size());
    case Kind::ArrayFloat:
        return int32_t(m_value.ValueArrayFloat.size());
    case Kind::ArrayDouble:
        return int32_t(m_value.ValueArrayDouble.size());
    case Kind::ArrayString:
        return int32_t(m_value.ValueArrayString.size());
    case Kind::ArrayPointer:
        return int32_t(m_value.ValueArrayPointer.size());
    case Kind::ArrayWeak:
        return int32_t(m_value.ValueArrayWeak.size());
    case Kind::ArrayCPointer:
        return int32_t(m_value.ValueArrayCPointer.size());
    default:
        return 0;
    }
}

void Variant::Func__Add_Array(const Variant& value)
{
    if (!(Flags & kArrayFlag)) {
        // The former single value is replaced, not kept as the first element: adding 5 to a
        // variant that holds the integer 3 gives an array with just 5.
        Set_Array(QEN::Array<Variant> { value });
        return;
    }
    // The value may be this very variant, and MakeLive below could destroy it before it is
    // converted, so a copy is taken first.
    const Variant copy = value;
    const Kind kind = Dispatch();
    // Switching members drops the old elements, so it is done only when the live kind differs.
    // None and raw pointer arrays are left to StoreConverted.
    if (kind != Kind::None && kind != Kind::ArrayCPointer && m_kind != kind)
        MakeLive(kind);
    D::AppendConverted(*this, kind, copy);
}

void Variant::Func__InsertAt_Array(int32_t index, const Variant& value)
{
    if (!(Flags & kArrayFlag)) {
        if (index != 0)
            QEN::LogError("Cannot insert non-0 element of variant that is not an array.");
        // A non-zero index is only logged; the variant still becomes an array of this one value.
        Set_Array(QEN::Array<Variant> { value });
        return;
    }
    // The value is appended first, which reuses the conversion of Func__Add_Array, and is then
    // swapped down to its index. The old size is also the position where the new element lands.
    const int32_t size = Size();
    Func__Add_Array(value);
    // If the append switched the live member, the old elements are gone: three become one, not
    // four. Swapping from the old size would then run past the end.
    if (Size() != size + 1)
        return;
    // An index equal to the old size is valid and leaves the element at the end; a negative one
    // becomes a huge unsigned number and is reported.
    if (static_cast<uint32_t>(index) > static_cast<uint32_t>(size)) {
        // As the checked array does: a bad insert index is reported and the element appended.
        QEN::ReportBadArrayIndex(QEN::ArrayOperation::Insert, D::ElementTypeName(m_kind), index, uint32_t(size));
        return;
    }
    // The new element moves from the end to its place, the others keep their order.
    for (int32_t i = size; i > index; --i) {
        // Inserting d at index 1 of a, b, c starts from a, b, c, d. The swap at i = 3 gives a, b,
        // d, c, the one at i = 2 gives a, d, b, c, and the loop ends.
        switch (m_kind) {
        case Kind::ArrayBool: {
            QEN::Array<bool>& bits = m_value.ValueArrayBool;
            const bool moved = bits[uint32_t(i)];
            bits[uint32_t(i)] = bits[uint32_t(i - 1)];
            bits[uint32_t(i - 1)] = moved;
            break;
        }
        case Kind::ArrayByte:
            std::swap(m_value.ValueArrayByte[uint32_t(i)], m_value.ValueArrayByte[uint32_t(i - 1)]);
            break;
        case Kind::ArrayShort:
            std::swap(m_value.ValueArrayShort[uint32_t(i)], m_value.ValueArrayShort[uint32_t(i - 1)]);
            break;
        case Kind::ArrayInt:
            std::swap(m_value.ValueArrayInt[uint32_t(i)], m_value.ValueArrayInt[uint32_t(i - 1)]);
            break;
        case Kind::ArrayLong:
            std::swap(m_value.ValueArrayLong[uint32_t(i)], m_value.ValueArrayLong[uint32_t(i - 1)]);
            break;
        case Kind::ArrayFloat:
            std::swap(m_value.ValueArrayFloat[uint32_t(i)], m_value.ValueArrayFloat[uint32_t(i - 1)]);
            break;
        case Kind::ArrayDouble:
            std::swap(m_value.ValueArrayDouble[uint32_t(i)], m_value.ValueArrayDouble[uint32_t(i - 1)]);
            break;
        case Kind::ArrayString:
            std::swap(m_value.ValueArrayString[uint32_t(i)], m_value.ValueArrayString[uint32_t(i - 1)]);
            break;
        case Kind::ArrayPointer:
            std::swap(m_value.ValueArrayPointer[uint32_t(i)], m_value.ValueArrayPointer[uint32_t(i - 1)]);
            break;
        case Kind::ArrayWeak:
            std::swap(m_value.ValueArrayWeak[uint32_t(i)], m_value.ValueArrayWeak[uint32_t(i - 1)]);
            break;
        case Kind::ArrayCPointer:
            // Only the pointers trade places; each block stays owned by the array, and nothing is
            // copied or released.
            std::swap(m_value.ValueArrayCPointer[uint32_t(i)], m_value.ValueArrayCPointer[uint32_t(i - 1)]);
            break;
        default:
            return;
        }
    }
}

void Variant::Func__RemoveAt_Array(int32_t index)
{
    if (!(Flags & kArrayFlag)) {
        QEN::LogError("Cannot remove elements of variant that is not an array.");
        return;
    }
    switch (m_kind) {
    case Kind::ArrayBool:
        m_value.ValueArrayBool.RemoveAt(index);
        break;
    case Kind::ArrayByte:
        m_value.ValueArrayByte.RemoveAt(index);
        break;
    case Kind::ArrayShort:
        m_value.ValueArrayShort.RemoveAt(index);
        break;
    case Kind::ArrayInt:
        m_value.ValueArrayInt.RemoveAt(index);
        break;
    case Kind::ArrayLong:
        m_value.ValueArrayLong.RemoveAt(index);
        break;
    case Kind::ArrayFloat:
        m_value.ValueArrayFloat.RemoveAt(index);
        break;
    case Kind::ArrayDouble:
        m_value.ValueArrayDouble.RemoveAt(index);
        break;
    case Kind::ArrayString:
        m_value.ValueArrayString.RemoveAt(index);
        break;
    case Kind::ArrayPointer:
        m_value.ValueArrayPointer.RemoveAt(index);
        break;
    case Kind::ArrayWeak:
        m_value.ValueArrayWeak.RemoveAt(index);
        break;
    case Kind::ArrayCPointer: {
        QEN::Array<void*>& blocks = m_value.ValueArrayCPointer;
        // The array of void pointers cannot free what its elements point to, so the block goes
        // first; after RemoveAt the slot would hold the next element. A bad index skips the
        // release and is left to RemoveAt.
        if (static_cast<uint32_t>(index) < blocks.Size())
            D::ReleaseBlock(*this, blocks[uint32_t(index)]);
        blocks.RemoveAt(index);
        break;
    }
    default:
        break;
    }
}

void Variant::Func__SetAt_Array(int32_t index, const Variant& value)
{
    // Unlike adding or inserting, replacing never turns a plain variant into an array; the value
    // stays as it was.
    if (!(Flags & kArrayFlag)) {
        QEN::LogError("Cannot replace elements of variant that is not an array.");
        return;
    }
    // Copied for the same reason as in Func__Add_Array: the value may be the variant that MakeLive
    // is about to change.
    const Variant copy = value;
    const Kind kind = Dispatch();
    if (kind != Kind::None && kind != Kind::ArrayCPointer && m_kind != kind)
        MakeLive(kind);
    D::SetConverted(*this, kind, index, copy);
}

void Variant::Func__Clear_Array()
{
    if (!(Flags & kArrayFlag)) {
        // With an empty list, Set_Array resets a variant that is not an array, so clearing an
        // integer leaves an empty variant, not an empty array.
        Set_Array({});
        return;
    }
    // The kind is saved because ReleaseValue destroys the member it names. Type and Flags survive
    // the release, so the result is still an array of the same type with no elements.
    const Kind kind = m_kind;
    ReleaseValue();
    if (kind != Kind::None)
        MakeLive(kind);
}

void Variant::Set_Array(const QEN::Array<Variant>& elements)
{
    // The list may hold this variant's own elements.
    const QEN::Array<Variant> list = elements;
    // An existing array keeps its element type and converts the new elements to it: an integer
    // array stays one even when the list starts with a string.
    if (Flags & kArrayFlag) {
        Func__Clear_Array();
        for (const Variant& element : list)
            Func__Add_Array(element);
        return;
    }
    if (list.empty()) {
        *this = Variant();
        return;
    }
    // The reference points into the local list, so it stays valid when Release empties this
    // variant.
    const Variant& first = list[0];
    QEN::StrongPtr<APINode> type = first.Get_Type();
    const Kind firstKind = first.m_kind;
    Release();
    Type = type;
    // The first element's other flags carry over to the array, so the pointer and weak flags still
    // take part in the dispatch.
    Flags = first.Flags | kArrayFlag;
    // A first element that counts as typed only through its storage has no node to pass on, so the
    // matching array member is made live before Dispatch is asked.
    if (!type && first.HasLiveType())
        MakeLive(D::ArrayOf(firstKind));
    const Kind kind = Dispatch();
    // Raw blocks cannot be set this way. The old value is already released at this point, so the
    // variant is left with the first element's type and the array flag but no elements from the
    // list.
    if (kind == Kind::None || kind == Kind::ArrayCPointer) {
        QEN::LogError("Could not set variant array of type: " + TypeText());
        return;
    }
    // The first element decides for all: a list of the 32-bit integer 1 and the double 2.5 becomes
    // an integer array, the second element going through Get_Int.
    MakeLive(kind);
    for (const Variant& element : list)
        D::AppendConverted(*this, kind, element);
}

Variant Variant::Func__GetBackAt_Array(int32_t index) const
{
    // Index 0 is the last element: with four elements, index 1 reads position 2. On a variant that
    // is not an array, both Size and ElementAt log a message.
    return ElementAt(Size() - 1 - index);
}

void Variant::Func__SetBackAt_Array(int32_t index, const Variant& value)
{
    // An index beyond the front gives a negative position, which is reported without writing an
    // element.
    Func__SetAt_Array(Size() - 1 - index, value);
}

void Variant::Func__Insert_Array(const Variant& before, const Variant& value)
{
    // The value goes in front of the first match only; without a match nothing is inserted and
    // nothing is reported.
    const int32_t size = Size();
    for (int32_t i = 0; i < size; ++i) {
        if (ElementAt(i) == before) {
            Func__InsertAt_Array(i, value);
            return;
        }
    }
}

void Variant::Func__Remove_Array(const Variant& value)
{
    const int32_t size = Size();
    for (int32_t i = 0; i < size; ++i) {
        if (ElementAt(i) == value) {
            // Only the first match goes, so removing 5 from 5, 7, 5 leaves 7, 5. Returning at once
            // also keeps the loop from using the outdated size.
            Func__RemoveAt_Array(i);
            return;
        }
    }
}

Variant Variant::Func__GetAt_SafeArray(int32_t index) const
{
    // The test only silences the message for variants that are not arrays; a bad index into a real
    // array still reaches ElementAt.
    return Get_IsArray() ? ElementAt(index) : Variant();
}

int32_t Variant::Func__Size_SafeArray() const
{
    return Get_IsArray() ? Size() : 0;
}

Variant Variant::Func__GetBackAt_SafeArray(int32_t index) const
{
    // For a variant that is not an array the position comes out negative, but the checked getter
    // returns an empty variant before using it.
    return Func__GetAt_SafeArray(Func__Size_SafeArray() - 1 - index);
}

Variant Variant::FromArray(const QEN::Array<Variant>& elements, const QEN::StrongPtr<APINode>& type)
{
    Variant array;
    // With a usable type even an empty list gives a typed empty array; without one, Set_Array
    // turns an empty list into an empty variant.
    if (type) {
        array.Type = type;
        array.Flags = kArrayFlag;
        const Kind kind = array.Dispatch();
        if (kind != Kind::None && kind != Kind::ArrayCPointer) {
            array.MakeLive(kind);
            for (const Variant& element : elements)
                D::AppendConverted(array, kind, element);
            return array;
        }
        // The rejected type and the array flag are wiped so that Set_Array takes the type from the
        // first element. With the flag still set, it would append by the rejected type.
        array = Variant();
    }
    array.Set_Array(elements);
    return array;
}

} // namespace Root
