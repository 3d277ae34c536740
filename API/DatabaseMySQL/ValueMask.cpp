// Masking the value of a statement in the server's texts: the statement quoted from its error point on, and values
// the server refused, which it quotes whole or cut short after some characters, with or without "...".
#include "API/DatabaseMySQL/ValueMask.h"

#include "Base/HexText.h"

#include <algorithm>
#include <initializer_list>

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

// How far the message, from at on, spells the needle from its first byte: bytes as they are, or as the server
// prints those it does not show as text ("\xFF", or "\0001" for a code below 256). The message bytes and the
// needle bytes matched.
std::pair<size_t, size_t> MatchFrom(const String& message, size_t at, const String& needle)
{
    size_t i = at;
    size_t j = 0;
    while (i < message.size() && j < needle.size()) {
        const int wanted = int(static_cast<unsigned char>(needle[j]));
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

struct Needle {
    const String& text;
    bool pieces;
    // The text is all of the value, so that a copy of all of it is the value whole.
    bool whole;
};

// How many message bytes from at on are a copy of the needle: the whole needle; with pieces, also a start of it that
// a quote ends (a value cut short) and a long start of it whatever follows, up to the end of its quote. 0 for none.
size_t CopyAt(const String& message, size_t at, const Needle& needle)
{
    const auto [length, matched] = MatchFrom(message, at, needle.text);
    if ((needle.whole && matched == needle.text.size())
        || (needle.pieces && matched > 0 && AtQuoteEnd(message, at + length)))
        return length;
    if (needle.pieces && matched >= kLongRun)
        return QuoteEnd(message, at + length) - at;
    return 0;
}

// Every copy of a needle as the mask; where copies of several start, the longest goes.
String MaskCopies(const String& message, std::initializer_list<Needle> needles)
{
    String result;
    size_t at = 0;
    while (at < message.size()) {
        size_t longest = 0;
        for (const Needle& needle : needles) {
            if (!needle.text.empty())
                longest = std::max(longest, CopyAt(message, at, needle));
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
