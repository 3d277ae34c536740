// The property-path serializers' values as Root::Variant: typed setters in, the variant's conversions out.
#include "API/Root/variant/VariantPropertyAccess.h"

#include "API/Root/variant/Variant.h"

namespace Root {

namespace {

// Keeps each value that a property-path serializer hands over as a Variant inside a std::any, and
// converts it back on request. The setters replace the any's content with a Variant built from the
// typed argument. The scalar, text and pointer readers first pass through AsVariant, which also
// accepts plain values, and then use the Variant's own conversions. Whole arrays go through
// ConvertArray, which hands anything that is not a Variant to the base-class access. The one
// shared instance has no state of its own, and Install must run before serializers can reach it.
const VariantPropertyAccess g_access;

// A value put there before the access was installed is read as a variant of the same plain value.
Variant AsVariant(const QEN::VariantAccess& plain, const std::any& held)
{
    // std::any_cast matches the exact stored type, so this succeeds just for values stored as a
    // Variant, which is what the setters below do.
    if (const auto* variant = std::any_cast<Variant>(&held))
        return *variant;
    if (!held.has_value())
        return Variant();
    // Pointers and text are tried before numbers because the last step turns what is left into a
    // double or into nothing.
    if (plain.IsPointer(held))
        return Variant(plain.GetPointer(held));
    if (const auto* text = std::any_cast<String>(&held))
        return Variant(*text);
    // A plain number arrives as a double whatever its own type: a held 7 that counts as numeric
    // becomes the Variant 7.0. Anything else becomes the empty Variant.
    return plain.IsNumeric(held) ? Variant(plain.GetDouble(held)) : Variant();
}

const QEN::VariantAccess& Plain()
{
    // Built on the first call and then shared; it is the base class itself, so its calls do not
    // come back to the overrides here.
    static const QEN::VariantAccess plain;
    return plain;
}

template <class T> bool ConvertArray(const std::any& held, QEN::Array<T>* value)
{
    // The any is examined directly rather than through AsVariant, which has no branch for plain
    // arrays.
    const auto* variant = std::any_cast<Variant>(&held);
    if (!variant)
        return Plain().GetArray(held, value);
    if (!variant->Get_IsArray())
        return false;
    // Cleared only once the Variant is known to be an array, so a false return above leaves the
    // caller's array as it was. An empty array Variant gives true and an empty result.
    value->clear();
    for (const Variant& element : variant->Get_Array()) {
        // The branch is picked at compile time from the wanted type T, not from the element's
        // kind. The final else serves String, so a further element type needs its own branch
        // before it.
        if constexpr (std::is_same_v<T, bool>)
            value->push_back(element.Get_Bool());
        else if constexpr (std::is_same_v<T, uint8_t>)
            value->push_back(element.Get_Byte());
        else if constexpr (std::is_same_v<T, int16_t>)
            value->push_back(element.Get_Short());
        else if constexpr (std::is_same_v<T, int32_t>)
            value->push_back(element.Get_Int());
        else if constexpr (std::is_same_v<T, int64_t>)
            value->push_back(element.Get_Long());
        else if constexpr (std::is_same_v<T, float>)
            value->push_back(element.Get_Float());
        else if constexpr (std::is_same_v<T, double>)
            value->push_back(element.Get_Double());
        else
            value->push_back(element.Get_String());
    }
    return true;
}

} // namespace

void VariantPropertyAccess::Install()
{
    // The address of a namespace-scope object is handed over, so it stays valid while the program
    // runs.
    QEN::SetVariantAccess(&g_access);
}

void VariantPropertyAccess::Set(std::any& variant, bool value) const
{
    variant = Variant(value);
}

void VariantPropertyAccess::Set(std::any& variant, uint8_t value) const
{
    variant = Variant(value);
}

void VariantPropertyAccess::Set(std::any& variant, int16_t value) const
{
    variant = Variant(value);
}

void VariantPropertyAccess::Set(std::any& variant, int32_t value) const
{
    variant = Variant(value);
}

void VariantPropertyAccess::Set(std::any& variant, int64_t value) const
{
    variant = Variant(value);
}

void VariantPropertyAccess::Set(std::any& variant, float value) const
{
    variant = Variant(value);
}

void VariantPropertyAccess::Set(std::any& variant, double value) const
{
    variant = Variant(value);
}

void VariantPropertyAccess::Set(std::any& variant, const String& value) const
{
    variant = Variant(value);
}

void VariantPropertyAccess::SetPointer(std::any& variant, const QEN::StrongPtr<QEN::Abstract>& value) const
{
    variant = Variant(value);
}

void VariantPropertyAccess::SetWeak(std::any& variant, const QEN::WeakPtr<QEN::Abstract>& value) const
{
    // The weak reference itself is given to the Variant; it is not locked into a strong one on the
    // way.
    Variant weak;
    weak.Set_Weak(value);
    variant = weak;
}

int64_t VariantPropertyAccess::GetLong(const std::any& variant) const
{
    return AsVariant(Plain(), variant).Get_Long();
}

double VariantPropertyAccess::GetDouble(const std::any& variant) const
{
    return AsVariant(Plain(), variant).Get_Double();
}

String VariantPropertyAccess::GetString(const std::any& variant) const
{
    return AsVariant(Plain(), variant).Get_String();
}

QEN::StrongPtr<QEN::Abstract> VariantPropertyAccess::GetPointer(const std::any& variant) const
{
    const Variant value = AsVariant(Plain(), variant);
    // The kind is checked first, so a value that is no pointer yields null without Get_Pointer
    // being called.
    return value.Get_IsPointer() ? value.Get_Pointer() : nullptr;
}

bool VariantPropertyAccess::IsPointer(const std::any& variant) const
{
    return AsVariant(Plain(), variant).Get_IsPointer();
}

bool VariantPropertyAccess::IsNumeric(const std::any& variant) const
{
    return AsVariant(Plain(), variant).Get_IsNumeric();
}

std::any VariantPropertyAccess::ElementAt(const std::any& variant, int32_t index) const
{
    const Variant value = AsVariant(Plain(), variant);
    // With three elements, indexes 0 to 2 pass; other indexes, and values that are no array, give
    // an any without content, which AsVariant reads as the empty Variant.
    if (!value.Get_IsArray() || index < 0 || index >= value.Size())
        return {};
    return value.ElementAt(index);
}

bool VariantPropertyAccess::GetArray(const std::any& variant, QEN::Array<bool>* value) const
{
    return ConvertArray(variant, value);
}

bool VariantPropertyAccess::GetArray(const std::any& variant, QEN::Array<uint8_t>* value) const
{
    return ConvertArray(variant, value);
}

bool VariantPropertyAccess::GetArray(const std::any& variant, QEN::Array<int16_t>* value) const
{
    return ConvertArray(variant, value);
}

bool VariantPropertyAccess::GetArray(const std::any& variant, QEN::Array<int32_t>* value) const
{
    return ConvertArray(variant, value);
}

bool VariantPropertyAccess::GetArray(const std::any& variant, QEN::Array<int64_t>* value) const
{
    return ConvertArray(variant, value);
}

bool VariantPropertyAccess::GetArray(const std::any& variant, QEN::Array<float>* value) const
{
    return ConvertArray(variant, value);
}

bool VariantPropertyAccess::GetArray(const std::any& variant, QEN::Array<double>* value) const
{
    return ConvertArray(variant, value);
}

bool VariantPropertyAccess::GetArray(const std::any& variant, QEN::Array<String>* value) const
{
    return ConvertArray(variant, value);
}

} // namespace Root
