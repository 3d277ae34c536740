// Checks of model files before Assimp reads them, where the reader of the format would loop, abort or read out of
// bounds (each says which), and the walk of a node graph that instancing or repeated names unfold. Each check follows
// how that reader walks its format.
#include "API/OpenGL/ModelReader/ModelImportChecks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OpenGL {

// Named, not anonymous: the unity build puts this file beside others with helpers of their own.
namespace ModelImportChecksDetail {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The reader's text lines end at a line feed; a carriage return is only allowed before one. Any other line end
// the reader knows (a lone carriage return, NUL, form feed) makes it scan past the line, so such a text is refused.
bool HasStrayLineEnd(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0' || c == '\f' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            return true;
    }
    return false;
}

std::vector<std::string_view> SplitBlanks(std::string_view line)
{
    std::vector<std::string_view> tokens;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        const size_t start = at;
        while (at < line.size() && !IsBlank(line[at]))
            ++at;
        if (at > start)
            tokens.push_back(line.substr(start, at - start));
    }
    return tokens;
}

// Reads the line at position (without its line end) and moves position past its line feed; false at the end.
bool NextLine(std::string_view text, size_t& position, std::string_view& line)
{
    if (position >= text.size())
        return false;
    size_t end = text.find('\n', position);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos)
        end = text.size();
    line = text.substr(position, end - position);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    position = next;
    return true;
}

