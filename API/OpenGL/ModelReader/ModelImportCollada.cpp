// The COLLADA check before Assimp's reader gets a document: the document is scanned once, without recursion and
// without a depth bound (the reader's program answers a document nested past its stack), and each element the reader
// relies on is checked as the reader walks it: arrays and accessors it reads without a look at their bounds (prevents
// silently wrong data), index lists it loops on and primitive counts it aborts on (refuses faster, names the fault
// better), and the node tree it unfolds.
#include "API/OpenGL/ModelReader/ModelImportChecks.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OpenGL {

// Named, not anonymous: the unity build puts this file beside others with helpers of their own.
namespace ModelImportColladaDetail {

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsColladaSpace(char c)
{
    return IsXmlSpace(c) || c == '\f';
}

bool HasContent(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return !IsColladaSpace(c); });
}

uint64_t CountValues(std::string_view text)
{
    uint64_t count = 0;
    for (size_t at = 0; at < text.size();) {
        while (at < text.size() && IsColladaSpace(text[at]))
            ++at;
        if (at == text.size())
            break;
        ++count;
        while (at < text.size() && !IsColladaSpace(text[at]))
            ++at;
    }
    return count;
}

// The index lists the reader parses number by number until their text ends: a token that is no integer stops its
// parse without moving on, so it would read the same place for ever.
bool IsIndexList(std::string_view name)
{
    return name == "p" || name == "vcount" || name == "v" || name == "h";
}

