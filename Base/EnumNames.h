// Conversions between enum values and the names of an enum name table, and self-describing enums.
#pragma once

#include "Base/Array.h"
#include "Base/String.h"

#include <cstdint>
#include <vector>

namespace QEN {

// The position of the first entry equal to the name, byte for byte; -1 when none is.
int32_t FindEnumName(const StringArray& names, const String& name);
// The name of the value, or the empty text for a value outside the table.
String EnumNameOf(const StringArray& names, int32_t value);
// The value named so; the default for an empty or unknown name (found reports which it was).
int32_t EnumValueFromName(const StringArray& names, const String& name, int32_t defaultValue, bool* found = nullptr);
// The names of the set bits in table order, joined by ","; bits beyond the table have no name.
String FlagsToText(const StringArray& names, uint64_t value);
// Adds the bit of every piece between commas to start; empty pieces are skipped and pieces that name
// nothing are handed back in unknown, for the caller to report in its own words.
uint64_t FlagsFromText(const StringArray& names, const String& text, uint64_t start, StringArray* unknown = nullptr);

// An internal enum whose names are cut out of its own declaration texts ("Nothing = 0", "Error", ...).
// The declarations and values must outlive it; both are usually static arrays next to the enum.
class SelfDescribingEnum {
public:
    SelfDescribingEnum(const char* const* declarations, const int32_t* values, int32_t count);

    // Cuts the names out of the joined text once; later calls find the flag set and return.
    void Initialize();
    // The name of the first constant with the value, or null when none has it.
    const char* NameOf(int32_t value);
    // The name of the constant at the declaration position, or null outside the list.
    const char* NameAt(int32_t index);
    int32_t Count() const { return m_count; }

private:
    const char* const* m_declarations;
    const int32_t* m_values;
    int32_t m_count;
    String m_text;
    std::vector<const char*> m_names;
    bool m_initialized = false;
};

} // namespace QEN
