// The generated record tables read back into one line per record, each field in its place with null for none:
// `    { "URI", handle, stream caller, Lua caller, Lua setter, variant caller[, after][, plain][, field] },`.
// The tests state what a record holds on these lines, whatever packed form the tables take.
#pragma once

#include "Base/String.h"

#include <map>
#include <vector>

namespace BindgenTest {

namespace detail {

// The lines of the table body that starts after `head`, up to its closing `};`.
inline std::vector<String> TableLines(const String& text, size_t head)
{
    std::vector<String> lines;
    size_t at = text.find('\n', head) + 1;
    while (at < text.size() && text.compare(at, 2, "};") != 0) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The `{ .field = value }` pieces of one record's line.
inline std::map<String, String> Pieces(const String& line)
{
    std::map<String, String> pieces;
    for (size_t at = line.find("{ ."); at != String::npos; at = line.find("{ .", at + 1)) {
        const size_t equals = line.find(" = ", at);
        const size_t close = line.find(" },", equals);
        pieces[line.substr(at + 3, equals - at - 3)] = line.substr(equals + 3, close - equals - 3);
    }
    return pieces;
}

inline String Or(const std::map<String, String>& pieces, const char* field)
{
    const auto found = pieces.find(field);
    return found == pieces.end() ? String("nullptr") : found->second;
}

} // namespace detail

// The text with every packed table replaced by its records' lines, one a line, in order.
inline String WideRecords(const String& text)
{
    String wide;
    size_t copied = 0;
    const String bitsMark = "Bits[] = {";
    for (size_t at = text.find(bitsMark); at != String::npos; at = text.find(bitsMark, at + 1)) {
        const std::vector<String> bits = detail::TableLines(text, at);
        const size_t piecesHead = text.find("Pieces[] = {", at);
        const std::vector<String> rows = detail::TableLines(text, piecesHead);
        const size_t lineStart = text.rfind('\n', at) + 1;
        wide += text.substr(copied, lineStart - copied);
        for (size_t i = 0; i < rows.size() && i < bits.size(); ++i) {
            const std::map<String, String> pieces = detail::Pieces(rows[i]);
            String line = "    { " + detail::Or(pieces, "uri") + ", " + detail::Or(pieces, "handle") + ", "
                + detail::Or(pieces, "streamCaller") + ", " + detail::Or(pieces, "luaCaller") + ", "
                + detail::Or(pieces, "luaSetter") + ", " + detail::Or(pieces, "variantCaller");
            // The plain-caller constant is the one the bits test.
            String plain;
            const size_t test = bits[i].find("(kLua");
            if (test != String::npos)
                plain = bits[i].substr(test + 1, bits[i].find(' ', test) - test - 1);
            if (pieces.count("after"))
                line += ", " + pieces.at("after");
            else if (!plain.empty())
                line += ", nullptr";
            if (!plain.empty())
                line += ", " + plain;
            if (pieces.count("fieldReader"))
                line += ", " + pieces.at("fieldReader");
            wide += line + " },\n";
        }
        copied = text.find("};\n", piecesHead) + 3;
    }
    return wide + text.substr(copied);
}

// Every file of an emission with its tables read back.
inline std::map<String, String> WideFiles(const std::map<String, String>& files)
{
    std::map<String, String> wide;
    for (const auto& [name, text] : files)
        wide[name] = WideRecords(text);
    return wide;
}

} // namespace BindgenTest
