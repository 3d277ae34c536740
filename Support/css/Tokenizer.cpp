/*
 * Cuts stylesheet text into tokens in one forward pass. The input is first decoded into code
 * points with line ends unified, so the scanning methods can look ahead by index and test for one
 * newline character. After skipping comments, Next offers the position to the punctuation reader
 * and then the word reader; one that declines has consumed nothing, and a character both decline
 * becomes a delimiter. Position and line number are shared state and must move together. Malformed
 * input yields bad tokens or replacement characters, not a failure.
 */
#include "Support/css/Tokenizer.h"

#include <charconv>
#include <limits>

namespace Support::Css {

namespace {

// kEnd lies beyond the last code point, U+10FFFF, and Preprocess replaces larger values, so no
// input character equals it.
constexpr char32_t kEnd = 0xFFFFFFFF;
constexpr char32_t kReplacement = 0xFFFD;

// Decodes UTF-8 and applies the input preprocessing: CR LF, CR and FF become LF, NUL becomes U+FFFD.
std::u32string Preprocess(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        char32_t codePoint = kReplacement;
        size_t length = 1;
        if (byte < 0x80) {
            codePoint = byte;
        } else {
            size_t extra = byte >= 0xF0 && byte < 0xF8 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
            if (extra > 0) {
                // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one,
                // two or three further bytes. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
                char32_t value = byte & (0x3F >> extra);
                bool valid = true;
                for (size_t k = 1; valid && k <= extra; ++k) {
                    if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                        valid = false;
                    else
                        value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
                }
                // After a broken sequence length stays 1: the lead byte becomes U+FFFD and
                // decoding resumes at the very next byte, so a valid character there is not
                // swallowed.
                if (valid) {
                    codePoint = value;
                    length = extra + 1;
                }
            }
        }
        i += length;
        if (codePoint == '\r') {
            if (i < text.size() && text[i] == '\n')
                ++i;
            codePoint = '\n';
        } else if (codePoint == '\f') {
            codePoint = '\n';
        } else if (codePoint == 0 || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
            codePoint = kReplacement;
        }
        out.push_back(codePoint);
    }
    return out;
}

bool IsDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char32_t c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// CR and form feed need no test, since Preprocess has turned them into newlines.
bool IsWhitespace(char32_t c)
{
    return c == '\n' || c == '\t' || c == ' ';
}
// kEnd is above 0x80 and has to be excluded: Consume does not advance at the end, so ConsumeName
// would never finish.
bool IsNameStart(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 0x80 && c != kEnd);
}
bool IsName(char32_t c)
{
    return IsNameStart(c) || IsDigit(c) || c == '-';
}
bool IsNonPrintable(char32_t c)
{
    return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}

// c must satisfy IsHexDigit; what is neither a digit nor a to f is taken for an upper-case letter.
int HexValue(char32_t c)
{
    if (IsDigit(c))
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    return static_cast<int>(c - 'A' + 10);
}

// lower must already be in lower case; only text is folded.
bool AsciiEqualsIgnoringCase(const std::string& text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

} // namespace

// Writes one to four bytes depending on the size of c: U+20AC becomes E2 82 AC. c must not exceed
// U+10FFFF, so callers handle kEnd first.
void AppendUTF8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

Tokenizer::Tokenizer(std::string_view text)
    : m_text(Preprocess(text))
{
}

char32_t Tokenizer::Peek(size_t offset) const
{
    return m_position + offset < m_text.size() ? m_text[m_position + offset] : kEnd;
}

// At the end it returns kEnd and stays put, so surplus calls have no effect; ConsumeComments
// counts on that when a comment is not closed.
char32_t Tokenizer::Consume()
{
    char32_t c = Peek();
    if (c == kEnd)
        return c;
    ++m_position;
    if (c == '\n')
        ++m_line;
    return c;
}

