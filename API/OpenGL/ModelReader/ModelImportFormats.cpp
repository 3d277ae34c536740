// Checks of the formats whose readers make room for the counts they are told, read past what a file holds, loop on
// it or unfold its node graph: each scan follows what its reader does with the file, without recursion and in bounded
// memory, and refuses only what its reader would misread (each check says why it is made first). How deep a file
// nests is not measured here: the reader's program answers a stack that runs out, and the answer's writer a node tree
// past the depth bound.
#include "API/OpenGL/ModelReader/ModelImportChecks.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace OpenGL {

// Named, not anonymous: the unity build puts this file beside others with helpers of their own.
namespace ModelImportFormatsDetail {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\0';
}

bool ParseInt64(std::string_view text, int64_t& value)
{
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end;
}

// An id as the FBX reader reads one: the digits it begins with, whatever follows; false without a digit or past 64
// bits, which the reader refuses.
bool ParseFbxId(std::string_view text, int64_t& value)
{
    uint64_t id = 0;
    size_t digits = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
        const uint64_t next = id * 10 + uint64_t(text[digits] - '0');
        if (next / 10 != id)
            return false;
        id = next;
    }
    value = int64_t(id);
    return digits > 0;
}

uint64_t ReadLittle(std::string_view bytes, size_t at, size_t width)
{
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= uint64_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

// A node tree given as edges from parents to children: the walk down from the roots meets each node once, so a node
// met twice has two parents or lies in a loop.
class NodeTree {
public:
    explicit NodeTree(size_t count)
        : m_children(count)
    {
    }
    void Link(size_t parent, size_t child) { m_children[parent].push_back(child); }
    // True when no node is met twice.
    bool Check(const std::vector<size_t>& roots) const
    {
        std::vector<uint8_t> met(m_children.size(), 0);
        std::vector<size_t> pending = roots;
        while (!pending.empty()) {
            const size_t node = pending.back();
            pending.pop_back();
            if (met[node])
                return false;
            met[node] = 1;
            pending.insert(pending.end(), m_children[node].begin(), m_children[node].end());
        }
        return true;
    }

private:
    std::vector<std::vector<size_t>> m_children;
};

// ---- FBX ----

// The objects and links of an FBX document that make its node tree: the reader's converter goes down from the
// scene (id 0) to every "Model" object linked to a node, by recursion, and again for every further link: refuses
// faster (models under two nodes double at every level, up to the time limit) and names a ring better than the stack
// that runs out.
struct FbxGraph {
    std::vector<int64_t> models;
    std::vector<std::pair<int64_t, int64_t>> links; // child, parent
};

String CheckFbxGraph(const FbxGraph& graph)
{
    std::unordered_map<int64_t, size_t> index { { 0, 0 } };
    for (int64_t id : graph.models)
        index.emplace(id, index.size());
    NodeTree tree(index.size());
    for (const auto& [child, parent] : graph.links) {
        const auto from = index.find(parent);
        const auto to = index.find(child);
        // The converter follows links from a node to the models under it; id 0 is never a model.
        if (from != index.end() && to != index.end() && child != 0)
            tree.Link(from->second, to->second);
    }
    return tree.Check({ 0 }) ? String() : "an FBX node is the child of more than one node or its own descendant";
}

// The text form: scopes in braces, comments from ';' to the line's end, strings in double quotes.
String CheckFbxText(std::string_view text)
{
    FbxGraph graph;
    int32_t depth = 0;
    // The section the scan is in at depth 1, and the statement it reads there.
    enum class Section { None, Objects, Connections } section = Section::None;
    std::string_view key;
    std::vector<std::string_view> values;
    auto finish = [&]() {
        if (depth == 1 && section == Section::Objects && key == "Model" && !values.empty()) {
            int64_t id = 0;
            if (ParseFbxId(values[0], id))
                graph.models.push_back(id);
        } else if (depth == 1 && section == Section::Connections && key == "C" && values.size() == 3) {
            int64_t child = 0;
            int64_t parent = 0;
            if (ParseFbxId(values[1], child) && ParseFbxId(values[2], parent))
                graph.links.push_back({ child, parent });
        }
        key = {};
        values.clear();
    };
    std::string_view lastKey;
    // The reader's text ends at its first NUL.
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == ',' || IsSpace(c)) {
            ++i;
        } else if (c == ';') {
            while (i < text.size() && text[i] != '\n' && text[i] != '\r')
                ++i;
        } else if (c == '{') {
            finish();
            if (++depth == 1)
                section = lastKey == "Objects" ? Section::Objects
                    : lastKey == "Connections" ? Section::Connections
                                               : Section::None;
            ++i;
        } else if (c == '}') {
            finish();
            // An unmatched brace ends the reader's document.
            if (--depth < 0)
                break;
            ++i;
        } else if (c == '"') {
            const size_t end = text.find('"', i + 1);
            // The reader drops a string the text ends inside, and reads what came before it.
            if (end == std::string_view::npos)
                break;
            values.push_back(text.substr(i, end + 1 - i));
            i = end + 1;
        } else {
            const size_t start = i;
            while (i < text.size() && !IsSpace(text[i]) && text[i] != ',' && text[i] != '{' && text[i] != '}'
                && text[i] != ';' && text[i] != '"' && text[i] != ':')
                ++i;
            if (i < text.size() && text[i] == ':') {
                finish();
                key = lastKey = text.substr(start, i - start);
                ++i;
            } else if (i > start) {
                values.push_back(text.substr(start, i - start));
            } else {
                ++i;
            }
        }
    }
    finish();
    return CheckFbxGraph(graph);
}

