// Root::Text: substrings, trimming, comparison, search, replacement, splitting, joining and unit formatting.
#include "API/Root/text/Text.h"

#include "Base/Log.h"
#include "Base/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Root {

// Works on text byte by byte and returns new strings, lists or numbers, keeping no state between
// calls. Lengths and positions are int32_t for callers but size_t inside, so counts are clamped
// before they are cast. The prefix and suffix tests come down to Func_Compare, and the portion
// cuts run those tests before they remove anything. Searching without case looks through lowered
// copies but takes the resulting pieces from the original text, which works because lowering
// replaces each byte by exactly one byte.
const String Text::Whitespace { " \t\n\r\f\v" };

namespace {

int32_t LengthOf(const String& text)
{
    // A longer text reports INT32_MAX; a plain cast could turn its size negative and upset the
    // clamps built on it.
    return static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
}

// Case-insensitive search runs on lowered copies; positions stay those of the input.
size_t FindIn(const String& text, const String& search, size_t start, bool caseSensitive)
{
    if (caseSensitive)
        return text.find(search, start);
    return Text::Func_CaseLower(text).find(Text::Func_CaseLower(search), start);
}

// The bytes of the set up to its first zero byte.
String ByteSet(const String& characters)
{
    // Going through c_str() is what ends the set at the zero byte; a copy of the String would keep
    // the bytes behind it.
    return String(characters.c_str());
}

} // namespace

// ---- Substrings ----

int32_t Text::Func_Length(const String& text)
{
    return LengthOf(text);
}