// Takes back the character just consumed together with its line count. It must not follow a
// Consume that returned kEnd, since that one did not move.
void Tokenizer::Reconsume()
{
    --m_position;
    if (m_text[m_position] == '\n')
        --m_line;
}

// A backslash before a newline is no escape. One at the end of input is, and AppendEscape turns it
// into U+FFFD.
bool Tokenizer::StartsEscape(size_t offset) const
{
    return Peek(offset) == '\\' && Peek(offset + 1) != '\n';
}

// A hyphen needs a look at what follows: "-a" and "--x" start names, "-5" and a lone "-" do not.
bool Tokenizer::StartsIdentifier(size_t offset) const
{
    char32_t first = Peek(offset);
    if (first == '-')
        return IsNameStart(Peek(offset + 1)) || Peek(offset + 1) == '-' || StartsEscape(offset + 1);
    return IsNameStart(first) || StartsEscape(offset);
}

// Accepts "5", "+5", ".5" and "-.5"; a sign or dot with no digit behind it does not qualify.
bool Tokenizer::StartsNumber(size_t offset) const
{
    char32_t first = Peek(offset);
    if (first == '+' || first == '-') {
        ++offset;
        first = Peek(offset);
    }
    if (IsDigit(first))
        return true;
    return first == '.' && IsDigit(Peek(offset + 1));
}

void Tokenizer::ConsumeComments()
{
    while (Peek() == '/' && Peek(1) == '*') {
        Consume();
        Consume();
        while (Peek() != kEnd && !(Peek() == '*' && Peek(1) == '/'))
            Consume();
        Consume();
        Consume();
    }
}

// Called after the backslash.
void Tokenizer::AppendEscape(std::string& out)
{
    char32_t c = Consume();
    if (c == kEnd) {
        AppendUTF8(out, kReplacement);
        return;
    }
    if (!IsHexDigit(c)) {
        AppendUTF8(out, c);
        return;
    }
    char32_t value = static_cast<char32_t>(HexValue(c));
    // At most six hex digits belong to the escape, and one whitespace after them is a separator
    // that disappears: "\41 b" gives "Ab", while "\41b" is the single character U+041B.
    for (int digits = 1; digits < 6 && IsHexDigit(Peek()); ++digits)
        value = value * 16 + static_cast<char32_t>(HexValue(Consume()));
    if (IsWhitespace(Peek()))
        Consume();
    // Six digits can reach 0xFFFFFF, so values that are no encodable character are replaced before
    // AppendUTF8 sees them.
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        value = kReplacement;
    AppendUTF8(out, value);
}

std::string Tokenizer::ConsumeName()
{
    std::string name;
    for (;;) {
        if (IsName(Peek())) {
            AppendUTF8(name, Consume());
        } else if (StartsEscape(0)) {
            Consume();
            AppendEscape(name);
        } else {
            return name;
        }
    }
}

// StartsNumber must hold at the current position; otherwise digits could be empty when its first
// character is read.
void Tokenizer::ConsumeNumber(Token& token)
{
    std::string digits;
    token.isInteger = true;
    if (Peek() == '+' || Peek() == '-')
        digits.push_back(static_cast<char>(Consume()));
    while (IsDigit(Peek()))
        digits.push_back(static_cast<char>(Consume()));
    // The dot needs a digit after it: "1." is the number 1 followed by a delimiter.
    if (Peek() == '.' && IsDigit(Peek(1))) {
        token.isInteger = false;
        digits.push_back(static_cast<char>(Consume()));
        while (IsDigit(Peek()))
            digits.push_back(static_cast<char>(Consume()));
    }
    char32_t sign = Peek(1);
    // Without a digit after the "e" or its sign, the letter starts a unit: "1em" is 1 with the
    // unit "em", "1e3" is 1000.
    if ((Peek() == 'e' || Peek() == 'E') && (IsDigit(sign) || ((sign == '+' || sign == '-') && IsDigit(Peek(2))))) {
        token.isInteger = false;
        digits.push_back(static_cast<char>(Consume()));
        if (!IsDigit(Peek()))
            digits.push_back(static_cast<char>(Consume()));
        while (IsDigit(Peek()))
            digits.push_back(static_cast<char>(Consume()));
    }
    // from_chars ignores the locale; it takes no leading '+'.
    const char* first = digits.data() + (digits[0] == '+' ? 1 : 0);
    auto result = std::from_chars(first, digits.data() + digits.size(), token.number);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large clamps to the largest finite value, too small goes to zero.
        bool tiny = digits.find("e-") != std::string::npos || digits.find("E-") != std::string::npos;
        double magnitude = tiny ? 0.0 : std::numeric_limits<double>::max();
        token.number = digits[0] == '-' ? -magnitude : magnitude;
    }
}