// The binary form: records that hold their properties and then their nested records, each ending where its header
// says, a list of nested records closed by a record of zeros.
String CheckFbxBinary(std::string_view bytes)
{
    constexpr size_t kHeader = 27;
    if (bytes.size() < kHeader)
        return {};
    const auto version = uint32_t(ReadLittle(bytes, 23, 4));
    const size_t word = version >= 7500 ? 8 : 4;
    const size_t sentinel = word * 3 + 1;
    FbxGraph graph;
    // The end of each open record, the outermost first; the top level ends with the file.
    std::vector<uint64_t> ends;
    std::vector<std::string_view> names;
    uint64_t at = kHeader;
    for (;;) {
        const uint64_t limit = ends.empty() ? bytes.size() : ends.back();
        // A record's nested list ends with the sentinel just before the record's own end.
        if (!ends.empty() && at + sentinel >= limit) {
            at = limit;
            ends.pop_back();
            names.pop_back();
            continue;
        }
        if (at + sentinel > limit)
            return CheckFbxGraph(graph);
        const uint64_t end = ReadLittle(bytes, size_t(at), word);
        if (end == 0)
            return ends.empty() ? CheckFbxGraph(graph) : String();
        const uint64_t propertyCount = ReadLittle(bytes, size_t(at + word), word);
        const uint64_t propertyBytes = ReadLittle(bytes, size_t(at + 2 * word), word);
        const uint8_t nameLength = uint8_t(bytes[size_t(at + 3 * word)]);
        const uint64_t nameAt = at + 3 * word + 1;
        // Anything out of place is the reader's error, which stops it before it goes deeper.
        if (end > limit || end <= at || nameAt + nameLength > end || propertyBytes > end - nameAt - nameLength)
            return {};
        const std::string_view name = bytes.substr(size_t(nameAt), nameLength);
        const std::string_view properties = bytes.substr(size_t(nameAt + nameLength), size_t(propertyBytes));
        const std::string_view parent = names.empty() ? std::string_view() : names.back();
        if (names.size() == 1 && parent == "Objects" && name == "Model" && propertyCount >= 1 && properties.size() >= 9
            && properties[0] == 'L')
            graph.models.push_back(int64_t(ReadLittle(properties, 1, 8)));
        if (names.size() == 1 && parent == "Connections" && name == "C" && propertyCount == 3 && properties.size() >= 5
            && properties[0] == 'S') {
            const uint64_t length = ReadLittle(properties, 1, 4);
            const uint64_t ids = 5 + length;
            if (length <= properties.size() && ids + 18 <= properties.size() && properties[size_t(ids)] == 'L'
                && properties[size_t(ids) + 9] == 'L')
                graph.links.push_back({ int64_t(ReadLittle(properties, size_t(ids) + 1, 8)),
                    int64_t(ReadLittle(properties, size_t(ids) + 10, 8)) });
        }
        const uint64_t nested = nameAt + nameLength + propertyBytes;
        if (nested < end) {
            ends.push_back(end);
            names.push_back(name);
            at = nested;
        } else {
            at = end;
        }
    }
}

// ---- AC3D ----

// Refuses faster: the reader makes room for the kids, vertices, references and surfaces it is told of before it reads
// one, up to the memory limit. Lines end at line feeds and carriage returns, the text at its first NUL; the scan
// skips the lines the reader takes as data, as the reader does.
String CheckAc3dText(std::string_view text)
{
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    std::vector<std::string_view> lines;
    std::vector<bool> indented;
    for (size_t at = 0; at < text.size();) {
        size_t end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        std::string_view line = text.substr(at, end - at);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        lines.push_back(line);
        indented.push_back(line.data() != text.data() + at);
        at = end;
        while (at < text.size() && (text[at] == '\n' || text[at] == '\r'))
            ++at;
    }
    // Whether the line is the statement, and its number when asked for: digits as the reader reads them.
    auto statement = [](std::string_view line, std::string_view word, uint64_t* number = nullptr) {
        if (line.substr(0, word.size()) != word || (line.size() > word.size() && !IsSpace(line[word.size()])))
            return false;
        if (number) {
            line.remove_prefix(std::min(word.size(), line.size()));
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
            *number = 0;
            for (char c : line) {
                if (c < '0' || c > '9')
                    break;
                *number = std::min<uint64_t>(*number * 10 + uint64_t(c - '0'), 0xFFFFFFFFu);
            }
        }
        return true;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        uint64_t count = 0;
        if (statement(line, "kids", &count)) {
            if (count > lines.size())
                return "an AC3D object has more kids than the file has lines";
        } else if (statement(line, "numvert", &count)) {
            if (count > lines.size())
                return "an AC3D object has more vertices or references than the file has lines";
            // The reader ends the list early at a line that does not begin as a number and reads that line again,
            // unless it is indented: then it steps back into the indent and skips the line.
            for (uint64_t v = 0; v < count && i + 1 < lines.size(); ++v) {
                const std::string_view next = lines[i + 1];
                const bool numeric
                    = !next.empty() && ((next[0] >= '0' && next[0] <= '9') || next[0] == '-' || next[0] == '+');
                if (!numeric) {
                    if (indented[i + 1])
                        ++i;
                    break;
                }
                ++i;
            }
        } else if (statement(line, "refs", &count)) {
            // The reader makes room for them all first; each takes a line, a number whatever it begins with.
            if (count > lines.size())
                return "an AC3D object has more vertices or references than the file has lines";
            i += size_t(count);
        } else if (statement(line, "numsurf", &count)) {
            if (count > lines.size())
                return "an AC3D object has more surfaces than the file has lines";
        } else if (statement(line, "data", &count)) {
            // The data is the next line's first bytes, which may run over further lines.
            if (i + 1 >= lines.size())
                break;
            const size_t from = size_t(lines[i + 1].data() - text.data());
            const size_t until = size_t(std::min<uint64_t>(from + count, text.size()));
            ++i;
            while (i + 1 < lines.size() && size_t(lines[i + 1].data() - text.data()) < until)
                ++i;
        }
    }
    return {};
}

// ---- X ----

// The text form's tokens as the reader cuts them: ',' ';' '{' '}' stand alone, comments run from "//" or '#' at a
// token's start to the line's end. Frames nest by recursion; a frame's name is the token after its keyword.
// The text reader's blanks: a NUL is a character of a word to it.
bool XSpace(char c)
{
    return c != '\0' && IsSpace(c);
}

class XTextTokens {
public:
    explicit XTextTokens(std::string_view text)
        : m_text(text)
    {
    }
    bool Next(std::string_view& token)
    {
        for (;;) {
            while (m_at < m_text.size() && XSpace(m_text[m_at]))
                ++m_at;
            if (m_at >= m_text.size())
                return false;
            if (m_text[m_at] == '#' || m_text.substr(m_at, 2) == "//") {
                while (m_at < m_text.size() && m_text[m_at] != '\n')
                    ++m_at;
                continue;
            }
            break;
        }
        const size_t start = m_at;
        const char c = m_text[m_at];
        if (c == ',' || c == ';' || c == '{' || c == '}') {
            token = m_text.substr(m_at++, 1);
            return true;
        }
        while (m_at < m_text.size() && !XSpace(m_text[m_at]) && m_text[m_at] != ',' && m_text[m_at] != ';'
            && m_text[m_at] != '{' && m_text[m_at] != '}')
            ++m_at;
        token = m_text.substr(start, m_at - start);
        return true;
    }