bool AllDigits(std::string_view token)
{
    if (token.empty())
        return false;
    for (char c : token)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool ParseCount(std::string_view token, uint64_t& value)
{
    if (!AllDigits(token) || token.size() > 18)
        return false;
    value = 0;
    std::from_chars(token.data(), token.data() + token.size(), value);
    return true;
}

// ---- PLY ----

struct PlyType {
    const char* name;
    int size;
    bool isSigned;
    bool isFloat;
};

const PlyType kPlyTypes[] = { { "char", 1, true, false }, { "int8", 1, true, false }, { "uchar", 1, false, false },
    { "uint8", 1, false, false }, { "short", 2, true, false }, { "int16", 2, true, false },
    { "ushort", 2, false, false }, { "uint16", 2, false, false }, { "int", 4, true, false },
    { "int32", 4, true, false }, { "uint", 4, false, false }, { "uint32", 4, false, false }, { "float", 4, true, true },
    { "float32", 4, true, true }, { "double", 8, true, true }, { "float64", 8, true, true } };

const PlyType* FindPlyType(std::string_view name)
{
    for (const PlyType& type : kPlyTypes)
        if (name == type.name)
            return &type;
    return nullptr;
}

struct PlyProperty {
    const PlyType* count = nullptr; // set for a list
    const PlyType* value = nullptr;
    bool faceIndices = false;
};

struct PlyElement {
    uint64_t count = 0;
    std::vector<PlyProperty> properties;
};

enum class PlyEncoding { Ascii, LittleEndian, BigEndian };

struct PlyHeader {
    PlyEncoding encoding = PlyEncoding::Ascii;
    std::vector<PlyElement> elements;
    size_t bodyStart = 0;
};

// Comment text the reader would take for a statement of its own (it drops only the keyword of a comment).
bool LooksLikeStatement(const std::vector<std::string_view>& tokens)
{
    static const char* const kKeywords[] = { "element", "property", "comment", "obj_info", "end_header", "format" };
    if (tokens.size() < 2)
        return false;
    for (const char* keyword : kKeywords)
        if (tokens[1] == keyword)
            return true;
    return false;
}

// The statements the reader knows; a known one that is malformed is no line it skips.
bool IsPlyKeyword(std::string_view token)
{
    static const char* const kKeywords[]
        = { "ply", "format", "element", "property", "comment", "obj_info", "end_header" };
    for (const char* keyword : kKeywords)
        if (token == keyword)
            return true;
    return false;
}

String ParsePlyProperty(const std::vector<std::string_view>& tokens, bool inFace, PlyProperty& property)
{
    if (tokens.size() == 5 && tokens[1] == "list") {
        property.count = FindPlyType(tokens[2]);
        property.value = FindPlyType(tokens[3]);
        if (!property.count || !property.value)
            return "a PLY list property has an unknown type";
        property.faceIndices = inFace && (tokens[4] == "vertex_indices" || tokens[4] == "vertex_index");
        return {};
    }
    if (tokens.size() != 3 || tokens[1] == "list")
        return "a PLY property line is malformed";
    property.value = FindPlyType(tokens[1]);
    if (!property.value)
        return "a PLY property has an unknown type";
    return {};
}

String ParsePlyHeader(std::string_view bytes, PlyHeader& header)
{
    size_t position = 0;
    std::string_view line;
    const std::string_view head = bytes.substr(0, kPlyHeaderByteLimit);
    if (!NextLine(head, position, line) || (line != "ply" && line != "PLY"))
        return "a PLY file does not begin with a \"ply\" line";
    if (!NextLine(head, position, line))
        return "a PLY header has no format line";
    std::vector<std::string_view> tokens = SplitBlanks(line);
    if (tokens.size() != 3 || tokens[0] != "format")
        return "a PLY header has no format line";
    if (tokens[1] == "ascii")
        header.encoding = PlyEncoding::Ascii;
    else if (tokens[1] == "binary_little_endian")
        header.encoding = PlyEncoding::LittleEndian;
    else if (tokens[1] == "binary_big_endian")
        header.encoding = PlyEncoding::BigEndian;
    else
        return "a PLY header names an unknown format";
    bool inFace = false;
    for (;;) {
        const size_t lineStart = position;
        if (!NextLine(head, position, line) || (position == head.size() && head.size() < bytes.size()))
            return "a PLY header does not end with an \"end_header\" line within " + std::to_string(kPlyHeaderByteLimit)
                + " bytes";
        if (HasStrayLineEnd(line))
            return "a PLY header line has a stray line end";
        if (line == "end_header") {
            // The reader's binary data begins one character after the statement, whatever the line end; its text
            // lines begin after the line end.
            header.bodyStart = header.encoding == PlyEncoding::Ascii ? position : lineStart + line.size() + 1;
            return {};
        }
        tokens = SplitBlanks(line);
        if (tokens.empty())
            return "a PLY header has a blank line";
        // The reader ends an element's property list at any other line, a comment included, and its comments
        // keep their text: comments are only safe before the first element.
        if (tokens[0] == "comment" || tokens[0] == "obj_info") {
            if (!header.elements.empty() || LooksLikeStatement(tokens))
                return "a PLY header has a comment the reader would misread";
        } else if (tokens[0] == "element") {
            PlyElement& element = header.elements.emplace_back();
            if (tokens.size() != 3 || !ParseCount(tokens[2], element.count) || element.count > 0x7FFFFFFF)
                return "a PLY element line is malformed";
            inFace = tokens[1] == "face";
        } else if (tokens[0] == "property") {
            if (header.elements.empty())
                return "a PLY property comes before any element";
            PlyProperty property;
            String fault = ParsePlyProperty(tokens, inFace, property);
            if (!fault.empty())
                return fault;
            header.elements.back().properties.push_back(property);
        } else if (IsPlyKeyword(tokens[0]) || !header.elements.empty()) {
            return "a PLY header has an unknown statement";
        }
        // Any other line before the first element (a tool's note without the comment keyword) is skipped whole by
        // the reader; after an element it would end the element's property list, as a comment does.
    }
}

// Numbers as the reader parses them: integers for integer types (no sign for unsigned ones), decimals for the
// others. Anything else would make it read the rest of the line at another place than its layout says.
bool IsPlyNumber(std::string_view token, const PlyType& type)
{
    size_t at = 0;
    if (at < token.size() && (token[at] == '-' || token[at] == '+')) {
        if (!type.isSigned)
            return false;
        ++at;
    }
    size_t digits = 0;
    while (at < token.size() && token[at] >= '0' && token[at] <= '9')
        ++at, ++digits;
    if (!type.isFloat)
        return digits > 0 && at == token.size();
    if (at < token.size() && token[at] == '.') {
        ++at;
        while (at < token.size() && token[at] >= '0' && token[at] <= '9')
            ++at, ++digits;
    }
    if (digits == 0)
        return false;
    if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
        ++at;
        if (at < token.size() && (token[at] == '-' || token[at] == '+'))
            ++at;
        while (at < token.size() && token[at] >= '0' && token[at] <= '9')
            ++at;
    }
    return at == token.size();
}