void Tokenizer::ConsumeNumeric(Token& token)
{
    ConsumeNumber(token);
    if (StartsIdentifier(0)) {
        token.type = TokenType::Dimension;
        token.unit = ConsumeName();
    } else if (Peek() == '%') {
        Consume();
        token.type = TokenType::Percentage;
    } else {
        token.type = TokenType::Number;
    }
}

void Tokenizer::ConsumeIdentLike(Token& token)
{
    std::string name = ConsumeName();
    if (AsciiEqualsIgnoringCase(name, "url") && Peek() == '(') {
        Consume();
        // Leading whitespace shrinks to one character, so a quote is at most one step ahead. A
        // quoted url becomes a function token, with the space and the string left as tokens of
        // their own; an unquoted one is read whole by ConsumeUrl.
        while (IsWhitespace(Peek()) && IsWhitespace(Peek(1)))
            Consume();
        size_t quote = IsWhitespace(Peek()) ? 1 : 0;
        if (Peek(quote) == '"' || Peek(quote) == '\'') {
            token.type = TokenType::Function;
            token.value = name;
        } else {
            ConsumeUrl(token);
        }
        return;
    }
    if (Peek() == '(') {
        Consume();
        token.type = TokenType::Function;
    } else {
        token.type = TokenType::Ident;
    }
    token.value = name;
}

void Tokenizer::ConsumeUrl(Token& token)
{
    token.type = TokenType::Url;
    while (IsWhitespace(Peek()))
        Consume();
    for (;;) {
        char32_t c = Consume();
        if (c == ')' || c == kEnd)
            return;
        // Whitespace may trail the url but not split it: "url(a )" is valid, "url(a b)" is bad.
        if (IsWhitespace(c)) {
            while (IsWhitespace(Peek()))
                Consume();
            if (Peek() == ')' || Peek() == kEnd) {
                Consume();
                return;
            }
            ConsumeBadUrl();
            token.type = TokenType::BadUrl;
            return;
        }
        if (c == '"' || c == '\'' || c == '(' || IsNonPrintable(c)) {
            ConsumeBadUrl();
            token.type = TokenType::BadUrl;
            return;
        }
        if (c == '\\') {
            if (Peek() != '\n') {
                AppendEscape(token.value);
                continue;
            }
            ConsumeBadUrl();
            token.type = TokenType::BadUrl;
            return;
        }
        AppendUTF8(token.value, c);
    }
}

// Skips through the ")" so that the rest of a broken url is not read as separate tokens. An
// escaped ")" does not end it.
void Tokenizer::ConsumeBadUrl()
{
    for (;;) {
        char32_t c = Consume();
        if (c == ')' || c == kEnd)
            return;
        if (c == '\\' && Peek() != '\n')
            Consume();
    }
}

// The opening quote is already consumed, and the other kind of quote is plain text. The end of
// input closes the string without making it bad.
void Tokenizer::ConsumeString(Token& token, char32_t ending)
{
    token.type = TokenType::String;
    for (;;) {
        char32_t c = Consume();
        if (c == ending || c == kEnd)
            return;
        if (c == '\n') {
            // The newline is given back so that it starts a whitespace token and the text after it
            // is read normally.
            Reconsume();
            token.type = TokenType::BadString;
            return;
        }
        if (c == '\\') {
            if (Peek() == kEnd)
                continue;
            // An escaped newline continues the string on the next line and adds nothing to the
            // value.
            if (Peek() == '\n') {
                Consume();
                continue;
            }
            AppendEscape(token.value);
            continue;
        }
        AppendUTF8(token.value, c);
    }
}