    // The reader's numbers, each followed by its separator: an integer is its leading digits after an optional
    // minus, as an unsigned 32-bit number. False where the reader would stop with an error or at a brace.
    bool Int(uint32_t& value)
    {
        std::string_view token;
        if (!NextValue(token))
            return false;
        const bool negative = token.front() == '-';
        token.remove_prefix(negative ? 1 : 0);
        if (token.empty() || token.front() < '0' || token.front() > '9')
            return false;
        value = 0;
        for (size_t i = 0; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
            value = value * 10 + uint32_t(token[i] - '0');
        if (negative)
            value = 0u - value;
        return true;
    }
    bool SkipValues(uint64_t count)
    {
        std::string_view token;
        for (uint64_t i = 0; i < count; ++i) {
            if (!NextValue(token))
                return false;
        }
        return true;
    }
    bool SkipName() { return SkipValues(1); }
    size_t Left() const { return m_text.size() - m_at; }
    // Each number takes a character and its separator.
    static constexpr size_t kIntBytes = 2;
    static constexpr size_t kVectorBytes = 6;

private:
    bool NextValue(std::string_view& token)
    {
        for (;;) {
            const size_t at = m_at;
            if (!Next(token))
                return false;
            if (token == "{" || token == "}") {
                m_at = at;
                return false;
            }
            if (token != "," && token != ";")
                return true;
        }
    }

    std::string_view m_text;
    size_t m_at = 0;
};

// The binary form's tokens as the reader gives them: names and strings as their text, the marks as their
// characters, numbers and lists as placeholders.
class XBinaryTokens {
public:
    XBinaryTokens(std::string_view bytes, size_t floatSize)
        : m_bytes(bytes)
        , m_floatSize(floatSize)
    {
    }
    bool Next(std::string_view& token)
    {
        static const char* const kMarks = "{}()[]<>.,;";
        if (m_bytes.size() - m_at < 2)
            return false;
        const auto code = uint32_t(ReadLittle(m_bytes, m_at, 2));
        m_at += 2;
        const size_t left = m_bytes.size() - m_at;
        switch (code) {
        case 1:
        case 2: {
            if (left < 4)
                return false;
            const uint64_t length = ReadLittle(m_bytes, m_at, 4);
            // The reader reads on out of step after a text longer than the rest.
            if (length > left - 4) {
                m_longText = true;
                return false;
            }
            token = m_bytes.substr(m_at + 4, size_t(length));
            m_at += 4 + size_t(length) + (code == 2 ? 2 : 0);
            m_at = std::min(m_at, m_bytes.size());
            return true;
        }
        case 3:
            return Skip(4);
        case 5:
            return Skip(16);
        case 6:
        case 7: {
            if (left < 4)
                return false;
            const uint64_t count = ReadLittle(m_bytes, m_at, 4);
            return Skip(4) && Skip(count * (code == 6 ? 4 : m_floatSize));
        }
        default:
            if (code >= 0x0A && code <= 0x14) {
                token = std::string_view(kMarks + (code - 0x0A), 1);
                return true;
            }
            token = "<keyword>";
            return true;
        }
    }

    // Whether a number or a list ran past the end, which the reader skips without looking and then reads beyond.
    bool Overrun() const { return m_overrun; }
    // Whether a name or a string is longer than the rest of the file.
    bool LongText() const { return m_longText; }

    // The reader's numbers: a list's values one by one, a lone number after its own code, zero at the end.
    bool Int(uint32_t& value)
    {
        value = uint32_t(Number(6, 4));
        return true;
    }
    bool SkipValues(uint64_t count)
    {
        for (uint64_t i = 0; i < count && m_at < m_bytes.size(); ++i)
            Number(7, m_floatSize);
        return true;
    }
    bool SkipInts(uint64_t count)
    {
        for (uint64_t i = 0; i < count && m_at < m_bytes.size(); ++i)
            Number(6, 4);
        return true;
    }
    bool SkipName()
    {
        std::string_view token;
        return Next(token);
    }
    size_t Left() const { return m_bytes.size() - m_at; }
    static constexpr size_t kIntBytes = 4;
    size_t VectorBytes() const { return 3 * m_floatSize; }

private:
    uint64_t Number(uint32_t listCode, size_t width)
    {
        if (m_numbers == 0 && m_bytes.size() - m_at >= 2) {
            const auto code = uint32_t(ReadLittle(m_bytes, m_at, 2));
            m_at += 2;
            if (code == listCode && m_bytes.size() - m_at >= 4) {
                m_numbers = uint32_t(ReadLittle(m_bytes, m_at, 4));
                m_at += 4;
            } else {
                m_numbers = 1;
            }
        }
        --m_numbers;
        if (m_bytes.size() - m_at < width) {
            m_at = m_bytes.size();
            return 0;
        }
        const uint64_t value = ReadLittle(m_bytes, m_at, width);
        m_at += width;
        return value;
    }

    bool m_longText = false;
    uint32_t m_numbers = 0;
    bool Skip(uint64_t count)
    {
        if (count > m_bytes.size() - m_at) {
            m_overrun = true;
            return false;
        }
        m_at += size_t(count);
        return true;
    }

    bool m_overrun = false;