String Text::Func_CaseUpper(const String& text)
{
    String result = text;
    // The cast to unsigned char is required: toupper is undefined for negative values other than
    // EOF, which bytes from 0x80 up are where char is signed. Bytes are mapped singly, so
    // multi-byte characters are not treated as units.
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

String Text::Func_CaseLower(const String& text)
{
    String result = text;
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

String Text::Func_Left(const String& text, int32_t count)
{
    // A negative count gives an empty text, one past the end the whole text.
    return text.substr(0, static_cast<size_t>(std::clamp(count, 0, LengthOf(text))));
}

String Text::Func_Right(const String& text, int32_t count)
{
    const int32_t length = LengthOf(text);
    if (count <= 0)
        return {};
    if (count >= length)
        return text;
    return text.substr(static_cast<size_t>(length - count));
}

String Text::Func_Middle(const String& text, int32_t start, int32_t count)
{
    const int32_t length = LengthOf(text);
    // A negative start moves to 0 without shortening count: start -2 and count 3 on "abcdef" give
    // "abc". Clamping from first also keeps length - from at zero or above, so taken cannot be
    // negative.
    const int32_t from = std::clamp(start, 0, length);
    const int32_t taken = std::min(std::max(count, 0), length - from);
    return text.substr(static_cast<size_t>(from), static_cast<size_t>(taken));
}

String Text::Func_CutLeft(const String& text, int32_t count)
{
    if (count <= 0)
        return text;
    return text.substr(static_cast<size_t>(std::min(count, LengthOf(text))));
}

String Text::Func_CutRight(const String& text, int32_t count)
{
    if (count <= 0)
        return text;
    const int64_t kept = std::max<int64_t>(int64_t(LengthOf(text)) - count, 0);
    return text.substr(0, static_cast<size_t>(kept));
}

String Text::Func_CutSides(const String& text, int32_t left, int32_t right)
{
    // The left cut sees only what the right cut left over, so cuts that together exceed the text
    // give an empty one: "abc" with 2 and 2 becomes "a", then "".
    return Func_CutLeft(Func_CutRight(text, right), left);
}

String Text::Func_CutPortionLeft(const String& text, const String& prefix, bool caseSensitive)
{
    if (!Func_StartsWith(text, prefix, caseSensitive))
        return text;
    return text.substr(prefix.size());
}

String Text::Func_CutPortionRight(const String& text, const String& suffix, bool caseSensitive)
{
    if (!Func_EndsWith(text, suffix, caseSensitive))
        return text;
    return text.substr(0, text.size() - suffix.size());
}

String Text::Func_CutPortionSides(const String& text, const String& prefix, const String& suffix, bool caseSensitive)
{
    if (!Func_Surrounds(text, prefix, suffix, caseSensitive))
        return text;
    // A prefix and suffix that overlap leave nothing.
    const size_t cut = prefix.size() + suffix.size();
    // "aba" with prefix "ab" and suffix "ba" passes the test above, yet cut is 4 and the size 3;
    // the unsigned subtraction would wrap around without this check.
    return text.size() <= cut ? String() : text.substr(prefix.size(), text.size() - cut);
}

String Text::Func_TrimLeft(const String& text, const String& characters)
{
    // No byte outside the set means that everything is trimmed. An empty set trims nothing, as the
    // first byte is then already outside it.
    const size_t first = text.find_first_not_of(ByteSet(characters));
    return first == String::npos ? String() : text.substr(first);
}

String Text::Func_TrimRight(const String& text, const String& characters)
{
    const size_t last = text.find_last_not_of(ByteSet(characters));
    return last == String::npos ? String() : text.substr(0, last + 1);
}

String Text::Func_TrimSides(const String& text, const String& characters)
{
    return Func_TrimLeft(Func_TrimRight(text, characters), characters);
}

// ---- Comparison ----

bool Text::Func_Equals(const String& text, const String& other, bool caseSensitive)
{
    if (caseSensitive)
        return text == other;
    // Without case the two are read as zero-terminated strings.
    const char* a = text.c_str();
    const char* b = other.c_str();
    for (;; ++a, ++b) {
        const int left = std::tolower(static_cast<unsigned char>(*a));
        const int right = std::tolower(static_cast<unsigned char>(*b));
        // When one text ends first, its terminator differs from the other's byte, so neither
        // pointer runs past its end. Bytes behind a zero byte are not compared here, whereas the
        // case-sensitive branch compares them.
        if (left != right)
            return false;
        if (left == 0)
            return true;
    }
}

bool Text::Func_Compare(const String& text, int32_t index, const String& other, bool caseSensitive)
{
    // The sum is taken in 64 bits so that a large index cannot overflow it. Passing this check
    // also keeps index within the text, which substr and compare need in order not to throw.
    if (index < 0 || int64_t(index) + int64_t(other.size()) > int64_t(text.size()))
        return false;
    if (caseSensitive)
        return text.compare(static_cast<size_t>(index), other.size(), other) == 0;
    return Func_Equals(text.substr(static_cast<size_t>(index), other.size()), other, false);
}

bool Text::Func_StartsWith(const String& text, const String& prefix, bool caseSensitive)
{
    return Func_Compare(text, 0, prefix, caseSensitive);
}

bool Text::Func_EndsWith(const String& text, const String& suffix, bool caseSensitive)
{
    if (suffix.size() > text.size())
        return false;
    // "file.txt" and ".txt" compare from index 8 - 4 = 4.
    return Func_Compare(text, LengthOf(text) - LengthOf(suffix), suffix, caseSensitive);
}

bool Text::Func_Surrounds(const String& text, const String& prefix, const String& suffix, bool caseSensitive)
{
    return Func_StartsWith(text, prefix, caseSensitive) && Func_EndsWith(text, suffix, caseSensitive);
}

// ---- Search and replacement ----

bool Text::Func_Contains(const String& text, const String& search, bool caseSensitive)
{
    // An empty search is found at 0, so every text contains it.
    return Func_Find(text, search, 0, caseSensitive, false) != -1;
}

int32_t Text::Func_Find(const String& text, const String& search, int32_t start, bool caseSensitive, bool reverse)
{
    const size_t from = static_cast<size_t>(std::max(start, 0));
    // Either branch yields a temporary String, a copy when case matters, and the const reference
    // keeps it alive until the function returns.
    const String& haystack = caseSensitive ? text : Func_CaseLower(text);
    const String& needle = caseSensitive ? search : Func_CaseLower(search);
    // In reverse, from is the last position where a match may begin, not the end of the searched
    // range: start 0 can then only match at 0.
    const size_t found = reverse ? haystack.rfind(needle, from) : haystack.find(needle, from);
    return found == String::npos || found > size_t(INT32_MAX) ? -1 : static_cast<int32_t>(found);
}

String Text::Func_Replace(const String& text, const String& search, const String& replacement, bool caseSensitive)
{
    // An empty search would match everywhere without moving on.
    if (search.empty())
        return text;
    const String& haystack = caseSensitive ? text : Func_CaseLower(text);
    const String& needle = caseSensitive ? search : Func_CaseLower(search);
    String result;
    size_t position = 0;
    for (size_t found = haystack.find(needle); found != String::npos; found = haystack.find(needle, position)) {
        // found is a position in haystack but the bytes come from text, so the parts that are kept
        // retain their case. "aXbxc" with "x" replaced by "-" without case gives "a-b-c".
        result.append(text, position, found - position);
        result += replacement;
        // Moving past the whole match keeps matches from overlapping: in "aaa" a search for "aa"
        // is replaced once and the last "a" stays. The replacement is never searched itself.
        position = found + needle.size();
    }
    result.append(text, position, String::npos);
    return result;
}

// ---- Splitting and joining ----

QEN::StringArray Text::Func_Split(const String& text, const String& separator, bool caseSensitive, int32_t limit)
{
    QEN::StringArray parts;
    if (limit == 0)
        return parts;
    // An empty separator would split without moving on: the text stays one part.
    if (limit == 1 || separator.empty()) {
        parts.push_back(text);
        return parts;
    }
    size_t position = 0;
    for (size_t found = FindIn(text, separator, 0, caseSensitive); found != String::npos;
         found = FindIn(text, separator, position, caseSensitive)) {
        // Stops one part short of the limit, as the rest of the text becomes the last part:
        // "a,b,c" with limit 2 gives "a" and "b,c". A negative limit splits at every separator.
        if (limit > 1 && parts.size() >= size_t(limit - 1))
            break;
        parts.push_back(text.substr(position, found - position));
        position = found + separator.size();
    }
    // Runs even when nothing remains, so a text ending in a separator yields an empty last part.
    parts.push_back(text.substr(position));
    return parts;
}

String Text::Func_Join(const QEN::StringArray& parts, const String& separator)
{
    String result;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i != 0)
            result += separator;
        result += parts[i];
    }
    return result;
}

