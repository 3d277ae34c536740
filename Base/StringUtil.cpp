// Byte-wise text operations; nothing here validates UTF-8, so multi-byte characters are left alone.
#include "Base/StringUtil.h"

#include <array>

namespace QEN {

namespace {

// Searches, splits, replaces and trims text by byte offset, on top of std::string. The public
// searches widen their 32-bit start to size_t and narrow the result again, so that npos and
// TextNotFound stand for each other. The variants without case search lowered copies but cut or
// change the original text; this works because ToLowerCase swaps single bytes and keeps the
// length, so an offset found in the copy fits the original.
uint32_t ToPosition(size_t position)
{
    return position == String::npos ? TextNotFound : static_cast<uint32_t>(position);
}

// A start of TextNotFound becomes npos: a forward search then finds nothing, while a backward
// search covers the whole text.
size_t ToIndex(uint32_t position)
{
    return position == TextNotFound ? String::npos : position;
}

// The parts are cut from text; the separators are found in searchText, which has the same length.
StringArray SplitWith(const String& text, const String& searchText, const String& separator, uint32_t limit)
{
    StringArray parts;
    if (limit == 0)
        return parts;
    // An empty separator matches at the same place forever; without a limit keep the text whole.
    if (limit == 1 || (separator.empty() && limit == TextNoLimit)) {
        parts.push_back(text);
        return parts;
    }
    uint32_t from = 0;
    // Counts the parts including the last one, which is added after the loop. With "a,b,c", ","
    // and limit 2, "a" is cut, count reaches 2, and the rest "b,c" becomes the second part uncut.
    uint32_t count = 1;
    uint32_t at = FindString(searchText, separator, 0);
    while (at != TextNotFound) {
        parts.push_back(text.substr(from, at - from));
        ++count;
        from = at + static_cast<uint32_t>(separator.size());
        if (count >= limit)
            break;
        at = FindString(searchText, separator, from);
    }
    // This runs on both ways out of the loop. When the text ends with a separator, from equals the
    // text size and substr yields the empty last part.
    parts.push_back(text.substr(from));
    return parts;
}

} // namespace

uint32_t FindString(const String& text, const String& pattern, uint32_t start)
{
    return ToPosition(text.find(pattern, ToIndex(start)));
}

uint32_t FindStringNoCase(const String& text, const String& pattern, uint32_t start)
{
    return FindString(ToLowerCase(text), ToLowerCase(pattern), start);
}

uint32_t FindLastString(const String& text, const String& pattern, uint32_t start)
{
    return ToPosition(text.rfind(pattern, ToIndex(start)));
}

uint32_t FindLastStringNoCase(const String& text, const String& pattern, uint32_t start)
{
    return FindLastString(ToLowerCase(text), ToLowerCase(pattern), start);
}

bool EqualsNoCase(const String& left, const String& right)
{
    const char* a = left.c_str();
    const char* b = right.c_str();
    for (; *a != 0 && *b != 0; ++a, ++b) {
        if (ToLowerByte(static_cast<unsigned char>(*a)) != ToLowerByte(static_cast<unsigned char>(*b)))
            return false;
    }
    // The loop stops once either side reaches its NUL, so the texts are equal only if both did.
    // "ab" against "abc" compares NUL with 'c' and fails.
    return *a == *b;
}

StringArray SplitString(const String& text, const String& separator, uint32_t limit)
{
    return SplitWith(text, text, separator, limit);
}

StringArray SplitStringNoCase(const String& text, const String& separator, uint32_t limit)
{
    return SplitWith(text, ToLowerCase(text), ToLowerCase(separator), limit);
}

String JoinStrings(const StringArray& parts, const String& separator)
{
    String out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

String ReplaceAll(String text, const String& pattern, const String& replacement)
{
    // An empty pattern would match at the same place after every insertion and never end.
    if (pattern.empty())
        return text;
    size_t at = text.find(pattern);
    while (at != String::npos) {
        text.replace(at, pattern.size(), replacement);
        // Resuming behind the inserted text keeps a replacement that contains the pattern from
        // matching again, so replacing "a" with "aa" ends.
        at = text.find(pattern, at + replacement.size());
    }
    return text;
}

String ReplaceAllNoCase(String text, const String& pattern, const String& replacement)
{
    if (pattern.empty())
        return text;
    String working = ToLowerCase(text);
    String lowerPattern = ToLowerCase(pattern);
    size_t at = working.find(lowerPattern);
    while (at != String::npos) {
        text.replace(at, pattern.size(), replacement);
        // The same edit goes into both strings to keep their offsets aligned. The replacement
        // needs no lowering here, since the search resumes behind it.
        working.replace(at, pattern.size(), replacement);
        at = working.find(lowerPattern, at + replacement.size());
    }
    return text;
}

namespace {

using ByteSet = std::array<bool, 256>;

ByteSet MakeByteSet(const String& characters)
{
    ByteSet set {};
    for (const char* at = characters.c_str(); *at != 0; ++at)
        set[static_cast<unsigned char>(*at)] = true;
    return set;
}

void CutEnd(String& text, const ByteSet& set)
{
    size_t end = text.size();
    // Testing end first keeps end - 1 from wrapping around on an empty text or one made up of
    // trimmed bytes only.
    while (end > 0 && set[static_cast<unsigned char>(text[end - 1])])
        --end;
    text.resize(end);
}

void CutStart(String& text, const ByteSet& set)
{
    size_t start = 0;
    while (start < text.size() && set[static_cast<unsigned char>(text[start])])
        ++start;
    text.erase(0, start);
}

} // namespace

String TrimString(String text, const String& characters)
{
    ByteSet set = MakeByteSet(characters);
    // Cutting the end first leaves fewer bytes to move when the start is erased.
    CutEnd(text, set);
    CutStart(text, set);
    return text;
}

String TrimStringStart(String text, const String& characters)
{
    CutStart(text, MakeByteSet(characters));
    return text;
}

String TrimStringEnd(String text, const String& characters)
{
    CutEnd(text, MakeByteSet(characters));
    return text;
}

String ToLowerCase(String text)
{
    for (char& c : text)
        c = static_cast<char>(ToLowerByte(static_cast<unsigned char>(c)));
    return text;
}

String ToUpperCase(String text)
{
    for (char& c : text)
        c = static_cast<char>(ToUpperByte(static_cast<unsigned char>(c)));
    return text;
}

bool IsLowerByte(int value)
{
    // The mask maps a negative value from a signed char to its byte, so -31 is tested as 225 and
    // falls outside the range.
    int byte = value & 0xFF;
    return byte >= 'a' && byte <= 'z';
}

bool IsUpperByte(int value)
{
    int byte = value & 0xFF;
    return byte >= 'A' && byte <= 'Z';
}

bool IsAlphaByte(int value)
{
    return IsLowerByte(value) || IsUpperByte(value);
}

bool IsDigitByte(int value)
{
    int byte = value & 0xFF;
    return byte >= '0' && byte <= '9';
}

bool IsAlnumByte(int value)
{
    return IsAlphaByte(value) || IsDigitByte(value);
}

bool IsPrintByte(int value)
{
    int byte = value & 0xFF;
    return byte >= 32 && byte <= 126;
}

int ToLowerByte(int value)
{
    // Only a converted letter is masked to its byte: 'A' (65) gives 97, while -31 comes back as
    // -31, not 225.
    return IsUpperByte(value) ? (value & 0xFF) + ('a' - 'A') : value;
}

int ToUpperByte(int value)
{
    return IsLowerByte(value) ? (value & 0xFF) - ('a' - 'A') : value;
}

} // namespace QEN