    std::string_view m_bytes;
    size_t m_floatSize;
    size_t m_at = 0;
};

bool IsXMark(std::string_view token)
{
    return token.size() == 1 && std::strchr("{}()[]<>.,;", token[0]) != nullptr;
}

// A mesh and its normals make room for their vectors and then their faces as their counts say, before reading one;
// skin weights make room for their weights. A count larger than the rest of the file can hold is refused.
template <class Tokens> String CheckXCounts(Tokens& tokens, bool weights)
{
    const String fault = "an X mesh has more elements than the file has room for";
    size_t vectorBytes = 0;
    if constexpr (std::is_same_v<Tokens, XBinaryTokens>)
        vectorBytes = tokens.VectorBytes();
    else
        vectorBytes = Tokens::kVectorBytes;
    uint32_t count = 0;
    if (weights && !tokens.SkipName())
        return {};
    if (!tokens.Int(count))
        return {};
    if (uint64_t(count) * (weights ? Tokens::kIntBytes : vectorBytes) > tokens.Left())
        return fault;
    if (weights) {
        // The reader goes on to each weight's vertex, each weight and the offset matrix.
        bool read = false;
        if constexpr (std::is_same_v<Tokens, XBinaryTokens>)
            read = tokens.SkipInts(count);
        else
            read = tokens.SkipValues(count);
        if (read)
            tokens.SkipValues(uint64_t(count) + 16);
        return {};
    }
    if (!tokens.SkipValues(uint64_t(count) * 3))
        return {};
    uint32_t faces = 0;
    if (!tokens.Int(faces))
        return {};
    if (uint64_t(faces) * Tokens::kIntBytes > tokens.Left())
        return fault;
    for (uint32_t face = 0; face < faces; ++face) {
        uint32_t corners = 0;
        if (!tokens.Int(corners))
            return {};
        if (uint64_t(corners) * Tokens::kIntBytes > tokens.Left())
            return fault;
        bool read = false;
        if constexpr (std::is_same_v<Tokens, XBinaryTokens>)
            read = tokens.SkipInts(corners);
        else
            read = tokens.SkipValues(corners);
        if (!read)
            return {};
    }
    return {};
}

constexpr size_t kXNameLimit = 1024;

// The objects the reader knows, whose keyword it follows by a name; it skips any other to its opening brace.
bool IsXNamedObject(std::string_view keyword)
{
    static const std::string_view kNamed[] = { "template", "Frame", "FrameTransformMatrix", "Mesh", "MeshNormals",
        "MeshTextureCoords", "MeshVertexColors", "MeshMaterialList", "Material", "SkinWeights", "XSkinMeshHeader",
        "AnimationSet", "Animation", "AnimationKey", "AnimTicksPerSecond", "TextureFilename", "TextureFileName" };
    return std::find(std::begin(kNamed), std::end(kNamed), keyword) != std::end(kNamed);
}

// The objects the reader reads, from either token stream, followed through their braces to each mesh's counts (refuse
// faster: the reader makes room for them first), each frame's name (prevents silently wrong data: the library copies
// it into a name of fixed size) and, in binary files, each value within the file (prevents silently wrong data: the
// reader skips a value without a look and reads on beyond the end). A data object's name is the token between its
// keyword and its opening brace, whatever it is: a closing brace there is a name of a known object, not the end of
// one.
template <class Tokens> String CheckXTokens(Tokens& tokens)
{
    int32_t depth = 0;
    std::string_view before;
    std::string_view previous;
    // Between the file's objects and between a frame's, any word starts one, which reads on to its opening brace: a
    // known object's after its name, an unknown one's past any words and closing braces.
    bool seeking = false;
    // Per open object, whether it is a frame; a closing brace that ended one (rather than being skipped while an
    // object sought its brace).
    std::vector<uint8_t> frames;
    bool closed = false;
    for (;;) {
        std::string_view token;
        if (!tokens.Next(token)) {
            if constexpr (std::is_same_v<Tokens, XBinaryTokens>) {
                if (tokens.Overrun())
                    return "a binary X file's value runs past its end";
                if (tokens.LongText())
                    return "a binary X file's name runs past its end";
            }
            return {};
        }
        if (token.empty())
            token = "<value>";
        if ((depth == 0 || (!frames.empty() && frames.back())) && token != "{" && token != "}")
            seeking = true;
        if (token == "{") {
            const bool sought = seeking;
            seeking = false;
            // A known object named by a closing brace that closed the object around it.
            if (previous == "}" && IsXNamedObject(before) && closed) {
                ++depth;
                frames.push_back(0);
            }
            ++depth;
            // The object's keyword, alone or before its name.
            const bool named = !IsXMark(previous) && !before.empty() && !IsXMark(before);
            const std::string_view keyword = sought && previous == "}" && !before.empty() && !IsXMark(before) ? before
                : named                                                                                       ? before
                        : previous;
            frames.push_back(keyword == "Frame" ? 1 : 0);
            // The library copies a frame's name into a name of fixed size.
            if (named && previous.size() >= kXNameLimit)
                return "an X object's name is longer than " + std::to_string(kXNameLimit - 1) + " bytes";
            if (keyword == "Mesh" || keyword == "MeshNormals" || keyword == "SkinWeights") {
                String fault = CheckXCounts(tokens, keyword == "SkinWeights");
                if (!fault.empty())
                    return fault;
            }
            closed = false;
        } else if (token == "}") {
            closed = !seeking && depth > 0;
            if (closed) {
                --depth;
                frames.pop_back();
            }
        } else {
            closed = false;
        }
        before = previous;
        previous = token;
    }
}

// A compressed file as the reader unpacks it: blocks of raw deflate data, each after its length and a "CK" mark,
// into a buffer of a fixed size per block.
bool InflateX(std::string_view bytes, String& unpacked)
{
    constexpr uint64_t kBlock = 32786;
    constexpr uint64_t kUnpackedLimit = uint64_t(1) << 30;
    size_t at = 16 + 6;
    uint64_t blocks = 0;
    for (size_t scan = at; scan + 3 < bytes.size();) {
        const uint64_t length = ReadLittle(bytes, scan, 2);
        if (length >= kBlock || ReadLittle(bytes, scan + 2, 2) != 0x4B43)
            return false;
        scan += 4 + size_t(length);
        ++blocks;
    }
    if (blocks * kBlock > kUnpackedLimit)
        return false;
    unpacked.assign(size_t(blocks * kBlock), '\0');
    z_stream stream {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    size_t written = 0;
    while (at + 3 < bytes.size()) {
        const size_t length = size_t(ReadLittle(bytes, at, 2));
        at += 4;
        const size_t available = std::min(length, bytes.size() - std::min(at, bytes.size()));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + at));
        stream.avail_in = uInt(available);
        const auto room = uInt(std::min<uint64_t>(kBlock, unpacked.size() - written));
        stream.next_out = reinterpret_cast<Bytef*>(unpacked.data() + written);
        stream.avail_out = room;
        const int result = inflate(&stream, Z_SYNC_FLUSH);
        written += size_t(room - stream.avail_out);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            break;
        at += length;
    }
    inflateEnd(&stream);
    unpacked.resize(written);
    return true;
}

// ---- BVH ----

