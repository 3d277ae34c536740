// Root::Array: search and stable sorts over the elements of a variant array.
#include "API/Root/variant/Array.h"

#include "API/Root/text/Text.h"
#include "API/Root/variant/Variant.h"
#include "API/Root/variant/VariantInternal.h"
#include "Base/Abstract.h"

#include <algorithm>
#include <functional>

namespace Root {

namespace {

// Elements of an array of variants are variants holding the value: the value's own type counts.
bool IsLongElement(const Variant& element)
{
    if (element.Get_IsVariant())
        return IsLongElement(element.Get_Variant());
    return VariantDetail::ScalarKindOf(element.Get_Type().Ptr()) == Variant::Kind::Long;
}

// 64-bit integers compare as integers, so values past 2^53 that differ by one keep their order.
bool NumericallyBefore(const Variant& a, const Variant& b)
{
    if (IsLongElement(a) && IsLongElement(b))
        return a.Get_Long() < b.Get_Long();
    return a.Get_Double() < b.Get_Double();
}

// Byte by byte, bytes unsigned; a prefix comes first.
bool AlphabeticallyBefore(const String& a, const String& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

} // namespace

bool Array::Func_Contains(const Variant& array, const Variant& value)
{
    return Func_Search(array, value) != -1;
}

int32_t Array::Func_Search(const Variant& array, const Variant& value)
{
    const QEN::Array<Variant> elements = array.Get_Array();
    for (size_t i = 0; i < elements.size(); ++i) {
        if (elements[i] == value)
            return static_cast<int32_t>(i);
    }
    return -1;
}

QEN::Array<Variant> Array::Func_Sort(const Variant& array, int32_t, bool, Enum_ArraySortMethod method)
{
    QEN::Array<Variant> elements = array.Get_Array();
    if (elements.size() < 2)
        return elements;
    std::stable_sort(elements.begin(), elements.end(),
        [method](const Variant& a, const Variant& b) { return SortsBefore(a, b, method); });
    return elements;
}

bool Array::SortsBefore(const Variant& a, const Variant& b, Enum_ArraySortMethod method)
{
    switch (method) {
    case Enum_ArraySortMethod::E_Numerical:
        return NumericallyBefore(a, b);
    case Enum_ArraySortMethod::E_AlphabeticalSensitive:
        return AlphabeticallyBefore(a.Get_String(), b.Get_String());
    case Enum_ArraySortMethod::E_AlphabeticalInsensitive:
        return AlphabeticallyBefore(Text::Func_CaseUpper(a.Get_String()), Text::Func_CaseUpper(b.Get_String()));
    case Enum_ArraySortMethod::E_Default:
        if (a.Get_IsPointer() && b.Get_IsPointer())
            return std::less<const QEN::Abstract*>()(a.Get_Pointer().Ptr(), b.Get_Pointer().Ptr());
        // Texts that read as numbers are numeric, so they order by value here.
        if (a.Get_IsNumeric() && b.Get_IsNumeric())
            return NumericallyBefore(a, b);
        if (a.Get_IsString() && b.Get_IsString())
            return AlphabeticallyBefore(a.Get_String(), b.Get_String());
        return false;
    default:
        return false;
    }
}

} // namespace Root
