// Variants: construction, pointers, cloning and equality.
#include "API/Root/Variant.h"

#include "API/Root/APINode.h"
#include "Base/Abstract.h"

#include <cstdlib>

namespace Root {

namespace {

constexpr uint32_t kShapeBits = static_cast<uint32_t>(Enum_APINodeFlags::E_pointer)
    | static_cast<uint32_t>(Enum_APINodeFlags::E_weak) | static_cast<uint32_t>(Enum_APINodeFlags::E_cpointer)
    | static_cast<uint32_t>(Enum_APINodeFlags::E_array);

QEN::StrongPtr<APINode> TypeOfObject(const QEN::StrongPtr<QEN::Abstract>& object)
{
    return object ? object->GetType().lock() : QEN::Abstract::sType.lock();
}

} // namespace

Variant::Variant(bool value)
    : mTypeName("bool")
    , mValue(value)
{
}

Variant::Variant(int32_t value)
    : mTypeName("int")
    , mValue(value)
{
}

Variant::Variant(int64_t value)
    : mTypeName("Long")
    , mValue(value)
{
}

Variant::Variant(double value)
    : mTypeName("double")
    , mValue(value)
{
}

Variant::Variant(const String& value)
    : mTypeName("String")
    , mValue(value)
{
}

bool Variant::IsEmpty() const
{
    return !mType && mTypeName.empty() && Flags == 0;
}

bool Variant::IsPointer() const
{
    return (HasFlag(Flags, Enum_APINodeFlags::E_pointer) || HasFlag(Flags, Enum_APINodeFlags::E_weak))
        && !HasFlag(Flags, Enum_APINodeFlags::E_array);
}

QEN::StrongPtr<APINode> Variant::Get_Type() const
{
    if (QEN::StrongPtr<APINode> type = mType.lock())
        return type;
    return mTypeName.empty() ? nullptr : APINode::FindURI(mTypeName);
}

void Variant::SetType(const QEN::StrongPtr<APINode>& type, uint32_t flags)
{
    mType = type;
    mTypeName = type ? type->GetURI() : String();
    Flags = flags;
}

int32_t Variant::Get_Int() const
{
    return std::visit(
        [](const auto& value) -> int32_t {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T>)
                return static_cast<int32_t>(value);
            else if constexpr (std::is_same_v<T, String>)
                return static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
            else
                return 0;
        },
        mValue);
}

String Variant::Get_String() const
{
    if (const String* text = std::get_if<String>(&mValue))
        return *text;
    return String();
}

QEN::StrongPtr<QEN::Abstract> Variant::Get_Pointer() const
{
    if (const auto* strong = std::get_if<QEN::StrongPtr<QEN::Abstract>>(&mValue))
        return *strong;
    if (const auto* weak = std::get_if<QEN::WeakPtr<QEN::Abstract>>(&mValue))
        return weak->lock();
    return nullptr;
}

QEN::WeakPtr<QEN::Abstract> Variant::Get_Weak() const
{
    return Get_Pointer();
}

void Variant::Set_Pointer(const QEN::StrongPtr<QEN::Abstract>& object)
{
    SetType(TypeOfObject(object), static_cast<uint32_t>(Enum_APINodeFlags::E_pointer));
    mValue = object;
}

void Variant::Set_Weak(const QEN::WeakPtr<QEN::Abstract>& object)
{
    SetType(TypeOfObject(object.lock()), static_cast<uint32_t>(Enum_APINodeFlags::E_weak));
    mValue = object;
}

Variant Variant::VariantFromStrongPtr(const QEN::StrongPtr<QEN::Abstract>& object)
{
    Variant value;
    value.Set_Pointer(object);
    return value;
}

Variant Variant::VariantFromPointer(const QEN::StrongPtr<QEN::Abstract>& object, const QEN::StrongPtr<APINode>& type)
{
    Variant value;
    value.SetType(type, static_cast<uint32_t>(Enum_APINodeFlags::E_pointer));
    value.mValue = object;
    return value;
}

const QEN::Array<QEN::StrongPtr<QEN::Abstract>>* Variant::PointerArray() const
{
    return std::get_if<QEN::Array<QEN::StrongPtr<QEN::Abstract>>>(&mValue);
}

void Variant::SetPointerArray(
    const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& elements, const QEN::StrongPtr<APINode>& type)
{
    SetType(type, Enum_APINodeFlags::E_pointer | Enum_APINodeFlags::E_array);
    mValue = elements;
}

Variant Variant::Clone() const
{
    Variant copy = *this;
    if (Flags == static_cast<uint32_t>(Enum_APINodeFlags::E_pointer)) {
        if (QEN::StrongPtr<QEN::Abstract> object = Get_Pointer())
            copy.mValue = object->AbstractClone();
    } else if (auto* elements = std::get_if<QEN::Array<QEN::StrongPtr<QEN::Abstract>>>(&copy.mValue)) {
        for (QEN::StrongPtr<QEN::Abstract>& element : *elements) {
            if (element && !HasFlag(Flags, Enum_APINodeFlags::E_weak))
                element = element->AbstractClone();
        }
    }
    return copy;
}

Variant Variant::VariantOfType(const String& text, const QEN::StrongPtr<APINode>& type, uint32_t flags)
{
    Variant value;
    const uint32_t shape = flags & kShapeBits;
    if (!type && shape == 0)
        return value;
    value.SetType(type, shape);
    if (HasFlag(shape, Enum_APINodeFlags::E_array)) {
        if (HasFlag(shape, Enum_APINodeFlags::E_pointer) || HasFlag(shape, Enum_APINodeFlags::E_weak))
            value.mValue = QEN::Array<QEN::StrongPtr<QEN::Abstract>>();
        return value;
    }
    if (HasFlag(shape, Enum_APINodeFlags::E_weak)) {
        value.mValue = QEN::WeakPtr<QEN::Abstract>();
        return value;
    }
    if (HasFlag(shape, Enum_APINodeFlags::E_pointer)) {
        value.mValue = QEN::StrongPtr<QEN::Abstract>();
        return value;
    }
    const String name = type->GetURI();
    if (type->IsEnumInt() || name == "int" || name == "short" || name == "byte")
        value.mValue = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 0));
    else if (name == "Long")
        value.mValue = static_cast<int64_t>(std::strtoll(text.c_str(), nullptr, 0));
    else if (name == "float" || name == "double")
        value.mValue = std::strtod(text.c_str(), nullptr);
    else if (name == "bool")
        value.mValue = text == "true" || text == "1";
    else if (type->IsString())
        value.mValue = text;
    return value;
}

bool Variant::operator==(const Variant& other) const
{
    if (IsEmpty() && other.IsEmpty())
        return true;
    return Get_Type() == other.Get_Type() && Flags == other.Flags && mValue == other.mValue;
}

bool Variant::ObjectEqual(const Variant& other) const
{
    if (IsPointer() && other.IsPointer()) {
        QEN::StrongPtr<QEN::Abstract> a = Get_Pointer();
        QEN::StrongPtr<QEN::Abstract> b = other.Get_Pointer();
        if (a == b)
            return true;
        return a && b && a->MatchEntries(*b) && b->MatchEntries(*a);
    }
    return *this == other;
}

} // namespace Root