// The hierarchy as the reader reads it: every node a name and an opening brace, then offsets, channels, joints and end
// sites up to its closing brace; tokens are cut at white space. Refuses faster: the reader makes room for every
// frame's values, and turns a channel count into an integer in a way no scan can follow, before it reads them, up to
// the memory limit. What the scan cannot follow is the reader's own error to give.
String CheckBvhText(std::string_view text)
{
    size_t at = 0;
    // White space as the C library knows it; a brace that begins a token is a token of its own.
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    auto next = [&](std::string_view& token) {
        while (at < text.size() && space(text[at]))
            ++at;
        const size_t start = at;
        while (at < text.size() && !space(text[at])) {
            ++at;
            if (at == start + 1 && (text[start] == '{' || text[start] == '}'))
                break;
        }
        token = text.substr(start, at - start);
        return !token.empty();
    };
    std::string_view token;
    // Before the hierarchy and past it, the reader takes nothing that nests.
    if (!next(token) || token != "HIERARCHY" || !next(token) || token != "ROOT")
        return {};
    // Inside the hierarchy the reader gives up on any token it cannot read, with its own error.
    const String malformed;
    // An offset is a number as the reader's own conversion starts one.
    auto number = [](std::string_view token) {
        if (!token.empty() && (token[0] == '-' || token[0] == '+'))
            token.remove_prefix(1);
        auto digit = [&](size_t i) { return i < token.size() && token[i] >= '0' && token[i] <= '9'; };
        auto named = [&](std::string_view word) {
            return token.size() >= word.size()
                && std::equal(word.begin(), word.end(), token.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
        };
        return digit(0) || (!token.empty() && token[0] == '.' && digit(1)) || named("nan") || named("inf");
    };
    auto offset = [&]() {
        for (int i = 0; i < 3; ++i)
            if (!next(token) || !number(token))
                return false;
        return true;
    };
    int32_t depth = 0;
    bool node = true;
    uint64_t channels = 0;
    for (;;) {
        if (node) {
            std::string_view name;
            std::string_view brace;
            if (!next(name) || name == "{" || !next(brace) || brace != "{")
                return malformed;
            ++depth;
            node = false;
        }
        if (!next(token))
            return malformed;
        if (token == "OFFSET") {
            if (!offset())
                return malformed;
        } else if (token == "CHANNELS") {
            if (!next(token))
                return malformed;
            // A node has six channels at most; a count that is no small whole number the reader turns into an
            // integer in a way no scan can follow.
            const double count = std::strtod(String(token).c_str(), nullptr);
            if (!(count >= 0 && count <= 64) || count != std::floor(count))
                return "a BVH channel count is out of range";
            channels += uint64_t(count);
            static const std::string_view kChannels[]
                = { "Xposition", "Yposition", "Zposition", "Xrotation", "Yrotation", "Zrotation" };
            for (double i = 0; i < count; ++i)
                if (!next(token) || std::find(std::begin(kChannels), std::end(kChannels), token) == std::end(kChannels))
                    return malformed;
        } else if (token == "JOINT") {
            node = true;
        } else if (token == "End") {
            // An end site holds offsets only.
            if (!next(token) || token != "Site" || !next(token) || token != "{")
                return malformed;
            while (next(token) && token != "}") {
                if (token != "OFFSET" || !offset())
                    return malformed;
            }
        } else if (token == "}") {
            if (--depth == 0)
                break;
        } else {
            return malformed;
        }
    }
    // The reader makes room for every frame's values before it reads them: no more than the file can hold.
    if (!next(token) || token != "MOTION" || !next(token) || token != "Frames:" || !next(token))
        return {};
    const double frames = std::strtod(String(token).c_str(), nullptr);
    if (!(frames * double(std::max<uint64_t>(channels, 1)) <= double(text.size())))
        return "a BVH motion has more values than the file holds";
    return {};
}

// ---- OpenGEX ----

// Prevents silently wrong data: the reader's parser reads on past the end of a file whose structures, strings or
// comments are left open. Structures nest in braces; strings and comments hold none.
String CheckOpenGexText(std::string_view text)
{
    const String open = "an OpenGEX file ends inside a structure, string or comment";
    int32_t depth = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
            for (++at; at < text.size() && text[at] != c; ++at)
                if (text[at] == '\\')
                    ++at;
            if (at >= text.size())
                return open;
        } else if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
            while (at < text.size() && text[at] != '\n')
                ++at;
        } else if (c == '/' && at + 1 < text.size() && text[at + 1] == '*') {
            const size_t end = text.find("*/", at + 2);
            if (end == std::string_view::npos)
                return open;
            at = end + 1;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            depth = std::max(depth - 1, 0);
        }
    }
    return depth == 0 ? String() : open;
}

// ---- SMD ----

// The "nodes" section: a bone a line, its number, its quoted name and its parent's number (-1 for none). Refuses
// faster: the reader looks for the section's end for ever, and makes room for bones up to the largest number it meets;
// prevents silently wrong data: it writes a bone whose line it cannot read at a number it cannot bound.
String CheckSmdText(std::string_view text)
{
    // The reader's text ends at its first NUL.
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    bool inNodes = false;
    bool ended = false;
    for (size_t at = 0; at < text.size() && !ended;) {
        size_t end = text.find('\n', at);
        end = end == std::string_view::npos ? text.size() : end;
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && IsSpace(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && IsSpace(line.back()))
            line.remove_suffix(1);
        if (!inNodes) {
            inNodes = line.substr(0, 5) == "nodes" && (line.size() == 5 || IsSpace(line[5]));
            continue;
        }
        // The word alone: "endloop" ends nothing.
        if (line.substr(0, 3) == "end" && (line.size() == 3 || IsSpace(line[3]))) {
            ended = true;
            continue;
        }
        // Every line is a bone; the reader reads any other line as one too, with numbers it cannot bound.
        if (line.empty())
            continue;
        const String malformed = "an SMD bone line is not a number, a quoted name and a number";
        const size_t open = line.find('"');
        const size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
        if (close == std::string_view::npos)
            return malformed;
        int64_t number = 0;
        int64_t parent = 0;
        std::string_view first = line.substr(0, open);
        std::string_view last = line.substr(close + 1);
        while (!first.empty() && IsSpace(first.back()))
            first.remove_suffix(1);
        while (!last.empty() && IsSpace(last.front()))
            last.remove_prefix(1);
        if (!ParseInt64(first, number) || !ParseInt64(last.substr(0, last.find_first_of(" \t")), parent))
            return malformed;
        // The reader makes room for bones up to the largest number it meets, and takes parents from that room.
        const auto lines = int64_t(text.size());
        if (number < 0 || number > lines || parent < -1 || parent > lines)
            return "an SMD bone number is out of range";
    }
    // The reader looks for the section's end for ever.
    if (inNodes && !ended)
        return "an SMD nodes section has no end";
    return {};
}

