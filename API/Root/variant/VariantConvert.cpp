// Variant comparison, type tests and conversions: neutral results and a message where a request makes no sense.
#include "API/Root/tree/APINodeInternal.h"
#include "API/Root/variant/MapStringVariant.h"
#include "API/Root/variant/VariantInternal.h"
#include "Base/Abstract.h"
#include "Base/NumberText.h"
#include "Engine/ApiBuilder.h"

#include <cmath>
#include <limits>

namespace Root {

using Kind = Variant::Kind;
using D = VariantDetail;

namespace {

// Float to integer as the x86 conversion does: toward zero, and the lowest value when out of range.
template <class I> I Truncate(double value)
{
    // The lower bound is one below the minimum so that fractions just under it still truncate onto
    // it: for int32_t, -2147483648.9 gives -2147483648. The upper bound is the negated minimum,
    // 2147483648.0, because a double holds that exactly, while the int64_t maximum would be
    // rounded. The negated test also sends NaN to the minimum. The range has to be settled here
    // because an out-of-range static_cast from double is undefined.
    if (!(value > double(std::numeric_limits<I>::min()) - 1.0 && value < -double(std::numeric_limits<I>::min())))
        return std::numeric_limits<I>::min();
    return static_cast<I>(value);
}

// A scalar read from storage: integers widened to 64 bits, floats to double.
struct Number {
    // Tells which of the two fields below carries the value; the other one keeps its zero.
    bool isFloat = false;
    int64_t integer = 0;
    double real = 0.0;
};

template <class T> T FromNumber(const Number& number)
{
    // Floats go through int32_t for byte, short and int, and the result is then cut to its low
    // bits: 300.7 read as a byte becomes 300, then 44. Integers are cut directly, so the long
    // 4294967297 read as an int is 1. Bool tests against zero without truncating, so 0.25 is true
    // although it reads as the integer 0.
    if constexpr (std::is_same_v<T, bool>)
        return number.isFloat ? number.real != 0.0 : number.integer != 0;
    else if constexpr (std::is_same_v<T, float>)
        return number.isFloat ? static_cast<float>(number.real)
                              : static_cast<float>(static_cast<double>(number.integer));
    else if constexpr (std::is_same_v<T, double>)
        return number.isFloat ? number.real : static_cast<double>(number.integer);
    else if constexpr (std::is_same_v<T, int64_t>)
        return number.isFloat ? Truncate<int64_t>(number.real) : number.integer;
    else
        return static_cast<T>(number.isFloat ? Truncate<int32_t>(number.real) : number.integer);
}

// Takes the same target types as FromNumber. Bool, byte and short share the 32-bit integer parse,
// so bool is a test of the parsed number against zero, and the narrow types keep its low bits.
template <class T> T FromText(const String& text)
{
    if constexpr (std::is_same_v<T, bool>)
        return QEN::TextToInt32(text) != 0;
    else if constexpr (std::is_same_v<T, float>)
        return QEN::TextToFloat(text);
    else if constexpr (std::is_same_v<T, double>)
        return QEN::TextToDouble(text);
    else if constexpr (std::is_same_v<T, int64_t>)
        return QEN::TextToInt64(text);
    else
        return static_cast<T>(QEN::TextToInt32(text));
}

// Identity of the object: two null handles are equal, and two distinct objects differ whatever
// they contain.
bool SameObject(const QEN::StrongPtr<QEN::Abstract>& a, const QEN::StrongPtr<QEN::Abstract>& b)
{
    return a.Ptr() == b.Ptr();
}

// Has the same signature as SameObject so that HandlesEqual can take either one as its comparison.
bool ObjectsAlike(const QEN::StrongPtr<QEN::Abstract>& a, const QEN::StrongPtr<QEN::Abstract>& b)
{
    return detail::ObjectsEqual(a, b);
}

} // namespace

// ---- Helpers on the variant ----

struct VariantView {
    // The referenced variant of a variant reference, else null.
    static const Variant* Referenced(const Variant& v)
    {
        // The type and flags can declare a reference before a block is stored, so m_kind is
        // checked too before ValueCPointer is read.
        if (!v.Get_IsVariant() || v.m_kind != Kind::CPointer)
            return nullptr;
        return static_cast<const Variant*>(v.m_value.ValueCPointer);
    }
    // Follows references (a reference always owns a copy, so the chain ends).
    static const Variant& Follow(const Variant& v)
    {
        const Variant* current = &v;
        // A reference without a stored block ends the walk and is itself returned, so the result
        // may still answer true to Get_IsVariant. The result lies in storage reached from the
        // argument and must not outlive it.
        while (current->Get_IsVariant()) {
            const Variant* next = Referenced(*current);
            if (!next)
                break;
            current = next;
        }
        return *current;
    }
    // The kind passed in, not m_kind, picks the member that is read. A variant that has a scalar
    // type but no scalar stored reads as zero, which lets typed but unset variants be compared and
    // converted.
    static Number ReadNumber(const Variant& v, Kind kind)
    {
        Number number;
        const bool stored = D::IsScalar(v.m_kind);
        switch (kind) {
        case Kind::Bool:
            number.integer = stored && v.m_value.ValueBool ? 1 : 0;
            break;
        case Kind::Byte:
            number.integer = stored ? v.m_value.ValueByte : 0;
            break;
        case Kind::Short:
            number.integer = stored ? v.m_value.ValueShort : 0;
            break;
        case Kind::Int:
            number.integer = stored ? v.m_value.ValueInt : 0;
            break;
        case Kind::Long:
            number.integer = stored ? v.m_value.ValueLong : 0;
            break;
        case Kind::Float:
            number.isFloat = true;
            number.real = stored ? v.m_value.ValueFloat : 0.0f;
            break;
        // Double is read here, and so is any kind without a case above; callers therefore check
        // IsScalar first or pass a kind they know to be scalar.
        default:
            number.isFloat = true;
            number.real = stored ? v.m_value.ValueDouble : 0.0;
            break;
        }
        return number;
    }
    // Returns a reference to avoid copying the text. The shared empty string stands in when no
    // string is stored, so a String-typed variant without a value reads as empty text.
    static const String& Text(const Variant& v)
    {
        static const String empty;
        return v.m_kind == Kind::String ? v.m_value.ValueString : empty;
    }
    static bool EmptyText(const Variant& v) { return v.Dispatch() == Kind::String && Text(v).empty(); }
    // The declared type decides while its node can be locked; otherwise the stored kind does. That
    // fallback is a range test and depends on Bool to Long staying adjacent and in order in Kind.
    static bool IntegerTyped(const Variant& v)
    {
        if (QEN::StrongPtr<APINode> type = v.Type.lock())
            return D::IsIntegerType(type.Ptr());
        return v.HasLiveType() && v.m_kind >= Kind::Bool && v.m_kind <= Kind::Long;
    }
    // The fallback accepts a string array as well as a single string, so callers that mean a
    // single text must rule out arrays through Flags first, as Get_IsNumeric and operator== do.
    static bool StringTyped(const Variant& v)
    {
        if (QEN::StrongPtr<APINode> type = v.Type.lock())
            return D::IsStringType(type.Ptr());
        return v.HasLiveType() && (v.m_kind == Kind::String || v.m_kind == Kind::ArrayString);
    }
    static bool FloatTyped(const Variant& v)
    {
        if (QEN::StrongPtr<APINode> type = v.Type.lock())
            return D::IsFloatType(type.Ptr());
        return v.HasLiveType() && (v.m_kind == Kind::Float || v.m_kind == Kind::Double);
    }
    // The handles of a single value or an array, locked into strong handles.
    static QEN::Array<QEN::StrongPtr<QEN::Abstract>> Handles(const Variant& v)
    {
        // An expired weak handle locks to null and so counts as a null handle. A single handle
        // with nothing stored gives one null entry, while an array with nothing stored gives no
        // entries; an unset handle thus equals a null one, but an unset array does not equal an
        // array holding one null.
        QEN::Array<QEN::StrongPtr<QEN::Abstract>> handles;
        if (v.m_kind == Kind::Pointer)
            handles.push_back(v.m_value.ValuePointer);
        else if (v.m_kind == Kind::Weak)
            handles.push_back(v.m_value.ValueWeak.lock());
        else if (v.m_kind == Kind::ArrayPointer)
            handles = v.m_value.ValueArrayPointer;
        else if (v.m_kind == Kind::ArrayWeak) {
            for (const QEN::WeakPtr<QEN::Abstract>& weak : v.m_value.ValueArrayWeak)
                handles.push_back(weak.lock());
        } else if (!(v.Flags & kArrayFlag))
            handles.push_back(nullptr);
        return handles;
    }
    template <class Compare> static bool HandlesEqual(const Variant& a, const Variant& b, Compare compare)
    {
        // Both lists hold strong handles, so the objects stay alive while they are compared.
        // Elements are matched by position, so the same objects in another order are unequal.
        const QEN::Array<QEN::StrongPtr<QEN::Abstract>> first = Handles(a);
        const QEN::Array<QEN::StrongPtr<QEN::Abstract>> second = Handles(b);
        if (first.size() != second.size())
            return false;
        for (size_t i = 0; i < first.size(); ++i) {
            if (!compare(first[i], second[i]))
                return false;
        }
        return true;
    }
    static bool BlocksEqual(const Variant& a, const void* first, const void* second)
    {
        // With a null on either side, the blocks are equal just when both are null; the casts
        // below need two real blocks.
        if (!first || !second)
            return first == second;
        // The block kind of the first variant is applied to both pointers, so callers must have
        // established that the two types match. Nested variants and dictionaries compare by
        // content through their own operator==.
        switch (a.m_block) {
        case Variant::Block::Dictionary:
            return *static_cast<const MapStringVariant*>(first) == *static_cast<const MapStringVariant*>(second);
        case Variant::Block::Variant:
            return *static_cast<const Variant*>(first) == *static_cast<const Variant*>(second);
        default:
            break;
        }
        // Other structures are compared by their type node. Once that node cannot be locked, there
        // is no knowledge of the layout left and the addresses decide.
        if (QEN::StrongPtr<APINode> type = a.Type.lock())
            return type->CompareStructure(first, second);
        return first == second;
    }
    // Arrays of plain elements, both live as the kind given.
    static bool PlainArraysEqual(Kind kind, const Variant& a, const Variant& b);
    static bool ArraysEqual(const Variant& a, const Variant& b);
    static bool ScalarsEqual(const Variant& a, const Variant& b);
    // T decides the form of the result; target just names the stored kind that can be answered
    // straight away, so the two must be given as a matching pair.
    template <class T> static T Numeric(const Variant& v, Kind target);
};

// Reads both storages as the given kind without checking, so callers must make sure that both
// sides hold it.
bool VariantView::PlainArraysEqual(Kind kind, const Variant& a, const Variant& b)
{
    const auto& x = a.m_value;
    const auto& y = b.m_value;
    switch (kind) {
    case Kind::ArrayBool:
        return x.ValueArrayBool == y.ValueArrayBool;
    case Kind::ArrayByte:
        return x.ValueArrayByte == y.ValueArrayByte;
    case Kind::ArrayShort:
        return x.ValueArrayShort == y.ValueArrayShort;
    case Kind::ArrayInt:
        return x.ValueArrayInt == y.ValueArrayInt;
    case Kind::ArrayLong:
        return x.ValueArrayLong == y.ValueArrayLong;
    case Kind::ArrayFloat:
        return x.ValueArrayFloat == y.ValueArrayFloat;
    case Kind::ArrayDouble:
        return x.ValueArrayDouble == y.ValueArrayDouble;
    case Kind::ArrayString:
        return x.ValueArrayString == y.ValueArrayString;
    default:
        return false;
    }
}

bool VariantView::ArraysEqual(const Variant& a, const Variant& b)
{
    // Arrays are not converted element by element: an int array and a long array are unequal, with
    // a message, even when their numbers agree.
    if (!a.SameType(b)) {
        QEN::LogError("Cannot compare variant arrays of different types: " + a.TypeText() + ", " + b.TypeText());
        return false;
    }
    const Kind kind = a.Live();
    if (kind == Kind::None || b.Live() != kind) {
        // Without a kind to dispatch on, the sizes would say nothing about the contents, so this
        // is reported instead of being compared.
        if (a.Dispatch() == Kind::None) {
            QEN::LogError("Could not compare variant array of type: " + a.TypeText());
            return false;
        }
        // The same kind with nothing stored on one side compares as an empty array.
        return a.Size() == 0 && b.Size() == 0;
    }
    const auto& x = a.m_value;
    const auto& y = b.m_value;
    switch (kind) {
    case Kind::ArrayBool:
    case Kind::ArrayByte:
    case Kind::ArrayShort:
    case Kind::ArrayInt:
    case Kind::ArrayLong:
    case Kind::ArrayFloat:
    case Kind::ArrayDouble:
    case Kind::ArrayString:
        return PlainArraysEqual(kind, a, b);
    case Kind::ArrayPointer:
    case Kind::ArrayWeak:
        // Weak elements are locked first, so an expired one matches a null or another expired one
        // at the same position.
        return HandlesEqual(a, b, SameObject);
    case Kind::ArrayCPointer: {
        if (x.ValueArrayCPointer.size() != y.ValueArrayCPointer.size())
            return false;
        for (size_t i = 0; i < x.ValueArrayCPointer.size(); ++i) {
            if (!BlocksEqual(a, x.ValueArrayCPointer[i], y.ValueArrayCPointer[i]))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

bool VariantView::ScalarsEqual(const Variant& a, const Variant& b)
{
    const Kind kind = a.Dispatch();
    if (kind == Kind::String)
        return Text(a) == Text(b);
    if (!D::IsScalar(kind)) {
        QEN::LogError("Could not compare variant of type: " + a.TypeText());
        return false;
    }
    // Both sides are read with the kind of the first, which relies on the caller having found the
    // types equal. An unset side reads as zero and so equals a stored zero.
    const Number x = ReadNumber(a, kind);
    const Number y = ReadNumber(b, kind);
    if (kind == Kind::Bool || kind == Kind::Byte)
        return uint8_t(x.integer) == uint8_t(y.integer);
    // Floats are compared exactly, with no tolerance, and NaN is unequal even to itself.
    return x.isFloat ? x.real == y.real : x.integer == y.integer;
}

// ---- Equality ----

bool Variant::operator==(const Variant& other) const
{
    const bool mine = HasLiveType();
    const bool theirs = other.HasLiveType();
    // Two variants without a live type are equal before their flags are looked at; below this
    // point both sides have a type.
    if (!mine && !theirs)
        return true;
    if (mine != theirs)
        return false;
    constexpr int32_t handleBits = kPointerFlag | kWeakFlag;
    // A strong and a weak handle to the same object are equal. The XOR leaves the bits in which
    // the flags differ, and masking out the handle bits must leave zero: strong against weak
    // passes, while a single handle against an array of handles still differs in the array bit and
    // is unequal.
    if (Flags != other.Flags) {
        const bool handles = (Flags & handleBits) && (other.Flags & handleBits);
        if (handles && ((Flags ^ other.Flags) & ~handleBits) == 0)
            return VariantView::HandlesEqual(*this, other, SameObject);
        return false;
    }
    if (Flags & kArrayFlag)
        return VariantView::ArraysEqual(*this, other);
    if (Flags & kWeakFlag)
        return VariantView::HandlesEqual(*this, other, SameObject);
    if (Flags & kPointerFlag)
        return SameObject(Get_ValuePointer(), other.Get_ValuePointer());
    if (Flags & kCPointerFlag) {
        const void* first = m_kind == Kind::CPointer ? m_value.ValueCPointer : nullptr;
        const void* second = other.m_kind == Kind::CPointer ? other.m_value.ValueCPointer : nullptr;
        // Blocks of the same type are compared by content; with different types no common layout
        // is known, so just the same address is equal.
        if (SameType(other))
            return VariantView::BlocksEqual(*this, first, second);
        return first == second;
    }
    if (SameType(other))
        return VariantView::ScalarsEqual(*this, other);
    // The order of these last tests matters. Text on either side makes it a text comparison, so
    // the int 5 equals the string "5". Two integer types are compared in 64 bits, which keeps
    // large values exact. The rest goes through double, where the long 9007199254740993 rounds and
    // equals 9007199254740992.0.
    if (VariantView::StringTyped(*this) || VariantView::StringTyped(other))
        return Get_String() == other.Get_String();
    if (VariantView::IntegerTyped(*this) && VariantView::IntegerTyped(other))
        return Get_Long() == other.Get_Long();
    return Get_Double() == other.Get_Double();
}

bool Variant::IsSameValue(const Variant& other) const
{
    // The same variant is the same value even when it holds NaN or has no type, two cases the
    // tests below would answer with false.
    if (this == &other)
        return true;
    // Stricter than operator==, as nothing is converted: an int 5 and a long 5 differ here. Two
    // separate variants without a live type are also not the same value, although operator== calls
    // them equal.
    if (Flags != other.Flags || m_kind != other.m_kind || Type.Block() != other.Type.Block() || !HasLiveType())
        return false;
    // A colour or vector uniform against the one stored, asked for every drawing that sets it: compared in place.
    if (m_kind == Kind::ArrayFloat) {
        const QEN::Array<float>& first = m_value.ValueArrayFloat;
        const QEN::Array<float>& second = other.m_value.ValueArrayFloat;
        const size_t size = first.size();
        if (size != second.size())
            return false;
        const float* a = first.data();
        const float* b = second.data();
        for (size_t i = 0; i < size; ++i) {
            // A NaN element makes the arrays differ, while 0.0 and -0.0 match.
            if (!(a[i] == b[i]))
                return false;
        }
        return true;
    }
    // Depends on the plain array kinds lying together in Kind from ArrayBool to ArrayString. A
    // kind added inside that range needs a case in PlainArraysEqual, or it would compare as
    // unequal.
    if (m_kind >= Kind::ArrayBool && m_kind <= Kind::ArrayString)
        return VariantView::PlainArraysEqual(m_kind, *this, other);
    const auto& x = m_value;
    const auto& y = other.m_value;
    switch (m_kind) {
    case Kind::Bool:
        return x.ValueBool == y.ValueBool;
    case Kind::Byte:
        return x.ValueByte == y.ValueByte;
    case Kind::Short:
        return x.ValueShort == y.ValueShort;
    case Kind::Int:
        return x.ValueInt == y.ValueInt;
    case Kind::Long:
        return x.ValueLong == y.ValueLong;
    case Kind::Float:
        return x.ValueFloat == y.ValueFloat;
    case Kind::Double:
        return x.ValueDouble == y.ValueDouble;
    case Kind::String:
        return x.ValueString == y.ValueString;
    default:
        // Handles and blocks: the comparison of the data model, with type and flags already the same.
        return *this == other;
    }
}

bool Variant::Func_ObjectEqual(const Variant& other) const
{
    const bool mine = HasLiveType();
    const bool theirs = other.HasLiveType();
    if (!mine && !theirs)
        return true;
    if (mine != theirs)
        return false;
    constexpr int32_t handleBits = kPointerFlag | kWeakFlag;
    // The same strong and weak pairing as in operator==, but the objects are judged by
    // ObjectsAlike instead of by identity.
    if (Flags != other.Flags) {
        const bool handles = (Flags & handleBits) && (other.Flags & handleBits);
        if (handles && ((Flags ^ other.Flags) & ~handleBits) == 0)
            return VariantView::HandlesEqual(*this, other, ObjectsAlike);
        return false;
    }
    // Without handles there are no objects to compare by content, so the ordinary equality gives
    // the answer.
    if ((Flags & handleBits) == 0)
        return *this == other;
    // Arrays of handles must agree in type, while single handles of different types go on to the
    // object comparison.
    if ((Flags & kArrayFlag) && !SameType(other)) {
        QEN::LogError("Cannot compare variant arrays of different types: " + TypeText() + ", " + other.TypeText());
        return false;
    }
    return VariantView::HandlesEqual(*this, other, ObjectsAlike);
}

// ---- Tests ----

bool Variant::Get_IsEmpty() const
{
    const Variant& v = VariantView::Follow(*this);
    // A reference to an empty variant is empty, but a reference with no block is not, since it
    // still has its pointer flag.
    return !v.HasLiveType() && v.Flags == 0;
}

bool Variant::Get_IsArray() const
{
    return (VariantView::Follow(*this).Flags & kArrayFlag) != 0;
}

bool Variant::Get_IsDictionary() const
{
    const Variant& v = VariantView::Follow(*this);
    // An exact match of the flags, not a bit test, so that an array of dictionaries is not taken
    // for a dictionary.
    if (v.Flags != kCPointerFlag)
        return false;
    QEN::StrongPtr<APINode> dictionary = D::DictionaryNode();
    QEN::StrongPtr<APINode> type = v.Type.lock();
    // The type node is the authority when the dictionary node exists. Otherwise the block kind is
    // used, and then only if the variant's own type cannot be locked either.
    return dictionary ? type == dictionary : (!type && v.m_block == Block::Dictionary);
}

bool Variant::Get_IsPointer() const
{
    const Variant& v = VariantView::Follow(*this);
    return !(v.Flags & kArrayFlag) && (v.Flags & (kPointerFlag | kWeakFlag));
}

bool Variant::Get_IsNumeric() const
{
    const Variant& v = VariantView::Follow(*this);
    // Any flag means an array, a handle or a block, so past this line the variant is a single
    // plain value.
    if (v.Flags != 0 || !v.HasLiveType())
        return false;
    if (VariantView::IntegerTyped(v) || VariantView::FloatTyped(v))
        return true;
    return VariantView::StringTyped(v) && QEN::IsNumberText(VariantView::Text(v));
}

bool Variant::Get_IsString() const
{
    const Variant& v = VariantView::Follow(*this);
    // A variant with neither type nor flags counts as a string because Get_String turns it into
    // empty text.
    if (v.Flags == 0 && (!v.HasLiveType() || VariantView::StringTyped(v)))
        return true;
    if (v.Get_IsNumeric())
        return true;
    // Single handles count as well, since Get_String gives the URI of their object.
    return !(v.Flags & kArrayFlag) && (v.Flags & (kPointerFlag | kWeakFlag));
}

bool Variant::Get_IsVariant() const
{
    // Tests this variant's own flags without following references; Follow calls this method for
    // each step, so following here would recurse.
    if (Flags != kCPointerFlag)
        return false;
    QEN::StrongPtr<APINode> variantType = D::VariantNode();
    QEN::StrongPtr<APINode> type = Type.lock();
    return variantType ? type == variantType : (!type && m_block == Block::Variant);
}

bool Variant::Func_IsVariantType(int32_t marker) const
{
    QEN::StrongPtr<APINode> markers = VariantTypeNode ? VariantTypeNode : APINode::FindExisting("Root.VariantType");
    if (!markers)
        return false;
    // The marker is an index into the children of the type node, and the variant matches when its
    // type is that very child. References are not followed, so a reference is tested by its own
    // type.
    QEN::StrongPtr<APINode> constant = markers->Children.at(marker);
    QEN::StrongPtr<APINode> type = Type.lock();
    return constant && type == constant;
}

// ---- Numeric conversions ----

template <class T> T VariantView::Numeric(const Variant& v, Kind target)
{
    // The order of the tests sets the outcome: arrays are refused, references are followed to
    // their variant, then scalars and text are converted. A double 3.9 asked for as an int is read
    // as 3.9 and truncated to 3.
    if (v.Flags & kArrayFlag) {
        LogConversion("Cannot convert variant array to numeric type.");
        return T();
    }
    if (const Variant* referenced = Referenced(v))
        return Numeric<T>(*referenced, target);
    const Kind kind = v.Dispatch();
    if (kind == target)
        return FromNumber<T>(ReadNumber(v, kind));
    // A variant without a live type converts to zero or false with no message, unlike the handles
    // and blocks that reach the end of this method.
    if (!v.HasLiveType())
        return T();
    if (D::IsScalar(kind))
        return FromNumber<T>(ReadNumber(v, kind));
    if (kind == Kind::String)
        return FromText<T>(Text(v));
    LogConversion("Cannot convert variant to numeric type.");
    return T();
}

bool Variant::Get_Bool() const
{
    return VariantView::Numeric<bool>(*this, Kind::Bool);
}

uint8_t Variant::Get_Byte() const
{
    return VariantView::Numeric<uint8_t>(*this, Kind::Byte);
}

int16_t Variant::Get_Short() const
{
    return VariantView::Numeric<int16_t>(*this, Kind::Short);
}

int32_t Variant::Get_Int() const
{
    return VariantView::Numeric<int32_t>(*this, Kind::Int);
}

int64_t Variant::Get_Long() const
{
    return VariantView::Numeric<int64_t>(*this, Kind::Long);
}

float Variant::Get_Float() const
{
    return VariantView::Numeric<float>(*this, Kind::Float);
}

double Variant::Get_Double() const
{
    return VariantView::Numeric<double>(*this, Kind::Double);
}

// ---- Text ----

String Variant::Get_String() const
{
    if (Flags & kArrayFlag) {
        LogConversion("Cannot convert variant array to string.");
        return String();
    }
    if (const Variant* referenced = VariantView::Referenced(*this))
        return referenced->Get_String();
    if (!HasLiveType())
        return String();
    const Kind kind = Dispatch();
    if (kind == Kind::String)
        return VariantView::Text(*this);
    if (D::IsScalar(kind)) {
        const Number number = VariantView::ReadNumber(*this, kind);
        // Bool prints as 1 or 0, and a byte as an unsigned number, so 200 gives "200" and not a
        // character or a negative value.
        if (kind == Kind::Bool || kind == Kind::Byte)
            return std::to_string(unsigned(uint8_t(number.integer)));
        if (!number.isFloat)
            return std::to_string(number.integer);
        return QEN::FormatDouble(number.real, 6, false);
    }
    if (kind == Kind::Pointer) {
        QEN::StrongPtr<QEN::Abstract> object = Get_ValuePointer();
        // A null handle gives empty text without a message, as does an expired weak one below.
        return object ? object->GetURI() : String();
    }
    if (kind == Kind::Weak) {
        QEN::StrongPtr<QEN::Abstract> object = Get_ValueWeak().lock();
        return object ? object->GetURI() : String();
    }
    LogConversion("Cannot convert variant to string type.");
    return String();
}

// ---- Handles and raw pointers ----

QEN::StrongPtr<QEN::Abstract> Variant::Get_Pointer() const
{
    if (Flags & kArrayFlag) {
        LogConversion("Cannot convert variant array to pointer.");
        return nullptr;
    }
    if (Flags & kWeakFlag)
        return Get_ValueWeak().lock();
    if (Flags & kPointerFlag)
        return Get_ValuePointer();
    // An unset variant and empty text both mean "no object" and give null quietly. Whatever gets
    // past this line is a refused conversion: the branches below choose the message, and the
    // result is null in each case.
    if (!HasLiveType() || VariantView::EmptyText(*this))
        return nullptr;
    const Kind kind = Dispatch();
    if (Flags & kCPointerFlag)
        QEN::LogError("Cannot convert variant void pointer type to pointer.");
    else if (D::IsScalar(kind))
        LogConversion("Cannot convert variant numeric type to pointer: " + Get_String());
    else if (kind == Kind::String)
        LogConversion("Cannot convert variant string type to pointer: " + VariantView::Text(*this));
    else
        LogConversion("Cannot convert variant to pointer.");
    return nullptr;
}

QEN::WeakPtr<QEN::Abstract> Variant::Get_Weak() const
{
    // Shares the rules and messages of Get_Pointer. The result is weak, so it does not keep the
    // object alive.
    return Get_Pointer();
}

void* Variant::GetCPointer() const
{
    if (Flags & kArrayFlag) {
        QEN::LogError("Cannot convert variant array to void pointer.");
        return nullptr;
    }
    // Flagged blocks are returned as stored, including the block behind a variant reference, which
    // is not followed here. The raw pointer passes on no ownership.
    if (Flags & kCPointerFlag)
        return m_kind == Kind::CPointer ? m_value.ValueCPointer : nullptr;
    if (!HasLiveType() || VariantView::EmptyText(*this))
        return nullptr;
    const Kind kind = Dispatch();
    if (kind == Kind::Pointer)
        return Get_ValuePointer().Ptr();
    if (kind == Kind::Weak)
        return Get_ValueWeak().lock().Ptr();
    if (D::IsScalar(kind))
        QEN::LogError("Cannot convert variant numeric type to void pointer.");
    else if (kind == Kind::String)
        QEN::LogError("Cannot convert variant string type to void pointer.");
    else
        QEN::LogError("Cannot convert variant to void pointer.");
    return nullptr;
}

// ---- Containers ----

MapStringVariant Variant::Get_Dictionary() const
{
    if (Flags & kArrayFlag) {
        LogConversion("Cannot convert variant array to dictionary.");
        return MapStringVariant();
    }
    // Get_IsDictionary looks through references, so it is also true for a reference to a
    // dictionary. There the stored block is a Variant, and casting it to a map would misread it;
    // the second test sends that case to the recursion below.
    if (Get_IsDictionary() && !Get_IsVariant()) {
        const void* block = m_kind == Kind::CPointer ? m_value.ValueCPointer : nullptr;
        // Returns a copy, so changes to the result do not reach this variant. A dictionary type
        // with no block gives an empty map.
        return block ? *static_cast<const MapStringVariant*>(block) : MapStringVariant();
    }
    if (const Variant* referenced = VariantView::Referenced(*this))
        return referenced->Get_Dictionary();
    LogConversion("Cannot convert variant to dictionary.");
    return MapStringVariant();
}

Variant Variant::Get_Variant() const
{
    if (Get_IsVariant()) {
        const Variant* referenced = VariantView::Referenced(*this);
        return referenced ? *referenced : Variant();
    }
    if (Flags & kArrayFlag) {
        LogConversion("Cannot convert variant array to variant.");
        // An array yields a variant holding an empty dictionary, whereas the other refusal below
        // yields an empty variant; callers that test Get_IsEmpty will see the difference.
        return Variant(MapStringVariant());
    }
    LogConversion("Cannot convert variant to variant.");
    return Variant();
}

QEN::Array<Variant> Variant::Get_Array() const
{
    QEN::Array<Variant> elements;
    // Looks at this variant's own flag, so a reference to an array is refused here even though
    // Get_IsArray answers true for it.
    if (!(Flags & kArrayFlag)) {
        QEN::LogError("Cannot convert variant to array.");
        return elements;
    }
    for (int32_t i = 0; i < Size(); ++i)
        elements.push_back(ElementAt(i));
    return elements;
}

QEN::Array<Variant> Variant::GetElements() const
{
    // The quiet form of Get_Array: a variant that is not an array gives no elements and no
    // message.
    return (Flags & kArrayFlag) ? Get_Array() : QEN::Array<Variant>();
}

// ---- Safe forms ----

int32_t Variant::Get_SafeInt() const
{
    // The numeric test runs first, so text that is not a number, handles and arrays give 0 without
    // reaching the messages of the conversion. Both calls follow references, so a reference to a
    // number works too.
    return Get_IsNumeric() ? Get_Int() : 0;
}

int64_t Variant::Get_SafeLong() const
{
    return Get_IsNumeric() ? Get_Long() : 0;
}

float Variant::Get_SafeFloat() const
{
    return Get_IsNumeric() ? Get_Float() : 0.0f;
}

double Variant::Get_SafeDouble() const
{
    return Get_IsNumeric() ? Get_Double() : 0.0;
}

MapStringVariant Variant::Get_SafeDictionary() const
{
    if (Get_IsDictionary() && !Get_IsArray())
        return Get_Dictionary();
    return MapStringVariant();
}

QEN::Array<Variant> Variant::Get_SafeArray() const
{
    if (!Get_IsArray())
        return {};
    // Get_IsArray has looked through references, but Get_Array reads this variant's own storage; a
    // reference to an array therefore ends in the message and an empty result.
    if (Flags & kArrayFlag)
        return Get_Array();
    QEN::LogError("Cannot convert variant to array.");
    return {};
}

String Variant::Get_SafeString() const
{
    // Handled before Get_String, which would log a refusal: an array of three elements gives
    // "<array(3)>".
    if (Flags & kArrayFlag)
        return "<array(" + std::to_string(Size()) + ")>";
    QEN::StrongPtr<QEN::Abstract> object;
    if (Flags & kWeakFlag)
        object = Get_ValueWeak().lock();
    else if (Flags & kPointerFlag)
        object = Get_ValuePointer();
    // Plain values take the ordinary text form, and so do null or expired handles, which give
    // empty text.
    if (!object)
        return Get_String();
    QEN::StrongPtr<APINode> type = Root::NodeOf(object->GetType(false));
    QEN::StrongPtr<APINode> resource = QEN::gAPI ? QEN::gAPI->mResource : nullptr;
    QEN::StrongPtr<APINode> node = Root::NodeOf(APINode::sType);
    // Resources and API nodes are shown by their own URI. Either base node may be missing, for
    // example when gAPI is null, and is then left out of the test.
    if (type && ((resource && type->Func_IsA(resource)) || (node && type->Func_IsA(node))))
        return Get_String();
    // Other objects are shown by their type instead of their own URI, with "<void>" when no type
    // node is found.
    return "<" + (type ? type->GetURI() : String("void")) + ">";
}

} // namespace Root
