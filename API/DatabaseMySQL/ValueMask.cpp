// Masking the value of a statement in the server's texts: the statement quoted from its error point on, and values
// the server refused, which it quotes whole or cut short after some characters, with or without "...", in any of the
// forms it prints bytes in; never letters of the server's own words.
#include "API/DatabaseMySQL/ValueMask.h"

#include "Base/HexText.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace DatabaseMySQL::detail {

namespace {

// A run of the value this long is the value, whatever the server printed after it.
constexpr size_t kLongRun = 8;

int HexByte(const String& text, size_t at, size_t digits)
{
    int value = 0;
    for (size_t i = 0; i < digits; ++i) {
        const int digit = QEN::HexDigitValue(text[at + i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

unsigned char ByteAt(const String& text, size_t at)
{
    return static_cast<unsigned char>(text[at]);
}

// Letters, digits and the bytes of characters beyond ASCII: what a word of the server's, or of a value, is made of.
bool IsWordByte(unsigned char byte)
{
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte == '_'
        || byte >= 0x80;
}

// The length of the UTF-8 sequence of one character beyond ASCII at the position, or 0 when none starts there.
size_t Utf8Length(const String& text, size_t at)
{
    const unsigned char lead = ByteAt(text, at);
    const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2
        : lead >= 0xE0 && lead <= 0xEF                 ? 3
        : lead >= 0xF0 && lead <= 0xF4                 ? 4
                                                       : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((ByteAt(text, at + i) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// How far the message, from at on, spells the needle from its first byte: bytes as they are, or as the server
// prints those it does not show as text ("\xFF", or "\0001" for a code below 256). A byte beyond ASCII may also stand
// as "?" (a character the server could not convert, one byte or one whole character of the needle's) or as one
// character of another character set (the byte read as Latin-1). The message bytes and the needle bytes matched.
std::pair<size_t, size_t> MatchFrom(const String& message, size_t at, const String& needle)
{
    size_t i = at;
    size_t j = 0;
    while (i < message.size() && j < needle.size()) {
        const int wanted = ByteAt(needle, j);
        if (wanted >= 0x80) {
            const size_t own = Utf8Length(needle, j);
            const size_t shown = Utf8Length(message, i);
            if (own > 0 && shown == own && message.compare(i, shown, needle, j, own) == 0) {
                i += shown;
                j += own;
                continue;
            }
            if (shown > 0) {
                i += shown;
                ++j;
                continue;
            }
            if (message[i] == '?') {
                ++i;
                j += own > 0 ? own : 1;
                continue;
            }
        }
        if (message[i] == needle[j]) {
            ++i;
            ++j;
        } else if (message[i] == '\\' && i + 3 < message.size() && (message[i + 1] == 'x' || message[i + 1] == 'X')
            && HexByte(message, i + 2, 2) == wanted) {
            i += 4;
            ++j;
        } else if (message[i] == '\\' && i + 4 < message.size() && HexByte(message, i + 1, 4) == wanted) {
            i += 5;
            ++j;
        } else {
            break;
        }
    }
    return { i - at, j };
}

// Where a quote of the server's may end: its closing quote, the "..." of a cut, or the end of the text (the
// library cuts long texts too).
bool AtQuoteEnd(const String& message, size_t at)
{
    return at >= message.size() || message[at] == '\'' || message.compare(at, 3, "...") == 0;
}

size_t QuoteEnd(const String& message, size_t at)
{
    const size_t quote = message.find('\'', at);
    const size_t cut = message.find("...", at);
    return std::min({ quote, cut, message.size() });
}

bool EndsWord(const String& message, size_t at)
{
    return at >= message.size() || !IsWordByte(ByteAt(message, at));
}

// The server quotes what it was given ("Incorrect integer value: '...'", "Duplicate entry '...'", "near '...'"); its
// own words stand outside the quotes. A quote opens after a blank or a sign that starts a value and closes before a
// blank, a sign that ends one, or the end of the text, so that quotes inside a value (a key of parts joined by "-",
// a statement with its own literals) stay inside.
struct Quote {
    size_t open; // the opening quote
    size_t close; // the closing quote, or the end of the text
};

std::vector<Quote> ServerQuotes(const String& message)
{
    constexpr std::string_view kBefore = " \t\n(=,:";
    constexpr std::string_view kAfter = " \t\n),.;:";
    auto opens = [&](size_t at) { return at == 0 || kBefore.find(message[at - 1]) != std::string_view::npos; };
    auto closes
        = [&](size_t at) { return at + 1 >= message.size() || kAfter.find(message[at + 1]) != std::string_view::npos; };
    std::vector<Quote> quotes;
    for (size_t at = 0; at < message.size(); ++at) {
        if (message[at] != '\'' || !opens(at))
            continue;
        size_t close = at + 1;
        while (close < message.size() && !(message[close] == '\'' && closes(close)))
            ++close;
        quotes.push_back({ at, close });
        at = close;
    }
    return quotes;
}

// Whether a copy of the value may begin here: never inside a word, and only where the server quotes what it was
// given (or where the whole text is the copy, as a text a statement raised itself).
bool MayBeginCopy(const String& message, size_t at, const std::vector<Quote>& quotes)
{
    if (at > 0 && IsWordByte(ByteAt(message, at - 1)))
        return false;
    if (at > 0 && message[at - 1] == '\'')
        return true;
    for (const Quote& quote : quotes) {
        if (at >= quote.open && at < quote.close)
            return true;
    }
    return false;
}

struct Needle {
    const String& text;
    bool pieces;
    // The text is all of the value, so that a copy of all of it is the value whole.
    bool whole;
};

// How many message bytes from at on are a copy of the needle: the whole needle (ending a word); with pieces, also a
// start of it that a quote ends (a value cut short) and a long start of it whatever follows, up to the end of its
// quote. 0 for none.
size_t CopyAt(const String& message, size_t at, const Needle& needle)
{
    const auto [length, matched] = MatchFrom(message, at, needle.text);
    if (needle.whole && matched == needle.text.size() && EndsWord(message, at + length))
        return length;
    if (needle.pieces && matched > 0 && AtQuoteEnd(message, at + length))
        return length;
    if (needle.pieces && matched >= kLongRun)
        return QuoteEnd(message, at + length) - at;
    return 0;
}

// Every copy of a needle as the mask; where copies of several start, the longest goes.
String MaskCopies(const String& message, std::initializer_list<Needle> needles)
{
    const std::vector<Quote> quotes = ServerQuotes(message);
    String result;
    size_t at = 0;
    while (at < message.size()) {
        size_t longest = 0;
        for (const Needle& needle : needles) {
            if (needle.text.empty())
                continue;
            const size_t length = CopyAt(message, at, needle);
            // A text that is all the copy is masked wherever it stands.
            if (length > 0 && (MayBeginCopy(message, at, quotes) || (at == 0 && length == message.size())))
                longest = std::max(longest, length);
        }
        if (longest > 0) {
            result += ValueMask::kMask;
            at += longest;
        } else {
            result += message[at];
            ++at;
        }
    }
    return result;
}

// The part of the sent statement from start on, length bytes, with each value in it (or the piece of it the range
// holds) as one mask.
String MaskedRange(const FilledStatement& sent, size_t start, size_t length)
{
    String result;
    const size_t end = start + length;
    size_t at = start;
    for (const auto& [valueStart, valueLength] : sent.values) {
        const size_t valueEnd = valueStart + valueLength;
        if (valueEnd <= at || valueStart >= end)
            continue;
        if (valueStart > at)
            result.append(sent.text, at, valueStart - at);
        result += ValueMask::kMask;
        at = std::min(valueEnd, end);
    }
    if (at < end)
        result.append(sent.text, at, end - at);
    return result;
}

// A syntax error quotes the statement from the error point on ("near '...' at line N"), cut short with "...": the
// quote is found in the sent statement, and the values inside it become masks.
String MaskQuotedStatement(const String& message, const FilledStatement& sent)
{
    const size_t near = message.find("near '");
    const size_t line = message.rfind("' at line ");
    if (near == String::npos || line == String::npos || line <= near + 6)
        return message;
    const size_t start = near + 6;
    String quote = message.substr(start, line - start);
    const bool cut = quote.size() > 3 && quote.compare(quote.size() - 3, 3, "...") == 0;
    size_t at = sent.text.find(quote);
    const bool stripped = at == String::npos && cut;
    if (stripped) {
        quote.resize(quote.size() - 3);
        at = sent.text.find(quote);
    }
    if (at == String::npos)
        return message;
    return message.substr(0, start) + MaskedRange(sent, at, quote.size()) + (stripped ? "..." : "")
        + message.substr(line);
}

} // namespace

FilledStatement FillPlaceholders(const String& statement, const String& quoted)
{
    static constexpr const char* kPlaceholder = "'********'";
    FilledStatement filled;
    size_t from = 0;
    for (size_t at = statement.find(kPlaceholder); at != String::npos; at = statement.find(kPlaceholder, from)) {
        filled.text.append(statement, from, at - from);
        filled.values.emplace_back(filled.text.size(), quoted.size());
        filled.text += quoted;
        from = at + std::char_traits<char>::length(kPlaceholder);
    }
    filled.text.append(statement, from, String::npos);
    return filled;
}

ValueMask::ValueMask(const String& query, const String& escaped, const String& value)
    : m_query(query)
    , m_escaped(escaped.substr(0, kKeptBytes))
    , m_value(value.substr(0, kKeptBytes))
    , m_cut(escaped.size() > kKeptBytes || value.size() > kKeptBytes)
{
}

String ValueMask::Apply(const String& message) const
{
    if (m_value.empty())
        return message;
    // The statement as sent, with the value as far as it is kept: further than the server quotes any part of it.
    const FilledStatement sent = FillPlaceholders(m_query, "'" + m_escaped + (m_cut ? "" : "'"));
    if (sent.values.empty())
        return message;
    const String quoted = sent.text.substr(sent.values.front().first, sent.values.front().second);
    // The quoted form goes whole, so that its quotes go with it; the value as escaped and as given also in pieces.
    // A value kept cut short is never found whole.
    return MaskCopies(MaskQuotedStatement(message, sent),
        { { quoted, false, !m_cut }, { m_escaped, true, !m_cut }, { m_value, true, !m_cut } });
}

} // namespace DatabaseMySQL::detail