// ---- ASE ----

constexpr uint64_t kAseLookupLimit = uint64_t(1) << 26;
const std::string kAseLookups
    = "an ASE node tree takes the reader more than " + std::to_string(kAseLookupLimit) + " object look-ups";

const std::string kAseFaces = "an ASE face list holds a face its mesh does not have";

// The reader looks for its next statement at every '*', inside words and strings too, and a later name or parent of
// an object replaces an earlier one where it reads them, which a scan cannot always tell apart: each object is taken
// to bear every name and every parent it mentions, which can only add to the tree.
struct AseObject {
    std::vector<std::string> names;
    std::vector<std::string> parents;
};

// One pass over an ASE text as its reader goes through it, statement by statement: the objects with their names and
// parents, and each mesh with its counts, its lists and its faces. Prevents silently wrong data: the reader makes a
// mesh's vertices and faces at the counts it is told, leaves a face its face list does not give unset, reads the
// vertices each face indexes without a look at their count, and joins an object or a mesh without its own block to
// the one around it.
class AseScan {
public:
    explicit AseScan(std::string_view text)
        : m_text(text)
    {
    }

    // The first fault of the pass, or empty.
    String Run()
    {
        for (size_t at = m_text.find('*'); at != std::string_view::npos; at = m_text.find('*', at + 1)) {
            Advance(at);
            String fault = ObjectStatement(at);
            if (fault.empty())
                fault = MeshStatement(at);
            if (!fault.empty())
                return fault;
        }
        if ((m_faceList != kNone && Unlisted()) || (m_mesh != kNone && !MeshEnds()))
            return kAseFaces;
        return {};
    }

    std::vector<AseObject>& Objects() { return m_objects; }

private:
    static constexpr size_t kNone = ~size_t(0);
    enum List { Vertices, Texture, Colour };

    // Braces counted outside strings, as the reader skips a block, up to the statement at a place.
    void Advance(size_t at)
    {
        for (; m_scanned < at; ++m_scanned) {
            const char c = m_text[m_scanned];
            if (c == '"')
                m_inString = !m_inString;
            else if (!m_inString && c == '{')
                ++m_depth;
            else if (!m_inString && c == '}' && m_depth > 0)
                --m_depth;
        }
    }

    // ---- Words ----

    bool Keyword(size_t at, std::string_view word) const
    {
        const size_t after = at + word.size();
        return m_text.substr(at, word.size()) == word
            && (after >= m_text.size() || IsSpace(m_text[after]) || m_text[after] == '"');
    }
    // The word, then neither a letter nor an underscore, which would make another word.
    bool Statement(size_t at, std::string_view word) const
    {
        const size_t after = at + word.size();
        return m_text.substr(at, word.size()) == word
            && (after >= m_text.size()
                || !(std::isalpha(static_cast<unsigned char>(m_text[after])) || m_text[after] == '_'));
    }
    bool Block(size_t at, std::string_view word) const
    {
        return Keyword(at, word)
            || (m_text.substr(at, word.size()) == word && m_text.substr(at + word.size(), 1) == "{");
    }
    // Whether the statement at a place opens its block: without its brace the reader reads on into the next block,
    // joining what follows to this one.
    bool Braced(size_t at) const
    {
        size_t brace = at + 1;
        while (brace < m_text.size() && !IsSpace(m_text[brace]) && m_text[brace] != '"' && m_text[brace] != '{')
            ++brace;
        while (brace < m_text.size() && IsSpace(m_text[brace]))
            ++brace;
        return brace < m_text.size() && m_text[brace] == '{';
    }
    size_t SkipBlanks(size_t at) const
    {
        while (at < m_text.size() && (m_text[at] == ' ' || m_text[at] == '\t'))
            ++at;
        return at;
    }
    std::string Quoted(size_t at) const
    {
        at = SkipBlanks(at);
        if (at >= m_text.size() || m_text[at] != '"')
            return std::string();
        const size_t end = std::min(m_text.find('"', at + 1), m_text.size());
        return std::string(m_text.substr(at + 1, end - at - 1));
    }
    // The digits after the blanks at a place, at most 2^40, and where they end.
    std::optional<uint64_t> Number(size_t at, size_t* end = nullptr) const
    {
        at = SkipBlanks(at);
        uint64_t value = 0;
        size_t digits = 0;
        for (; at < m_text.size() && m_text[at] >= '0' && m_text[at] <= '9'; ++at, ++digits)
            value = std::min<uint64_t>(value * 10 + uint64_t(m_text[at] - '0'), uint64_t(1) << 40);
        if (end)
            *end = at;
        return digits ? std::optional<uint64_t>(value) : std::nullopt;
    }

    // ---- Objects ----

    String ObjectStatement(size_t at)
    {
        if (Keyword(at, "*GEOMOBJECT") || Keyword(at, "*HELPEROBJECT") || Keyword(at, "*LIGHTOBJECT")
            || Keyword(at, "*CAMERAOBJECT") || Keyword(at, "*SHAPEOBJECT")) {
            // The reader takes an object's statement inside another object's block for a part of that object.
            if (m_depth > 0 || m_inString)
                return "an ASE object begins inside another block";
            if (!Braced(at))
                return "an ASE object has no block";
            m_objects.emplace_back();
        } else if (!m_objects.empty() && Keyword(at, "*NODE_NAME")) {
            m_objects.back().names.push_back(Quoted(at + 10));
        } else if (!m_objects.empty() && Keyword(at, "*NODE_PARENT")) {
            m_objects.back().parents.push_back(Quoted(at + 12));
        }
        return {};
    }

    // ---- Meshes ----