String CheckPlyAsciiBody(std::string_view bytes, const PlyHeader& header)
{
    if (HasStrayLineEnd(bytes))
        return "a PLY text body has a stray line end";
    size_t position = header.bodyStart;
    std::string_view line;
    for (const PlyElement& element : header.elements) {
        for (uint64_t instance = 0; instance < element.count; ++instance) {
            if (!NextLine(bytes, position, line))
                return "a PLY body ends before its last element";
            if (element.properties.empty())
                continue;
            const std::vector<std::string_view> tokens = SplitBlanks(line);
            // The reader skips one blank line silently and reads a second as values: either moves its lines.
            if (tokens.empty())
                return "a PLY body has a blank line";
            size_t at = 0;
            for (const PlyProperty& property : element.properties) {
                uint64_t items = 1;
                if (property.count) {
                    if (at >= tokens.size() || !ParseCount(tokens[at], items))
                        return "a PLY list has no valid length";
                    ++at;
                    if (property.faceIndices && items < 3)
                        return "a PLY face has fewer than three vertex indices";
                }
                if (items > tokens.size() - at)
                    return "a PLY line holds fewer values than its element";
                for (uint64_t i = 0; i < items; ++i, ++at)
                    if (!IsPlyNumber(tokens[at], *property.value))
                        return "a PLY line holds a value that is no number";
            }
        }
    }
    return {};
}

// A binary list length as a count, or -1 when it is none (negative or fractional).
int64_t ReadBinaryCount(const unsigned char* at, const PlyType& type, bool bigEndian)
{
    uint64_t raw = 0;
    for (int i = 0; i < type.size; ++i)
        raw |= uint64_t(at[bigEndian ? type.size - 1 - i : i]) << (8 * i);
    if (type.isFloat) {
        double value = 0.0;
        if (type.size == 4) {
            float single = 0.0f;
            const auto bits = uint32_t(raw);
            std::memcpy(&single, &bits, 4);
            value = single;
        } else {
            std::memcpy(&value, &raw, 8);
        }
        if (!(value >= 0.0 && value < 2147483648.0) || value != std::floor(value))
            return -1;
        return int64_t(value);
    }
    if (type.isSigned && (raw >> (type.size * 8 - 1)) & 1)
        return -1;
    return int64_t(raw);
}

String CheckPlyBinaryBody(std::string_view bytes, const PlyHeader& header)
{
    const bool bigEndian = header.encoding == PlyEncoding::BigEndian;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    uint64_t position = header.bodyStart;
    const uint64_t size = bytes.size();
    for (const PlyElement& element : header.elements) {
        for (uint64_t instance = 0; instance < element.count; ++instance) {
            for (const PlyProperty& property : element.properties) {
                uint64_t items = 1;
                if (property.count) {
                    if (position + uint64_t(property.count->size) > size)
                        return "a PLY body ends before its last element";
                    const int64_t count = ReadBinaryCount(data + position, *property.count, bigEndian);
                    position += uint64_t(property.count->size);
                    if (count < 0)
                        return "a PLY list has no valid length";
                    if (property.faceIndices && count < 3)
                        return "a PLY face has fewer than three vertex indices";
                    items = uint64_t(count);
                }
                if (items > (size - std::min(position, size)) / uint64_t(property.value->size))
                    return "a PLY body ends before its last element";
                position += items * uint64_t(property.value->size);
            }
            // An element without properties takes no bytes: its count alone cannot make the walk long.
            if (element.properties.empty())
                break;
        }
    }
    return {};
}

// ---- OFF ----

// A count as the reader parses it: digits into 32 bits, wrapping.
uint64_t ParseWrapped(std::string_view token)
{
    uint32_t value = 0;
    for (char c : token) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + uint32_t(c - '0');
    }
    return value;
}

} // namespace ModelImportChecksDetail

using namespace ModelImportChecksDetail;

