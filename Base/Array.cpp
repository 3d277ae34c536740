// Messages of the checked arrays and the string-table look-ups.
#include "Base/Array.h"

#include "Base/Log.h"

namespace QEN {

// The element type as the API reference names it: a record's or class's URI ("Module.Record", never the compiler's
// "struct Module::Record"); number types and "String" are the API's already.
String ArrayElementName(const String& typeName)
{
    String name = typeName;
    for (const char* keyword : { "struct ", "enum " }) {
        // Searching backwards from position 0 can match only at the very start, so a keyword
        // inside a longer name stays.
        if (name.rfind(keyword, 0) == 0)
            name.erase(0, std::char_traits<char>::length(keyword));
    }
    // "struct Core::Node" has lost its keyword by now and becomes "Core.Node"; the search resumes
    // past each new dot, so nested scopes are rewritten too.
    for (size_t at = name.find("::"); at != String::npos; at = name.find("::", at + 1))
        name.replace(at, 2, ".");
    return name;
}

void ReportBadArrayIndex(ArrayOperation operation, const String& typeName, int32_t index, uint32_t size)
{
    // Each text begins with the quote that closes the type name, as in: Invalid 'String' array
    // index: 7, size: 3.
    const char* what = operation == ArrayOperation::Insert ? "' array insert index: "
        : operation == ArrayOperation::Remove              ? "' array remove index: "
                                                           : "' array index: ";
    LogError(
        "Invalid '" + ArrayElementName(typeName) + what + std::to_string(index) + ", size: " + std::to_string(size));
}

void ReportArrayCopyIntoItself()
{
    LogError("Destination and source cannot be the same array.");
}

const String& GetStringAt(const StringArray& array, int32_t index, const String& fallback)
{
    if (index >= 0 && static_cast<uint32_t>(index) < array.Size())
        return array[static_cast<uint32_t>(index)];
    // The result is a reference and the caller's fallback may be a temporary, so a copy that
    // outlives the call is returned.
    static const String s_fallback = fallback;
    return s_fallback;
}

int32_t FindStringIndex(const StringArray& array, const String& text)
{
    for (uint32_t i = 0; i < array.Size(); ++i) {
        if (array[i] == text)
            return static_cast<int32_t>(i);
    }
    return -1;
}

namespace {

template <class T> bool EqualPrefix(const Array<T>& a, const Array<T>& b, int32_t count)
{
    if (count == -1) {
        if (a.Size() != b.Size())
            return false;
        count = static_cast<int32_t>(a.Size());
    } else if (count < 0 || a.Size() < static_cast<uint32_t>(count) || b.Size() < static_cast<uint32_t>(count)) {
        // A count of 3 against sizes 2 and 5 ends here, as does a negative count other than -1; a
        // count of 0 passes and compares equal.
        return false;
    }
    // Both arrays hold at least count elements from here on, which the unchecked operator[] relies
    // on.
    for (int32_t i = 0; i < count; ++i) {
        if (!(a[static_cast<uint32_t>(i)] == b[static_cast<uint32_t>(i)]))
            return false;
    }
    return true;
}

} // namespace

bool ArrayEquals(const Array<int32_t>& a, const Array<int32_t>& b, int32_t count)
{
    return EqualPrefix(a, b, count);
}

bool ArrayEquals(const StringArray& a, const StringArray& b, int32_t count)
{
    return EqualPrefix(a, b, count);
}

} // namespace QEN
