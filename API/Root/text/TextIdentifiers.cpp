// Root::Text identifiers, file-name and e-mail validation, list-literal splitting and the expression walk.
#include "API/Root/text/Text.h"

#include <algorithm>
#include <cctype>

namespace Root {

namespace {

// The cast keeps bytes above 127 from reaching isalnum as negative values, for which its behaviour
// is undefined.
bool IsWordByte(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The decimal digits plus one, without leading zeros. Worked on the text so that no count wraps or saturates: a
// name past the 32-bit range still gets a new name, which the loops that make names unique rely on.
String Increment(const String& digits)
{
    // A text of zeros alone has no other digit to find, so min cuts at its end and the number
    // starts out empty: "000" becomes "1", while "007" becomes "8".
    String number = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    size_t at = number.size();
    // The carry runs from the right: "129" turns its 9 into 0 and raises the 2, giving "130". When
    // every digit was a 9, at reaches 0 and a leading 1 is inserted, so "99" becomes "100".
    while (at > 0 && number[at - 1] == '9')
        number[--at] = '0';
    if (at == 0)
        number.insert(number.begin(), '1');
    else
        ++number[at - 1];
    return number;
}

bool HasFlag(int32_t flags, Text::Enum_ExpressionWalkFlags flag)
{
    return (flags & static_cast<int32_t>(flag)) != 0;
}

} // namespace

bool Text::Func_ValidateIdentifier(const String& text)
{
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    for (char c : text) {
        if (!IsWordByte(c))
            return false;
    }
    return true;
}

// Blanks at the ends are trimmed first, so index 0 is the first byte that counts, and a digit
// there becomes "_": "3d" gives "_d". "my class" gives "my_class" and "My Class" gives "MyClass".
// An empty result is possible, and Func_ValidateIdentifier refuses it.
String Text::Func_CleanIdentifier(const String& text)
{
    const String trimmed = Func_TrimSides(text);
    String result;
    for (size_t i = 0; i < trimmed.size(); ++i) {
        const auto byte = static_cast<unsigned char>(trimmed[i]);
        if (std::isalpha(byte) || (i != 0 && std::isdigit(byte)) || byte == '_') {
            result += trimmed[i];
        } else if (byte == ' ') {
            // A space before a lower-case word keeps the words apart; before anything else it just goes.
            if (i + 1 < trimmed.size() && std::islower(static_cast<unsigned char>(trimmed[i + 1])))
                result += '_';
        } else {
            result += '_';
        }
    }
    return result;
}

// Only the digits at the end count up: "item" gives "item2", "item9" gives "item10", and "item009"
// gives "item10" because Increment drops leading zeros. A name of digits alone gets a "_" in
// front, since an identifier may not start with a digit.
String Text::Func_NextIdentifierName(const String& text)
{
    if (text.empty())
        return "_";
    const size_t last = text.find_last_not_of("0123456789");
    if (last == String::npos)
        return "_" + Increment(text);
    if (last + 1 == text.size())
        return text + "2";
    return text.substr(0, last + 1) + Increment(text.substr(last + 1));
}

bool Text::Func_ValidateFilename(const String& text)
{
    // Two dots in a row are refused anywhere, so "a..b" fails as well as "..".
    if (text.empty() || text == "." || text.find("..") != String::npos)
        return false;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // A zero byte is refused too: the file functions would cut the name there and open another file.
        if (byte < 32 || String("<>:\"/\\|?*").find(c) != String::npos)
            return false;
    }
    // A name that trimming would change, such as one with a blank at either end, is refused.
    return Func_TrimSides(text) == text;
}

bool Text::Func_ValidateEmail(const String& text)
{
    // A successful match holds at least the whole match, so an empty array means no match. An
    // input that the regex functions refuse therefore counts as invalid too.
    return !Func_RegexMatch(text, "^\\S+@\\S+\\.\\S+$").empty();
}

// "a,(b,c),d" gives "a", "(b,c)" and "d". Items keep their blanks, and a bracket or quote left
// open takes the rest of the text into its item.
QEN::StringArray Text::SplitTopLevel(const String& text)
{
    QEN::StringArray items;
    size_t start = 0;
    // Equality is allowed so that a comma at the very end still yields an empty last item: "a,"
    // gives "a" and "". An empty text gives one empty item.
    while (start <= text.size()) {
        int parentheses = 0;
        int braces = 0;
        bool quoted = false;
        size_t end = start;
        for (; end < text.size(); ++end) {
            const char c = text[end];
            // Word bytes can neither open, close nor separate anything, so they are skipped before
            // the quote state is looked at.
            if (IsWordByte(c))
                continue;
            if (quoted) {
                quoted = c != '"';
                continue;
            }
            if (c == '"') {
                quoted = true;
            } else if (c == '(') {
                ++parentheses;
            } else if (c == '{') {
                ++braces;
            } else if (c == ')') {
                // A closing bracket without its opener ends the item like a comma does, and is
                // dropped: "a)b" gives "a" and "b".
                if (parentheses == 0)
                    break;
                --parentheses;
            } else if (c == '}') {
                if (braces == 0)
                    break;
                --braces;
            } else if (c == ',' && parentheses == 0 && braces == 0) {
                break;
            }
        }
        items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

// The stopping byte is left out of the result. With E_stop_scope on "foo.bar", walking forward
// from 0 stops at the dot and returns 2; walking backward from 6 stops there too and returns 4. If
// the start byte itself stops the walk, the result lies one step before start.
int32_t Text::ExpressionWalk(const String& text, int32_t start, int32_t step, int32_t flags)
{
    if (start < 0)
        return start - step;
    const bool forward = step > 0;
    // Walking backward meets the closing bracket first, so the two swap roles and one set of depth
    // counters serves both directions.
    const char openParenthesis = forward ? '(' : ')';
    const char closeParenthesis = forward ? ')' : '(';
    const char openBrace = forward ? '{' : '}';
    const char closeBrace = forward ? '}' : '{';
    const int64_t length = static_cast<int64_t>(text.size());
    int parentheses = 0;
    int braces = 0;
    bool quoted = false;
    // The position is 64-bit so that stepping past the largest int32_t cannot overflow.
    for (int64_t position = start; position >= 0 && position < length; position += step) {
        const char c = text[static_cast<size_t>(position)];
        bool stop = false;
        if (IsWordByte(c)) {
            continue;
        } else if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            // The quote flags apply at any bracket depth, unlike the scope, comma and other symbol
            // checks below. Without them the quoted part is walked over, brackets included.
            stop = HasFlag(flags, Enum_ExpressionWalkFlags::E_stop_symbol)
                || HasFlag(flags, Enum_ExpressionWalkFlags::E_stop_quote);
            quoted = !stop;
        } else if (c == openParenthesis) {
            stop = HasFlag(flags, Enum_ExpressionWalkFlags::E_stop_bracket);
            parentheses += stop ? 0 : 1;
        } else if (c == closeParenthesis) {
            // A bracket that closes something opened before the walk began ends it whatever the
            // flags say.
            stop = parentheses == 0;
            parentheses -= stop ? 0 : 1;
        } else if (c == openBrace) {
            ++braces;
        } else if (c == closeBrace) {
            stop = braces == 0;
            braces -= stop ? 0 : 1;
        } else if (parentheses == 0 && braces == 0) {
            if (c == '.' || c == ':')
                stop = HasFlag(flags, Enum_ExpressionWalkFlags::E_stop_scope);
            else if (c == ',')
                stop = HasFlag(flags, Enum_ExpressionWalkFlags::E_stop_symbol)
                    || HasFlag(flags, Enum_ExpressionWalkFlags::E_stop_comma);
            else
                stop = HasFlag(flags, Enum_ExpressionWalkFlags::E_stop_symbol);
        }
        if (stop)
            return static_cast<int32_t>(position - step);
    }
    // Walking off the text ends at its last byte in the direction of travel.
    return forward ? static_cast<int32_t>(length - 1) : 0;
}

} // namespace Root
