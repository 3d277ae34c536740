// The plain value access used until the core installs the one of its variant type.
#include "Base/VariantAccess.h"

#include "Base/Abstract.h"

#include <cstdlib>

namespace QEN {

namespace {

// Stores values in a std::any and reads them back with conversions between numbers, text and
// object handles. A value is recognised by its exact stored type, so the setters decide what the
// getters can find. Numeric reads go through VisitNumber first and fall back to ParseNumber for
// text, while arrays are copied or indexed without conversion. The access in force is one shared
// pointer that starts at the plain object and can be swapped at run time.
const VariantAccess g_plain;
const VariantAccess* g_access = &g_plain;

// The match is exact: a handle to a derived class does not count as a StrongPtr<Abstract>.
template <class T> bool Holds(const std::any& variant)
{
    return variant.type() == typeid(T);
}

// Applies a function to the held number, whatever its width; false when the value is no number.
template <class F> bool VisitNumber(const std::any& variant, F&& function)
{
    // The comma discards the function's result and returns true. A bool is passed as the int 1 or
    // 0, which makes its text "1" or "0".
    if (const auto* value = std::any_cast<bool>(&variant))
        return function(*value ? 1 : 0), true;
    if (const auto* value = std::any_cast<uint8_t>(&variant))
        return function(*value), true;
    if (const auto* value = std::any_cast<int16_t>(&variant))
        return function(*value), true;
    if (const auto* value = std::any_cast<int32_t>(&variant))
        return function(*value), true;
    if (const auto* value = std::any_cast<int64_t>(&variant))
        return function(*value), true;
    if (const auto* value = std::any_cast<float>(&variant))
        return function(*value), true;
    if (const auto* value = std::any_cast<double>(&variant))
        return function(*value), true;
    return false;
}

// Accepts the text only if strtod stops at its terminating NUL, so "1e3" gives 1000 while "12abc"
// and "12 " fail. A failed call may still have written to number: "12abc" leaves 12 there.
bool ParseNumber(const String& text, double* number)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    *number = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

template <class T> bool CopyArray(const std::any& variant, Array<T>* value)
{
    // The element type must match exactly; an Array<int32_t> is not widened to Array<int64_t>. On
    // a mismatch the caller's array stays untouched.
    const auto* held = std::any_cast<Array<T>>(&variant);
    if (!held)
        return false;
    *value = *held;
    return true;
}

} // namespace

// The chosen overload fixes the type held in the variant, and the previous value is dropped
// whatever its type was.
void VariantAccess::Set(std::any& variant, bool value) const
{
    variant = value;
}

void VariantAccess::Set(std::any& variant, uint8_t value) const
{
    variant = value;
}

void VariantAccess::Set(std::any& variant, int16_t value) const
{
    variant = value;
}

void VariantAccess::Set(std::any& variant, int32_t value) const
{
    variant = value;
}

void VariantAccess::Set(std::any& variant, int64_t value) const
{
    variant = value;
}

void VariantAccess::Set(std::any& variant, float value) const
{
    variant = value;
}

void VariantAccess::Set(std::any& variant, double value) const
{
    variant = value;
}

void VariantAccess::Set(std::any& variant, const String& value) const
{
    variant = value;
}

void VariantAccess::SetPointer(std::any& variant, const StrongPtr<Abstract>& value) const
{
    variant = value;
}

// The weak handle is stored as it is and locked anew on each GetPointer call.
void VariantAccess::SetWeak(std::any& variant, const WeakPtr<Abstract>& value) const
{
    variant = value;
}

int64_t VariantAccess::GetLong(const std::any& variant) const
{
    int64_t result = 0;
    // A fraction is cut toward zero, so 2.9 gives 2 and -2.9 gives -2; numeric text is treated the
    // same way below.
    if (VisitNumber(variant, [&](auto value) { result = static_cast<int64_t>(value); }))
        return result;
    double number = 0;
    if (const auto* text = std::any_cast<String>(&variant); text && ParseNumber(*text, &number))
        return static_cast<int64_t>(number);
    return 0;
}

double VariantAccess::GetDouble(const std::any& variant) const
{
    double result = 0;
    if (VisitNumber(variant, [&](auto value) { result = static_cast<double>(value); }))
        return result;
    if (const auto* text = std::any_cast<String>(&variant); text && ParseNumber(*text, &result))
        return result;
    // Returns a literal 0 rather than result, which may hold the leading number of a text that
    // failed to parse.
    return 0;
}

String VariantAccess::GetString(const std::any& variant) const
{
    if (const auto* text = std::any_cast<String>(&variant))
        return *text;
    String result;
    // For float and double, std::to_string writes six decimals, so 1.5 becomes "1.500000". A value
    // that is neither number, text nor handle leaves the result empty.
    VisitNumber(variant, [&](auto value) { result = std::to_string(value); });
    if (IsPointer(variant)) {
        // The strong handle is held in a local while the object is asked for its URI; an empty
        // handle gives an empty text.
        StrongPtr<Abstract> object = GetPointer(variant);
        result = object ? object->GetURI() : String();
    }
    return result;
}

StrongPtr<Abstract> VariantAccess::GetPointer(const std::any& variant) const
{
    if (const auto* strong = std::any_cast<StrongPtr<Abstract>>(&variant))
        return *strong;
    if (const auto* weak = std::any_cast<WeakPtr<Abstract>>(&variant))
        return weak->lock();
    return {};
}

// Judges by the stored type alone, so a variant holding an empty handle still counts as a pointer.
bool VariantAccess::IsPointer(const std::any& variant) const
{
    return Holds<StrongPtr<Abstract>>(variant) || Holds<WeakPtr<Abstract>>(variant);
}

bool VariantAccess::IsNumeric(const std::any& variant) const
{
    double number = 0;
    if (VisitNumber(variant, [](auto) {}))
        return true;
    const auto* text = std::any_cast<String>(&variant);
    // Text counts as numeric under the same test that GetLong and GetDouble use, so a 0 from them
    // can be told apart from unreadable text.
    return text && ParseNumber(*text, &number);
}

std::any VariantAccess::ElementAt(const std::any& variant, int32_t index) const
{
    std::any element;
    auto pick = [&](const auto* array) {
        // The cast turns an index of -1 into 4294967295, so one comparison covers both bounds.
        // Outside them element stays empty.
        if (array && static_cast<uint32_t>(index) < array->size())
            element = static_cast<typename std::decay_t<decltype(*array)>::value_type>((*array)[index]);
    };
    // At most one of these casts matches the held type; the others pass null and pick does
    // nothing.
    pick(std::any_cast<Array<bool>>(&variant));
    pick(std::any_cast<Array<uint8_t>>(&variant));
    pick(std::any_cast<Array<int16_t>>(&variant));
    pick(std::any_cast<Array<int32_t>>(&variant));
    pick(std::any_cast<Array<int64_t>>(&variant));
    pick(std::any_cast<Array<float>>(&variant));
    pick(std::any_cast<Array<double>>(&variant));
    pick(std::any_cast<Array<String>>(&variant));
    return element;
}

bool VariantAccess::GetArray(const std::any& variant, Array<bool>* value) const
{
    return CopyArray(variant, value);
}

bool VariantAccess::GetArray(const std::any& variant, Array<uint8_t>* value) const
{
    return CopyArray(variant, value);
}

bool VariantAccess::GetArray(const std::any& variant, Array<int16_t>* value) const
{
    return CopyArray(variant, value);
}

bool VariantAccess::GetArray(const std::any& variant, Array<int32_t>* value) const
{
    return CopyArray(variant, value);
}

bool VariantAccess::GetArray(const std::any& variant, Array<int64_t>* value) const
{
    return CopyArray(variant, value);
}

bool VariantAccess::GetArray(const std::any& variant, Array<float>* value) const
{
    return CopyArray(variant, value);
}

bool VariantAccess::GetArray(const std::any& variant, Array<double>* value) const
{
    return CopyArray(variant, value);
}

bool VariantAccess::GetArray(const std::any& variant, Array<String>* value) const
{
    return CopyArray(variant, value);
}

// The reference names the access in force at the time of the call; one kept across
// SetVariantAccess still refers to the earlier object.
const VariantAccess& GetVariantAccess()
{
    return *g_access;
}

// Only the pointer is kept, so the access must outlive its use here. Null brings back the plain
// one, and the returned pointer lets the caller restore the previous access.
const VariantAccess* SetVariantAccess(const VariantAccess* access)
{
    const VariantAccess* previous = g_access;
    g_access = access ? access : &g_plain;
    return previous;
}

} // namespace QEN