String Text::Func_LongestCommonPrefix(const QEN::StringArray& texts)
{
    if (texts.empty())
        return {};
    // The byte-wise first and last texts share exactly the prefix that all texts share.
    const auto [first, last] = std::minmax_element(texts.begin(), texts.end());
    // For "flow", "flower" and "flight" the extremes are "flight" and "flower", which share "fl".
    // The empty list had to be turned away earlier, because there would be no elements to
    // dereference.
    const size_t limit = std::min(first->size(), last->size());
    size_t length = 0;
    while (length < limit && (*first)[length] == (*last)[length])
        ++length;
    return first->substr(0, length);
}

// ---- Units ----

String Text::Func_FormatUnits(int64_t value, Enum_Units units, bool showUnits)
{
    static const char* const kSuffixes[] = { " B", " kB", " MB", " GB", " TB", " PB" };
    int powers = 0;
    switch (units) {
    case Enum_Units::E_None:
        return std::to_string(value);
    case Enum_Units::E_Memory_Auto1000:
        if (value < 1000)
            powers = 0;
        else if (value < 1000000)
            powers = 1;
        else if (value < 1000000000)
            powers = 2;
        else if (value < 1000000000000)
            powers = 3;
        else
            powers = 5; // terabytes are never chosen automatically
        break;
    case Enum_Units::E_Memory_Auto1024:
        powers = 0;
        break;
    case Enum_Units::E_Memory_kB:
    case Enum_Units::E_Memory_MB:
    case Enum_Units::E_Memory_GB:
    case Enum_Units::E_Memory_TB:
    case Enum_Units::E_Memory_PB:
        // Counts steps from E_Memory_kB, which gives 1, so these enumerators must stay consecutive
        // and in the order of kSuffixes.
        powers = static_cast<int>(units) - static_cast<int>(Enum_Units::E_Memory_kB) + 1;
        break;
    default:
        QEN::LogError("Specified units are not supported.");
        return {};
    }
    String number;
    if (powers == 0) {
        number = std::to_string(value);
    } else {
        double scaled = static_cast<double>(value);
        // One division per step: 1500000 with powers 2 becomes 1500, then 1.5.
        for (int i = 0; i < powers; ++i)
            scaled /= 1000.0;
        number = QEN::FormatDouble(scaled, 2, false);
    }
    return showUnits ? number + kSuffixes[powers] : number;
}

} // namespace Root