// Names the fault better, refuses faster: the reader loops for ever on a header without its end, aborts the program on
// a face of fewer than three indices, and reads past a body that lacks an element.
String CheckPlyFile(std::string_view bytes)
{
    PlyHeader header;
    String fault = ParsePlyHeader(bytes, header);
    if (!fault.empty())
        return fault;
    return header.encoding == PlyEncoding::Ascii ? CheckPlyAsciiBody(bytes, header) : CheckPlyBinaryBody(bytes, header);
}

// Refuses faster: the reader makes room for the counts it is told before it reads a line, up to the memory limit.
String CheckOffFile(std::string_view bytes)
{
    // The tokens before the vertices, comments left out: the header keyword, then (after an "n" prefix) the
    // dimension, the vertex count and the face count.
    std::vector<std::string_view> tokens;
    size_t position = 0;
    std::string_view line;
    size_t lines = 0;
    while (NextLine(bytes, position, line)) {
        ++lines;
        if (tokens.size() >= 4)
            continue;
        const size_t comment = line.find('#');
        for (std::string_view token : SplitBlanks(line.substr(0, comment)))
            if (tokens.size() < 4)
                tokens.push_back(token);
    }
    size_t at = 0;
    bool dimension = false;
    const size_t keyword = tokens.empty() ? std::string_view::npos : tokens[0].find("OFF");
    if (keyword != std::string_view::npos) {
        dimension = tokens[0].substr(0, keyword).find('n') != std::string_view::npos;
        // The reader reads on right after the keyword: a number joined to it is the next value.
        if (keyword + 3 < tokens[0].size())
            tokens.insert(tokens.begin() + 1, tokens[0].substr(keyword + 3));
        ++at;
    }
    if (dimension)
        ++at;
    // Every vertex and every face takes a line of its own; the reader makes room for the counts before it reads.
    for (size_t i = at; i < at + 2 && i < tokens.size(); ++i)
        if (ParseWrapped(tokens[i]) > lines)
            return "an OFF file declares more vertices or faces than it has lines";
    return {};
}

// Prevents silently wrong data: the reader writes a statement before the first material through a null material.
String CheckObjMaterialFile(std::string_view bytes)
{
    // The reader drops a UTF-8 byte order mark before it reads.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    size_t start = 0;
    while (start <= bytes.size()) {
        size_t end = start;
        while (
            end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r' && bytes[end] != '\0' && bytes[end] != '\f')
            ++end;
        std::string_view line = bytes.substr(start, end - start);
        while (!line.empty() && IsBlank(line.front()))
            line.remove_prefix(1);
        if (line.substr(0, 6) == "newmtl")
            return {};
        // Every statement of a material library writes into the current material, which only "newmtl" makes.
        if (!line.empty() && line.front() != '#')
            return "a material library has a statement before its first \"newmtl\"";
        start = end + 1;
    }
    return {};
}

NodeGraphFault UnfoldNodeGraph(
    const std::vector<std::vector<size_t>>& children, const std::vector<size_t>& roots, std::vector<uint64_t>& unfolded)
{
    // 1 while a node is on the walk, 2 once measured; each node is measured once, however often it repeats.
    std::vector<uint8_t> state(children.size(), 0);
    unfolded.assign(children.size(), 0);
    std::vector<std::pair<size_t, size_t>> pending;
    for (size_t root : roots) {
        if (state[root])
            continue;
        pending.push_back({ root, 0 });
        state[root] = 1;
        while (!pending.empty()) {
            auto& [node, next] = pending.back();
            if (next < children[node].size()) {
                const size_t child = children[node][next++];
                if (state[child] == 1)
                    return NodeGraphFault::Loop;
                if (state[child] == 0) {
                    state[child] = 1;
                    pending.push_back({ child, 0 });
                }
                continue;
            }
            uint64_t total = 1;
            for (size_t child : children[node])
                total = std::min(total + unfolded[child], uint64_t(kModelNodeCountLimit) + 1);
            unfolded[node] = total;
            state[node] = 2;
            if (total > uint64_t(kModelNodeCountLimit))
                return NodeGraphFault::TooMany;
            pending.pop_back();
        }
    }
    return NodeGraphFault::None;
}

} // namespace OpenGL
