// Reading a Lua 5.3 text into its tokens, in one walk over the text.
#include "Engine/Lua/LuaSource.h"

#include <algorithm>
#include <cstring>

namespace QEN {

namespace {

// Splits a Lua text into tokens in a single forward walk. The constructor looks at the character
// at the current position, picks the kind of token from it, and hands the text and position to a
// helper that finds where the token ends. The helpers keep no state; they report failure by value,
// npos for something left open and -1 or 0 for no match. Spaces and comments move the position on
// without leaving a token. The first failure sets m_failed and ends the walk, keeping the tokens
// already stored.
bool IsSourceSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsSourceNameStart(char c)
{
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSourceDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSourceHexDigit(char c)
{
    return IsSourceDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

struct SourceKeyword {
    const char* text;
    LuaTokenKind kind;
};

constexpr SourceKeyword kSourceKeywords[] = {
    { "and", LuaTokenKind::And },
    { "break", LuaTokenKind::Break },
    { "do", LuaTokenKind::Do },
    { "else", LuaTokenKind::Else },
    { "elseif", LuaTokenKind::Elseif },
    { "end", LuaTokenKind::End },
    { "false", LuaTokenKind::False },
    { "for", LuaTokenKind::For },
    { "function", LuaTokenKind::Function },
    { "goto", LuaTokenKind::Goto },
    { "if", LuaTokenKind::If },
    { "in", LuaTokenKind::In },
    { "local", LuaTokenKind::Local },
    { "nil", LuaTokenKind::Nil },
    { "not", LuaTokenKind::Not },
    { "or", LuaTokenKind::Or },
    { "repeat", LuaTokenKind::Repeat },
    { "return", LuaTokenKind::Return },
    { "then", LuaTokenKind::Then },
    { "true", LuaTokenKind::True },
    { "until", LuaTokenKind::Until },
    { "while", LuaTokenKind::While },
};

// SymbolLength takes the first entry that matches, so a longer symbol must stand before its own
// prefixes: with "<" ahead of "<=", the text "<=" would become two tokens.
constexpr const char* kSourceSymbols[] = { "...", "..", "==", "~=", "<=", ">=", "//", "::", "<<", ">>", "+", "-", "*",
    "/", "%", "^", "#", "&", "~", "|", "<", ">", "=", "(", ")", "{", "}", "[", "]", ";", ":", ",", "." };

// Opening long bracket at position: its level, or -1.
int LongBracketLevel(const String& text, size_t at)
{
    // The position may lie at the end of the text, as for a text that ends in "--".
    if (at >= text.size() || text[at] != '[')
        return -1;
    size_t next = at + 1;
    int level = 0;
    while (next < text.size() && text[next] == '=') {
        ++level;
        ++next;
    }
    // "[[" gives 0, "[==[" gives 2, and "[=x" gives -1.
    return next < text.size() && text[next] == '[' ? level : -1;
}

// Past the closing bracket of the level, or npos when it never closes.
size_t LongBracketEnd(const String& text, size_t at, int level)
{
    // Skips the opening bracket: two brackets and level equals signs, so 4 characters for "[==[".
    size_t position = at + size_t(level) + 2;
    while (position < text.size()) {
        if (text[position] == ']') {
            size_t next = position + 1;
            int count = 0;
            while (next < text.size() && text[next] == '=') {
                ++count;
                ++next;
            }
            if (count == level && next < text.size() && text[next] == ']')
                return next + 1;
            // Goes on at the character that ended the run, not past it, since it may itself begin
            // the real closing bracket. At level 1 in "]]=]" the first bracket fails and the
            // second one matches.
            position = next;
            continue;
        }
        ++position;
    }
    return String::npos;
}

// Past the quoted string that starts at position, or npos when the line or the text ends first.
size_t QuotedStringEnd(const String& text, size_t position)
{
    const char quote = text[position];
    size_t end = position + 1;
    for (;;) {
        if (end >= text.size() || text[end] == '\n')
            return String::npos;
        const char c = text[end];
        if (c == quote)
            return end + 1;
        // A backslash takes the next character with it, so an escaped quote does not close the
        // string and an escaped newline does not break it.
        if (c == '\\' && end + 1 < text.size()) {
            const char escaped = text[end + 1];
            end += 2;
            // The escape \z also skips the white space after it, newlines included, so the string
            // may go on over several lines.
            if (escaped == 'z') {
                while (end < text.size() && IsSourceSpace(text[end]))
                    ++end;
            }
            continue;
        }
        ++end;
    }
}

// Past the number that starts at position: digits, a hexadecimal prefix, a point and an exponent, read as loosely as
// Lua's own lexer reads them before it converts.
size_t NumberEnd(const String& text, size_t position)
{
    const char* exponent = "Ee";
    size_t end = position + 1;
    if (text[position] == '0' && end < text.size() && (text[end] == 'x' || text[end] == 'X')) {
        // E is a digit in hexadecimal, so the exponent letter becomes P: "0xe+1" stops before the
        // plus, while "0x1p+4" is one number.
        exponent = "Pp";
        ++end;
    }
    while (end < text.size()) {
        const char c = text[end];
        // Must come before the digit test, which accepts E too and would then end "1e-5" at its
        // sign.
        if (c == exponent[0] || c == exponent[1]) {
            ++end;
            if (end < text.size() && (text[end] == '+' || text[end] == '-'))
                ++end;
        } else if (IsSourceHexDigit(c) || c == '.') {
            // Points are not counted, so "1..2" is one number token, not a concatenation.
            ++end;
        } else {
            break;
        }
    }
    return end;
}

LuaTokenKind NameKind(const String& text, size_t position, size_t end)
{
    for (const SourceKeyword& keyword : kSourceKeywords) {
        if (std::strlen(keyword.text) == end - position && text.compare(position, end - position, keyword.text) == 0)
            return keyword.kind;
    }
    return LuaTokenKind::Name;
}

// The length of the symbol at position, 0 for none of Lua's.
size_t SymbolLength(const String& text, size_t position)
{
    for (const char* symbol : kSourceSymbols) {
        const size_t length = std::strlen(symbol);
        if (text.compare(position, length, symbol) == 0)
            return length;
    }
    return 0;
}

} // namespace

LuaSource::LuaSource(const String& text)
    : m_text(text)
{
    const size_t size = m_text.size();
    size_t position = 0;
    while (position < size) {
        const char c = m_text[position];
        if (IsSourceSpace(c)) {
            ++position;
            continue;
        }
        // Comments are handled before symbols, or "--" would be read as two minus signs.
        if (c == '-' && position + 1 < size && m_text[position + 1] == '-') {
            const int level = LongBracketLevel(m_text, position + 2);
            if (level < 0) {
                // Stops on the newline, which the next pass skips as space. A comment on the last
                // line finds none, and min turns npos into size, which ends the loop.
                position = std::min(m_text.find('\n', position), size);
                continue;
            }
            position = LongBracketEnd(m_text, position + 2, level);
            if (position == String::npos) {
                m_failed = true;
                return;
            }
            continue;
        }
        LuaToken token;
        token.begin = uint32_t(position);
        // Stays npos when no branch below takes the character, such as "@", so one check covers
        // both that and an open string.
        size_t end = String::npos;
        if (IsSourceNameStart(c)) {
            end = position + 1;
            while (end < size && (IsSourceNameStart(m_text[end]) || IsSourceDigit(m_text[end])))
                ++end;
            token.kind = NameKind(m_text, position, end);
        } else if (IsSourceDigit(c) || (c == '.' && position + 1 < size && IsSourceDigit(m_text[position + 1]))) {
            end = NumberEnd(m_text, position);
            token.kind = LuaTokenKind::Number;
        } else if (c == '"' || c == '\'') {
            end = QuotedStringEnd(m_text, position);
            // The token's range includes the quotes, and its escapes are left undecoded.
            token.kind = LuaTokenKind::String;
        } else if (const int level = LongBracketLevel(m_text, position); level >= 0) {
            end = LongBracketEnd(m_text, position, level);
            token.kind = LuaTokenKind::String;
        } else if (const size_t length = SymbolLength(m_text, position); length > 0) {
            end = position + length;
            token.kind = LuaTokenKind::Symbol;
        }
        if (end == String::npos) {
            m_failed = true;
            return;
        }
        token.end = uint32_t(end);
        m_tokens.push_back(token);
        position = end;
    }
}

} // namespace QEN