Token Tokenizer::Next()
{
    ConsumeComments();
    Token token;
    // Taken after the comments and before reading, so a token that spans lines carries the line it
    // starts on.
    token.line = m_line;
    size_t start = m_position;
    // At the end of input the token keeps its default type, EndOfFile.
    if (Peek() != kEnd && !ConsumePunctuation(token) && !ConsumeWord(token)) {
        token.type = TokenType::Delim;
        AppendUTF8(token.value, Consume());
    }
    // raw comes from the preprocessed text: escapes stay as written, but CR LF appears as one
    // newline.
    for (size_t i = start; i < m_position; ++i)
        AppendUTF8(token.raw, m_text[i]);
    return token;
}

bool Tokenizer::ConsumePunctuation(Token& token)
{
    static constexpr std::pair<char32_t, TokenType> kSingle[] = {
        { '(', TokenType::LeftParenthesis },
        { ')', TokenType::RightParenthesis },
        { '[', TokenType::LeftBracket },
        { ']', TokenType::RightBracket },
        { '{', TokenType::LeftBrace },
        { '}', TokenType::RightBrace },
        { ',', TokenType::Comma },
        { ':', TokenType::Colon },
        { ';', TokenType::Semicolon },
    };
    char32_t c = Peek();
    for (const auto& [character, type] : kSingle) {
        if (c == character) {
            Consume();
            token.type = type;
            return true;
        }
    }
    if (IsWhitespace(c)) {
        while (IsWhitespace(Peek()))
            Consume();
        token.type = TokenType::Whitespace;
        return true;
    }
    if (c == '"' || c == '\'') {
        Consume();
        ConsumeString(token, c);
        return true;
    }
    if (c == '<' && Peek(1) == '!' && Peek(2) == '-' && Peek(3) == '-') {
        // These characters hold no newline, so moving the position directly keeps the line count
        // right.
        m_position += 4;
        token.type = TokenType::CDO;
        return true;
    }
    // Has to be tested before ConsumeWord, where "--" would start a name.
    if (c == '-' && Peek(1) == '-' && Peek(2) == '>' && !StartsNumber(0)) {
        m_position += 3;
        token.type = TokenType::CDC;
        return true;
    }
    return false;
}

// Hashes, at-keywords, numbers and identifier-like tokens; false leaves the character for a delimiter.
bool Tokenizer::ConsumeWord(Token& token)
{
    char32_t c = Peek();
    if (c == '#' && (IsName(Peek(1)) || StartsEscape(1))) {
        Consume();
        token.type = TokenType::Hash;
        // Must be asked before ConsumeName moves on. "#a1" and "#123" are both hashes, but the
        // second is no id.
        token.isId = StartsIdentifier(0);
        token.value = ConsumeName();
        return true;
    }
    if (c == '@' && StartsIdentifier(1)) {
        Consume();
        token.type = TokenType::AtKeyword;
        token.value = ConsumeName();
        return true;
    }
    if (StartsNumber(0)) {
        ConsumeNumeric(token);
        return true;
    }
    if (StartsIdentifier(0)) {
        ConsumeIdentLike(token);
        return true;
    }
    return false;
}

// Next advances by at least one character until the end, so the loop finishes. The closing
// EndOfFile token is part of the list, and the parser depends on it.
std::vector<Token> Tokenizer::All()
{
    std::vector<Token> tokens;
    do {
        tokens.push_back(Next());
    } while (tokens.back().type != TokenType::EndOfFile);
    return tokens;
}

} // namespace Support::Css