bool HoldsOnlyIntegers(std::string_view text)
{
    bool digitSeen = false;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (IsColladaSpace(c)) {
            digitSeen = false;
        } else if (c >= '0' && c <= '9') {
            digitSeen = true;
        } else if ((c == '-' || c == '+') && !digitSeen && (at == 0 || IsColladaSpace(text[at - 1]))) {
            if (!(at + 1 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '9'))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

bool IsReadDataArray(std::string_view name)
{
    return name == "float_array" || name == "IDREF_array" || name == "Name_array";
}

// Text with the XML entities replaced; an unknown one stays as it is.
std::string Decode(std::string_view raw)
{
    std::string text;
    text.reserve(raw.size());
    for (size_t at = 0; at < raw.size(); ++at) {
        const size_t end = raw[at] == '&' ? raw.find(';', at) : std::string_view::npos;
        if (end == std::string_view::npos || end - at > 12) {
            text += raw[at];
            continue;
        }
        const std::string_view name = raw.substr(at + 1, end - at - 1);
        const std::pair<std::string_view, char> named[]
            = { { "lt", '<' }, { "gt", '>' }, { "amp", '&' }, { "quot", '"' }, { "apos", '\'' } };
        bool replaced = false;
        for (const auto& [entity, c] : named)
            if (name == entity)
                text += c, replaced = true;
        if (!replaced && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            uint32_t code = 0;
            const auto [rest, error]
                = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (error == std::errc() && rest == digits.data() + digits.size() && code > 0 && code < 0x110000) {
                // The checks look at blanks and digits: any other character stands as one that is neither.
                text += code < 0x80 ? char(code) : '?';
                replaced = true;
            }
        }
        if (!replaced) {
            text += raw[at];
            continue;
        }
        at = end;
    }
    return text;
}

struct Attributes {
    std::vector<std::pair<std::string, std::string>> values;

    const std::string* Find(std::string_view name) const
    {
        for (const auto& [key, value] : values)
            if (key == name)
                return &value;
        return nullptr;
    }
};

bool ParseCount(std::string_view token, uint64_t& value)
{
    if (token.empty() || token.size() > 18
        || !std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    std::from_chars(token.data(), token.data() + token.size(), value);
    return true;
}

bool ReadUnsignedAttribute(const Attributes& attributes, const char* name, uint64_t fallback, uint64_t& value)
{
    const std::string* text = attributes.Find(name);
    value = fallback;
    return !text || (ParseCount(*text, value) && value <= 0xFFFFFFFFu);
}

// A node of the document: the reader builds the scene from each visual scene's nodes down, through their nested
// nodes and the nodes they instance, by recursion.
struct ColladaNode {
    std::vector<size_t> nested;
    std::vector<std::string> instanced; // the references, "#" left out
    bool root = false;
};

struct Accessor {
    Attributes attributes;
};

// An open element and what its checks gather until it closes.
struct Open {
    std::string name;
    enum class Kind { Other, Array, Primitives, IndexList } kind = Kind::Other;
    size_t node = SIZE_MAX; // the node it is in, or itself
    uint64_t count = 0;
    uint64_t values = 0;
    bool firstText = false;
    bool polygons = false;
    uint64_t lists = 0;
    std::string id;
};

class ColladaWalk {
public:
    std::map<std::string, uint64_t> arrays;
    std::vector<Attributes> accessors;
    std::vector<ColladaNode> nodes;
    // A reference finds the first node in document order whose id or name it is.
    std::map<std::string, size_t> named;
    String fault;

    void Start(const std::string& name, const Attributes& attributes)
    {
        Open element;
        element.name = name;
        element.node = m_open.empty() ? SIZE_MAX : m_open.back().node;
        if (IsReadDataArray(name)) {
            element.kind = Open::Kind::Array;
            if (!ReadUnsignedAttribute(attributes, "count", 0, element.count)) {
                fault = "a COLLADA data array has a malformed count";
                return;
            }
            if (const std::string* id = attributes.Find("id"))
                element.id = *id;
        } else if (name == "accessor") {
            accessors.push_back(attributes);
        } else if (name == "triangles" || name == "polylist" || name == "polygons") {
            // The reader stops the process when the primitives its index lists give are not the count: a polygon
            // takes a list of its own, triangles and polygon lists all take one.
            element.kind = Open::Kind::Primitives;
            element.polygons = name == "polygons";
            if (!ReadUnsignedAttribute(attributes, "count", 0, element.count)) {
                fault = "a COLLADA primitive list has a malformed count";
                return;
            }
        } else if (IsIndexList(name)) {
            element.kind = Open::Kind::IndexList;
        } else if (name == "node") {
            const size_t index = nodes.size();
            ColladaNode& added = nodes.emplace_back();
            added.root = !m_open.empty() && m_open.back().name == "visual_scene";
            if (element.node != SIZE_MAX)
                nodes[element.node].nested.push_back(index);
            for (const char* key : { "id", "name" })
                if (const std::string* value = attributes.Find(key))
                    named.emplace(*value, index);
            element.node = index;
        } else if (name == "instance_node" && element.node != SIZE_MAX) {
            const std::string* url = attributes.Find("url");
            if (url && !url->empty() && (*url)[0] == '#')
                nodes[element.node].instanced.push_back(url->substr(1));
        }
        if (!m_open.empty() && m_open.back().kind == Open::Kind::Primitives
            && (name == "p" || (m_open.back().polygons && name == "ph")))
            ++m_open.back().lists;
        m_open.push_back(std::move(element));
    }

    // False when the name is not the open element's.
    bool End(std::string_view name)
    {
        if (m_open.empty() || m_open.back().name != name)
            return false;
        const Open& element = m_open.back();
        if (element.kind == Open::Kind::Array) {
            if (element.count != element.values)
                fault = "a COLLADA data array holds " + std::to_string(element.values) + " values, its count says "
                    + std::to_string(element.count);
            else if (!element.id.empty())
                arrays[element.id] = element.count;
        } else if (element.kind == Open::Kind::Primitives) {
            if (element.polygons ? element.lists != element.count : element.count > 0 && element.lists != 1)
                fault = "a COLLADA primitive list's index lists do not make its count";
        }
        m_open.pop_back();
        return true;
    }

    void Text(std::string_view text, bool cdata)
    {
        if (m_open.empty())
            return;
        Open& element = m_open.back();
        if (element.kind == Open::Kind::Array) {
            // The values are the array's first text (the reader's); no further text may follow other nodes.
            if (!element.firstText && (cdata || HasContent(text))) {
                element.firstText = true;
                element.values = CountValues(text);
            } else if (HasContent(text)) {
                fault = "a COLLADA data array holds its values in pieces";
            }
        } else if (element.kind == Open::Kind::IndexList && !HoldsOnlyIntegers(text)) {
            fault = "a COLLADA index list holds a value that is no integer";
        }
    }

    bool Closed() const { return m_open.empty(); }

private:
    std::vector<Open> m_open;
};

bool IsNameCharacter(char c)
{
    return !IsXmlSpace(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\'';
}

// Scans the document into the walk: false when it is not well-formed.
bool ScanDocument(std::string_view bytes, ColladaWalk& walk)
{
    size_t at = 0;
    bool rootSeen = false;
    auto skipPast = [&](std::string_view end) {
        const size_t found = bytes.find(end, at);
        if (found == std::string_view::npos)
            return false;
        at = found + end.size();
        return true;
    };
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        at = 3;
    while (at < bytes.size() && walk.fault.empty()) {
        if (bytes[at] != '<') {
            const size_t end = std::min(bytes.find('<', at), bytes.size());
            const std::string_view raw = bytes.substr(at, end - at);
            // Text outside the elements is no part of the document the reader walks.
            if (!walk.Closed())
                walk.Text(Decode(raw), false);
            at = end;
            continue;
        }
        const std::string_view rest = bytes.substr(at);
        if (rest.substr(0, 4) == "<!--") {
            if (!skipPast("-->"))
                return false;
        } else if (rest.substr(0, 9) == "<![CDATA[") {
            const size_t end = bytes.find("]]>", at + 9);
            if (end == std::string_view::npos)
                return false;
            walk.Text(bytes.substr(at + 9, end - at - 9), true);
            at = end + 3;
        } else if (rest.substr(0, 2) == "<?") {
            if (!skipPast("?>"))
                return false;
        } else if (rest.substr(0, 2) == "<!") {
            if (!skipPast(">"))
                return false;
        } else if (rest.substr(0, 2) == "</") {
            size_t end = at + 2;
            while (end < bytes.size() && IsNameCharacter(bytes[end]))
                ++end;
            const std::string_view name = bytes.substr(at + 2, end - at - 2);
            while (end < bytes.size() && IsXmlSpace(bytes[end]))
                ++end;
            if (end >= bytes.size() || bytes[end] != '>' || !walk.End(name))
                return false;
            at = end + 1;
        } else {
            size_t end = at + 1;
            while (end < bytes.size() && IsNameCharacter(bytes[end]))
                ++end;
            const std::string name(bytes.substr(at + 1, end - at - 1));
            if (name.empty())
                return false;
            Attributes attributes;
            bool closed = false;
            for (;;) {
                const size_t before = end;
                while (end < bytes.size() && IsXmlSpace(bytes[end]))
                    ++end;
                if (end >= bytes.size())
                    return false;
                if (bytes[end] == '>') {
                    ++end;
                    break;
                }
                if (bytes.substr(end, 2) == "/>") {
                    end += 2;
                    closed = true;
                    break;
                }
                if (end == before)
                    return false;
                const size_t keyStart = end;
                while (end < bytes.size() && IsNameCharacter(bytes[end]))
                    ++end;
                const std::string key(bytes.substr(keyStart, end - keyStart));
                while (end < bytes.size() && IsXmlSpace(bytes[end]))
                    ++end;
                if (key.empty() || end >= bytes.size() || bytes[end] != '=')
                    return false;
                ++end;
                while (end < bytes.size() && IsXmlSpace(bytes[end]))
                    ++end;
                if (end >= bytes.size() || (bytes[end] != '"' && bytes[end] != '\''))
                    return false;
                const size_t close = bytes.find(bytes[end], end + 1);
                if (close == std::string_view::npos || attributes.Find(key))
                    return false;
                attributes.values.emplace_back(key, Decode(bytes.substr(end + 1, close - end - 1)));
                end = close + 1;
            }
            rootSeen = true;
            walk.Start(name, attributes);
            if (closed && walk.fault.empty())
                walk.End(name);
            at = end;
        }
    }
    return rootSeen && (walk.Closed() || !walk.fault.empty());
}

// The scene the reader would build: instancing makes nodes repeat, which is allowed up to a bound on what they
// unfold into (refuses faster than the time limit); a node that instances itself, directly or further down, would
// never end (names the fault better than the stack that runs out).
String CheckColladaNodes(const ColladaWalk& walk)
{
    const size_t count = walk.nodes.size();
    std::vector<std::vector<size_t>> children(count);
    for (size_t i = 0; i < count; ++i) {
        children[i] = walk.nodes[i].nested;
        for (const std::string& reference : walk.nodes[i].instanced) {
            const auto found = walk.named.find(reference);
            if (found != walk.named.end())
                children[i].push_back(found->second);
        }
    }
    std::vector<size_t> roots;
    for (size_t node = 0; node < count; ++node)
        if (walk.nodes[node].root)
            roots.push_back(node);
    std::vector<uint64_t> unfolded;
    switch (UnfoldNodeGraph(children, roots, unfolded)) {
    case NodeGraphFault::Loop:
        return "a COLLADA node instances itself";
    case NodeGraphFault::TooMany:
        return "a COLLADA node tree unfolds into more than " + std::to_string(kModelNodeCountLimit) + " nodes";
    default:
        return {};
    }
}

String CheckAccessor(const Attributes& accessor, const ColladaWalk& walk)
{
    uint64_t count = 0;
    uint64_t stride = 1;
    uint64_t offset = 0;
    if (!ReadUnsignedAttribute(accessor, "count", 0, count) || !ReadUnsignedAttribute(accessor, "stride", 1, stride)
        || !ReadUnsignedAttribute(accessor, "offset", 0, offset))
        return "a COLLADA accessor has a malformed number";
    const std::string* source = accessor.Find("source");
    if (!source || source->empty() || (*source)[0] != '#')
        return {};
    const auto found = walk.arrays.find(source->substr(1));
    // A reference to nothing is refused by the reader itself.
    if (found == walk.arrays.end())
        return {};
    if (offset + count * stride > found->second)
        return "a COLLADA accessor reads past the end of its array";
    return {};
}

} // namespace ModelImportColladaDetail

String CheckColladaFile(std::string_view bytes)
{
    using namespace ModelImportColladaDetail;
    ColladaWalk walk;
    if (!ScanDocument(bytes, walk))
        return "a COLLADA document is not well-formed";
    if (!walk.fault.empty())
        return walk.fault;
    for (const Attributes& accessor : walk.accessors) {
        String fault = CheckAccessor(accessor, walk);
        if (!fault.empty())
            return fault;
    }
    return CheckColladaNodes(walk);
}

} // namespace OpenGL
