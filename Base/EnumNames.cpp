// Enum name tables: the name and flag-text conversions that every reader and writer follows.
#include "Base/EnumNames.h"

#include <cstring>

namespace QEN {

// Converts between enum values and names, where a value is its name's position in the table, or
// its bit number for flags. The text-to-value functions share this linear search, so the first of
// two equal names wins. SelfDescribingEnum instead pairs names with explicit values, cutting the
// names out of one joined text that it owns.
int32_t FindEnumName(const StringArray& names, const String& name)
{
    for (uint32_t i = 0; i < names.Size(); ++i) {
        if (names[i] == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

String EnumNameOf(const StringArray& names, int32_t value)
{
    if (value < 0 || static_cast<uint32_t>(value) >= names.Size())
        return String();
    return names[static_cast<uint32_t>(value)];
}

int32_t EnumValueFromName(const StringArray& names, const String& name, int32_t defaultValue, bool* found)
{
    // An empty name skips the search, so it counts as not found even if the table has an empty
    // entry.
    int32_t position = name.empty() ? -1 : FindEnumName(names, name);
    if (found)
        *found = position >= 0;
    return position >= 0 ? position : defaultValue;
}

String FlagsToText(const StringArray& names, uint64_t value)
{
    String text;
    // The limit of 64 keeps the shift within the value's width. With names A, B, C, the value 5
    // gives "A,C".
    for (uint32_t bit = 0; bit < names.Size() && bit < 64; ++bit) {
        if (!(value & (uint64_t(1) << bit)))
            continue;
        if (!text.empty())
            text += ',';
        text += names[bit];
    }
    return text;
}

uint64_t FlagsFromText(const StringArray& names, const String& text, uint64_t start, StringArray* unknown)
{
    uint64_t value = start;
    size_t begin = 0;
    while (begin <= text.size()) {
        size_t comma = text.find(',', begin);
        size_t end = comma == String::npos ? text.size() : comma;
        if (end > begin) {
            String piece = text.substr(begin, end - begin);
            int32_t position = FindEnumName(names, piece);
            // A name at position 64 or later has no bit, so it is handed back as unknown too. With
            // names A, B, C and start 2, "A,,C" gives 7.
            if (position >= 0 && position < 64)
                value |= uint64_t(1) << position;
            else if (unknown)
                unknown->push_back(piece);
        }
        if (comma == String::npos)
            break;
        begin = comma + 1;
    }
    return value;
}

SelfDescribingEnum::SelfDescribingEnum(const char* const* declarations, const int32_t* values, int32_t count)
    : m_declarations(declarations)
    , m_values(values)
    , m_count(count)
{
    for (int32_t i = 0; i < count; ++i) {
        m_text += declarations[i];
        m_text += ',';
    }
    Initialize();
}

void SelfDescribingEnum::Initialize()
{
    if (m_initialized)
        return;
    m_names.resize(static_cast<size_t>(m_count));
    size_t offset = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        const char* declaration = m_declarations[i];
        // The names point into m_text's own buffer, so the text must not grow or be reassigned
        // afterwards.
        m_names[i] = m_text.data() + offset;
        // The terminator lands on the blank, "=" or comma that follows the name.
        m_text[offset + std::strcspn(declaration, "= \t\n")] = '\0';
        // The extra 1 steps over the joining comma: "Nothing = 0" is 11 long, so the next name
        // starts at 12.
        offset += std::strlen(declaration) + 1;
    }
    m_initialized = true;
}

const char* SelfDescribingEnum::NameOf(int32_t value)
{
    Initialize();
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_values[i] == value)
            return m_names[i];
    }
    return nullptr;
}

const char* SelfDescribingEnum::NameAt(int32_t index)
{
    Initialize();
    if (index < 0 || index >= m_count)
        return nullptr;
    return m_names[static_cast<size_t>(index)];
}

} // namespace QEN
