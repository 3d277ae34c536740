// Variants: construction, pointers, cloning and equality.
#include "API/Root/Variant.h"

#include "API/Root/APINode.h"
#include "Base/Abstract.h"
#include "Base/Serial.h"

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
    return mTypeName.empty() ? nullptr : APINode::FindExisting(mTypeName);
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
    if (type->Get_IsEnumInt() || name == "int" || name == "short" || name == "byte")
        value.mValue = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 0));
    else if (name == "Long")
        value.mValue = static_cast<int64_t>(std::strtoll(text.c_str(), nullptr, 0));
    else if (name == "float" || name == "double")
        value.mValue = std::strtod(text.c_str(), nullptr);
    else if (name == "bool")
        value.mValue = text == "true" || text == "1";
    else if (type->Func_IsA(APINode::FindExisting("String")))
        value.mValue = text;
    return value;
}

bool Variant::operator==(const Variant& other) const
{
    if (IsEmpty() && other.IsEmpty())
        return true;
    if (Get_Type() != other.Get_Type() || Flags != other.Flags)
        return false;
    // Arrays of variants compare by their elements, not by their shared storage.
    if (std::holds_alternative<std::shared_ptr<const QEN::Array<Variant>>>(mValue))
        return mValue.index() == other.mValue.index() && GetElements() == other.GetElements();
    return mValue == other.mValue;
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

// ---- The API tree's part ----

namespace Root {

namespace {

const QEN::Array<Variant>& NoElements()
{
    static const QEN::Array<Variant> empty;
    return empty;
}

using Elements = std::shared_ptr<const QEN::Array<Variant>>;

} // namespace

Variant Variant::FromPointer(
    const QEN::StrongPtr<QEN::Abstract>& object, const QEN::StrongPtr<APINode>& type, bool weak)
{
    if (!weak)
        return VariantFromPointer(object, type);
    Variant value;
    value.SetType(type, static_cast<uint32_t>(Enum_APINodeFlags::E_weak));
    value.mValue = QEN::WeakPtr<QEN::Abstract>(object);
    return value;
}

Variant Variant::FromRawPointer(void* pointer)
{
    Variant value;
    value.SetType(nullptr, static_cast<uint32_t>(Enum_APINodeFlags::E_pointer));
    value.mValue = pointer;
    return value;
}

Variant Variant::FromArray(const QEN::Array<Variant>& elements, const QEN::StrongPtr<APINode>& type)
{
    Variant value;
    value.SetType(type, static_cast<uint32_t>(Enum_APINodeFlags::E_array));
    // Never changed once made, so sharing it between copies is as good as copying it.
    value.mValue = std::make_shared<const QEN::Array<Variant>>(elements);
    return value;
}

bool Variant::Get_IsArray() const
{
    return HasFlag(Flags, Enum_APINodeFlags::E_array);
}

const QEN::Array<Variant>& Variant::GetElements() const
{
    const Elements* elements = std::get_if<Elements>(&mValue);
    return elements && *elements ? **elements : NoElements();
}

bool Variant::ToBool() const
{
    if (const bool* value = std::get_if<bool>(&mValue))
        return *value;
    if (const double* value = std::get_if<double>(&mValue))
        return *value != 0.0;
    if (IsPointer())
        return ToRawPointer() != nullptr;
    return ToInt() != 0;
}

int64_t Variant::ToInt() const
{
    if (const int64_t* value = std::get_if<int64_t>(&mValue))
        return *value;
    return Get_Int();
}

double Variant::ToDouble() const
{
    if (const double* value = std::get_if<double>(&mValue))
        return *value;
    if (const String* text = std::get_if<String>(&mValue))
        return std::strtod(text->c_str(), nullptr);
    return static_cast<double>(ToInt());
}

String Variant::ToString() const
{
    if (const String* text = std::get_if<String>(&mValue))
        return *text;
    if (const bool* value = std::get_if<bool>(&mValue))
        return *value ? "true" : "false";
    if (const double* value = std::get_if<double>(&mValue))
        return std::to_string(*value);
    if (std::holds_alternative<int32_t>(mValue) || std::holds_alternative<int64_t>(mValue))
        return std::to_string(ToInt());
    return String();
}

void* Variant::ToRawPointer() const
{
    if (void* const* raw = std::get_if<void*>(&mValue))
        return *raw;
    return Get_Pointer().Ptr();
}

void Variant::Serialize(QEN::Serial* serial)
{
    serial->SerializeAPINode("Type", &mType, String(), false);
    if (!serial->IsWriting()) {
        QEN::StrongPtr<APINode> type = mType.lock();
        mTypeName = type ? type->GetURI() : String();
    }
    auto flags = static_cast<int32_t>(Flags);
    serial->SerializeFlags("Flags", EnumNames_APINodeFlags, &flags, 0);
    Flags = static_cast<uint32_t>(flags);
    auto kind = static_cast<int32_t>(mValue.index());
    serial->Serialize("Kind", &kind, 0);
    if (!serial->IsWriting() && kind != static_cast<int32_t>(mValue.index())) {
        switch (kind) {
        case 1:
            mValue = false;
            break;
        case 2:
            mValue = int32_t(0);
            break;
        case 3:
            mValue = int64_t(0);
            break;
        case 4:
            mValue = 0.0;
            break;
        case 5:
            mValue = String();
            break;
        default:
            break;
        }
    }
    if (bool* value = std::get_if<bool>(&mValue))
        serial->Serialize("Value", value, false);
    else if (int32_t* value = std::get_if<int32_t>(&mValue))
        serial->Serialize("Value", value, 0);
    else if (int64_t* value = std::get_if<int64_t>(&mValue))
        serial->Serialize("Value", value, int64_t(0));
    else if (double* value = std::get_if<double>(&mValue))
        serial->Serialize("Value", value, 0.0);
    else if (String* value = std::get_if<String>(&mValue))
        serial->Serialize("Value", value, String());
}

} // namespace Root