    // The counts of a mesh's vertices and faces, then of its texture and colour vertices and faces.
    std::pair<std::string_view, uint64_t*> Counts(size_t index)
    {
        const std::pair<std::string_view, uint64_t*> counts[]
            = { { "*MESH_NUMVERTEX", &m_vertices }, { "*MESH_NUMFACES", &m_faces },
                  { "*MESH_NUMTVERTEX", &m_textureVertices }, { "*MESH_NUMTVFACES", &m_textureFaces },
                  { "*MESH_NUMCVERTEX", &m_colourVertices }, { "*MESH_NUMCVFACES", &m_colourFaces } };
        return counts[index];
    }
    static constexpr size_t kCounts = 6;

    bool Unlisted() const { return std::find(m_listed.begin(), m_listed.end(), 0) != m_listed.end(); }

    // A mesh ends whole when every list its faces index was given, and every face has its texture and colour face
    // where the mesh has texture or colour vertices: the reader reads one for every face.
    bool MeshEnds() const
    {
        for (int list = Vertices; list <= Colour; ++list)
            if (m_facesGiven[list] && !m_vertexLists[list])
                return false;
        for (const auto& [count, given] :
            { std::pair { m_textureVertices, &m_textured }, { m_colourVertices, &m_coloured } })
            if (count > 0 && m_faces > 0
                && (given->size() < m_faces || std::find(given->begin(), given->end(), 0) != given->end()))
                return false;
        return true;
    }

    String MeshStatement(size_t at)
    {
        // A face list or a mesh ends with its block.
        if (m_faceList != kNone && m_depth <= m_faceList) {
            if (Unlisted())
                return kAseFaces;
            m_faceList = kNone;
        }
        if (m_mesh != kNone && m_depth <= m_mesh) {
            if (!MeshEnds())
                return kAseFaces;
            m_mesh = kNone;
        }
        const bool inList = m_faceList != kNone;
        const bool vertexList
            = Block(at, "*MESH_VERTEX_LIST") || Block(at, "*MESH_TVERTLIST") || Block(at, "*MESH_CVERTLIST");
        const bool faceList
            = Block(at, "*MESH_FACE_LIST") || Block(at, "*MESH_TFACELIST") || Block(at, "*MESH_CFACELIST");
        if (!inList && (Block(at, "*MESH") || vertexList || faceList) && !Braced(at))
            return "an ASE mesh statement has no block";
        if (!inList && Block(at, "*MESH"))
            return BeginMesh();
        if (!inList && vertexList) {
            m_vertexLists[m_text[at + 6] == 'V' ? Vertices : m_text[at + 6] == 'T' ? Texture : Colour] = true;
            return {};
        }
        for (size_t i = 0; !inList && i < kCounts; ++i)
            if (Keyword(at, Counts(i).first))
                return Count(at, i);
        if (!inList && faceList)
            return BeginFaceList(at);
        if ((inList && m_faceWord != "*MESH_FACE") || Statement(at, "*MESH_TFACE") || Statement(at, "*MESH_CFACE"))
            return TextureOrColourFace(at);
        if ((inList && !Keyword(at, "*MESH_SMOOTHING") && !Keyword(at, "*MESH_MTLID")) || Statement(at, "*MESH_FACE"))
            return Face(at);
        return {};
    }

    String BeginMesh()
    {
        // The reader reads one mesh's statements into the mesh around it.
        if (m_mesh != kNone)
            return "an ASE mesh begins inside another mesh";
        for (size_t i = 0; i < kCounts; ++i)
            *Counts(i).second = 0;
        m_mesh = m_depth;
        m_textured.clear();
        m_coloured.clear();
        std::fill(std::begin(m_vertexLists), std::end(m_vertexLists), false);
        std::fill(std::begin(m_facesGiven), std::end(m_facesGiven), false);
        return {};
    }

    String Count(size_t at, size_t index)
    {
        *Counts(index).second = Number(at + Counts(index).first.size()).value_or(0);
        // The reader makes what it is told of at once; each takes a statement of ten bytes at least.
        for (size_t i = 0; i < kCounts; ++i)
            if (*Counts(i).second > m_text.size() / 10)
                return "an ASE mesh counts more vertices or faces than its file could list";
        return {};
    }

    String BeginFaceList(size_t at)
    {
        m_faceList = m_depth;
        if (m_text[at + 6] == 'F') {
            // Each face takes a statement of ten bytes at least.
            if (m_faces > m_text.size() / 10)
                return kAseFaces;
            m_listed.assign(size_t(m_faces), 0);
            m_faceWord = "*MESH_FACE";
        } else {
            m_listed.clear();
            m_faceWord = m_text[at + 6] == 'T' ? "*MESH_TFACE" : "*MESH_CFACE";
        }
        return {};
    }

    // A texture or colour face: its number below its count, then three indices below their vertices' count. The
    // reader reads one wherever it finds it.
    String TextureOrColourFace(size_t at)
    {
        const std::string_view word = m_faceList != kNone ? m_faceWord
            : m_text[at + 6] == 'T'                       ? "*MESH_TFACE"
                                                          : "*MESH_CFACE";
        const bool texture = word == "*MESH_TFACE";
        size_t next = at + word.size();
        auto take = [&](uint64_t below) {
            const std::optional<uint64_t> value = Number(next, &next);
            return value && *value < below;
        };
        if (!Keyword(at, word) || !take(texture ? m_textureFaces : m_colourFaces))
            return kAseFaces;
        const uint64_t face = Number(at + word.size()).value_or(0);
        for (int corner = 0; corner < 3; ++corner)
            if (!take(texture ? m_textureVertices : m_colourVertices))
                return kAseFaces;
        m_facesGiven[texture ? Texture : Colour] = true;
        std::vector<uint8_t>& given = texture ? m_textured : m_coloured;
        if (face < m_faces && m_faces <= m_text.size() / 10) {
            given.resize(size_t(m_faces), 0);
            given[size_t(face)] = 1;
        }
        return {};
    }

    // A face: "*MESH_FACE", its number below the face count and a colon, then "A:", "B:" and "C:" each before the
    // index of a vertex below the vertex count. The reader writes a face at the number it reads in any other
    // statement of a face list.
    String Face(size_t at)
    {
        size_t next = at + 10;
        auto take = [&](uint64_t below) {
            const std::optional<uint64_t> value = Number(next, &next);
            return value && *value < below;
        };
        auto colon = [&](char corner) {
            next = SkipBlanks(next);
            if (corner && (next >= m_text.size() || m_text[next++] != corner))
                return false;
            return next < m_text.size() && m_text[next++] == ':';
        };
        const size_t from = next;
        if (!Keyword(at, "*MESH_FACE") || !take(m_faces) || !colon(0))
            return kAseFaces;
        if (m_faceList != kNone)
            m_listed[size_t(Number(from).value_or(0))] = 1;
        m_facesGiven[Vertices] = true;
        for (char corner : { 'A', 'B', 'C' })
            if (!colon(corner) || !take(m_vertices))
                return kAseFaces;
        return {};
    }

