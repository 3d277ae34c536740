// The mask of a statement's value over the server's texts, which are outside input: the input holds the statement,
// the value and the server's message, separated by 0x1F bytes; the value is escaped as the client library escapes
// it. Checked: the value's quoted copies sit where the filled statement says; a mask without a value or of a
// statement without placeholders changes nothing; otherwise no quoted copy of a value the mask cannot spell (one
// without '*') is left in the masked message, nor the value as the whole message.
#include "FuzzSupport.h"

#include "API/DatabaseMySQL/ValueMask.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The client library's escaping inside single quotes.
String Escape(const String& value)
{
    String out;
    for (const char c : value) {
        switch (c) {
        case '\0':
            out += "\\0";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\x1a':
            out += "\\Z";
            break;
        case '\\':
        case '\'':
        case '"':
            out += '\\';
            out += c;
            break;
        default:
            out += c;
        }
    }
    return out;
}

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using DatabaseMySQL::detail::FillPlaceholders;
    using DatabaseMySQL::detail::ValueMask;
    QENFuzz::InstallLog();
    if (size > (1 << 16))
        return 0;
    String query;
    String rest;
    String value;
    String message;
    QENFuzz::Split(QENFuzz::Text(data, size), '\x1f', query, rest);
    QENFuzz::Split(rest, '\x1f', value, message);
    const String escaped = Escape(value);

    const String quoted = "'" + escaped + "'";
    const DatabaseMySQL::detail::FilledStatement filled = FillPlaceholders(query, quoted);
    for (const auto& [start, length] : filled.values) {
        if (start > filled.text.size() || filled.text.compare(start, length, quoted) != 0)
            Fail("a filled value is not where the statement says");
    }

    const String masked = ValueMask(query, escaped, value).Apply(message);
    const bool placeholders = query.find("'********'") != String::npos;
    if ((value.empty() || !placeholders) && masked != message)
        Fail("a mask without a value or a placeholder changed the message");
    // The value may stay as letters of the server's own words; where the server quotes it, or as the whole text, it
    // never does.
    if (!value.empty() && placeholders && value.find('*') == String::npos
        && (masked.find("'" + value + "'") != String::npos || masked == value))
        Fail("a quoted copy of the value is left in the masked message");
    return 0;
}