    std::string_view m_text;
    std::vector<AseObject> m_objects;
    size_t m_scanned = 0;
    size_t m_depth = 0;
    bool m_inString = false;
    uint64_t m_vertices = 0;
    uint64_t m_faces = 0;
    uint64_t m_textureVertices = 0;
    uint64_t m_textureFaces = 0;
    uint64_t m_colourVertices = 0;
    uint64_t m_colourFaces = 0;
    // The depth of the face list being read, if one is, its statement, and the faces it gave.
    size_t m_faceList = kNone;
    std::string_view m_faceWord;
    std::vector<uint8_t> m_listed;
    // The depth of the mesh being read, and the faces its texture and colour faces give.
    size_t m_mesh = kNone;
    std::vector<uint8_t> m_textured;
    std::vector<uint8_t> m_coloured;
    // Whether the mesh has its vertex lists, and faces that index them: the reader makes the vertices at their list.
    bool m_vertexLists[3] = {};
    bool m_facesGiven[3] = {};
};

// Objects name their parent by its name; the reader adds under each node, by recursion, every object whose parent has
// that node's name, so names that repeat make nodes repeat as well: refuses faster than the time limit, and names a
// ring better than the stack that runs out.
String CheckAseNodeGraph(std::vector<AseObject>& objects)
{
    // The names as nodes: a name's children are the names of the objects whose parent it is, each once for every
    // object that bears it.
    std::map<std::string, size_t> names;
    for (AseObject& object : objects) {
        if (object.names.empty())
            object.names.emplace_back();
        // A name said twice (the object's and its transform's) is one name.
        for (std::vector<std::string>* list : { &object.names, &object.parents }) {
            std::sort(list->begin(), list->end());
            list->erase(std::unique(list->begin(), list->end()), list->end());
        }
        for (const std::string& name : object.names)
            names.emplace(name, names.size());
    }
    std::vector<size_t> bearers(names.size(), 0);
    for (const AseObject& object : objects)
        for (const std::string& name : object.names)
            ++bearers[names[name]];
    // A child of its own name is a leaf, the one after the names: the reader adds nothing under a node named as its
    // parent.
    const size_t leaf = names.size();
    std::vector<std::vector<size_t>> children(names.size() + 1);
    std::vector<size_t> roots;
    for (const AseObject& object : objects) {
        bool orphan = object.parents.empty();
        for (const std::string& parent : object.parents) {
            const auto found = parent.empty() ? names.end() : names.find(parent);
            // The reader seeks an object's parent among the other objects: one that names itself its parent, and
            // is the only one of that name, is a root of the scene as well.
            orphan = orphan || found == names.end()
                || (bearers[found->second] == 1
                    && std::binary_search(object.names.begin(), object.names.end(), parent));
            if (found == names.end())
                continue;
            for (const std::string& name : object.names)
                children[found->second].push_back(names[name] == found->second ? leaf : names[name]);
        }
        if (orphan)
            for (const std::string& name : object.names)
                roots.push_back(names[name]);
    }
    std::vector<uint64_t> sizes;
    switch (UnfoldNodeGraph(children, roots, sizes)) {
    case NodeGraphFault::Loop:
        return "an ASE node is its own ancestor";
    case NodeGraphFault::TooMany:
        return "an ASE node tree unfolds into more than " + std::to_string(kModelNodeCountLimit) + " nodes";
    default:
        break;
    }
    // The reader looks through every object for the children of each node it adds: its work is the nodes the tree
    // unfolds into times the objects, which repeated names make a million nodes of a few kilobytes.
    uint64_t unfolded = 0;
    const uint64_t lookups = std::max<uint64_t>(objects.size(), 1);
    for (size_t root : roots) {
        unfolded += sizes[root];
        if (unfolded > kAseLookupLimit / lookups)
            return kAseLookups;
    }
    // Each object without a parent found is a root of the scene, so a name's tree repeats once for each of them.
    if (unfolded > uint64_t(kModelNodeCountLimit))
        return "an ASE node tree unfolds into more than " + std::to_string(kModelNodeCountLimit) + " nodes";
    return {};
}

String CheckAseText(std::string_view text)
{
    AseScan scan(text);
    String fault = scan.Run();
    return fault.empty() ? CheckAseNodeGraph(scan.Objects()) : fault;
}

} // namespace ModelImportFormatsDetail

using namespace ModelImportFormatsDetail;

String CheckFbxFile(std::string_view bytes)
{
    if (bytes.substr(0, 18) == "Kaydara FBX Binary")
        return CheckFbxBinary(bytes);
    return CheckFbxText(bytes);
}

String CheckAc3dFile(std::string_view bytes)
{
    return CheckAc3dText(bytes);
}

String CheckXFile(std::string_view bytes)
{
    if (bytes.size() < 16 || bytes.substr(0, 4) != "xof ")
        return {};
    const std::string_view format = bytes.substr(8, 4);
    const size_t floatSize = bytes.substr(12, 4) == "0064" ? 8 : 4;
    String unpacked;
    std::string_view body = bytes.substr(16);
    const bool compressed = format == "tzip" || format == "bzip";
    if (compressed) {
        if (!InflateX(bytes, unpacked))
            return "a compressed X file cannot be unpacked";
        body = unpacked;
    }
    const bool binary = format == "bin " || format == "bzip";
    if (binary) {
        XBinaryTokens tokens(body, floatSize);
        return CheckXTokens(tokens);
    }
    XTextTokens tokens(body);
    return CheckXTokens(tokens);
}

String CheckBvhFile(std::string_view bytes)
{
    return CheckBvhText(bytes);
}

String CheckOpenGexFile(std::string_view bytes)
{
    return CheckOpenGexText(bytes);
}

String CheckSmdFile(std::string_view bytes)
{
    return CheckSmdText(bytes);
}

String CheckAseFile(std::string_view bytes)
{
    return CheckAseText(bytes);
}

} // namespace OpenGL
