// A well-formed document in the plain form the serializers write is read here in one pass. Anything else
// (other entities, document types, CDATA, faults) goes to tinyxml2, whose reading and error texts the stored
// formats were made with; its tree is then copied over. tinyxml2 itself checks each new attribute against all
// earlier ones, which is what made a large array quadratic to read.
#include "Base/XMLTree.h"

#include "Base/Files.h"
#include "Platform/FileHandle.h"

#include <array>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <tinyxml2.h>

namespace QEN {

namespace {

// Past this many attributes an element keeps a keyed index instead of scanning.
constexpr size_t IndexFrom = 16;
// The NUL characters a read document is followed by: one ends it, and a word read at its end stays inside.
constexpr size_t kDocumentPadding = 8;
// Deeper documents are left to tinyxml2, which enforces its own depth bound.
constexpr int QuickDepth = TINYXML2_MAX_ELEMENT_DEPTH - 10;
// A document read from a file is held whole, in a text of 32-bit size as the engine's texts are.
constexpr int64_t kMaxFileBytes = 0x7FFFFFFF;

// Character classes by table: the reader asks for one per input byte. ASCII only, as the locale-free checks were;
// every byte from 128 up may be part of a name (UTF-8 sequences).
// DoubleQuoteStop and SingleQuoteStop: what ends the plain run of a value in those quotes (its quote, a reference, a
// line end, the NUL after the document).
enum CharClass : uint8_t { Space = 1, NameStart = 2, NameChar = 4, DoubleQuoteStop = 8, SingleQuoteStop = 16 };

constexpr std::array<uint8_t, 256> MakeCharClasses()
{
    std::array<uint8_t, 256> classes {};
    for (int c : { ' ', '\t', '\n', '\v', '\f', '\r' })
        classes[c] = Space;
    for (int c : { '&', '\r', '\n', '\0' })
        classes[c] |= DoubleQuoteStop | SingleQuoteStop;
    classes['"'] |= DoubleQuoteStop;
    classes['\''] |= SingleQuoteStop;
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (c >= 128 || letter || c == ':' || c == '_')
            classes[c] |= NameStart | NameChar;
        if ((c >= '0' && c <= '9') || c == '.' || c == '-')
            classes[c] |= NameChar;
    }
    return classes;
}

constexpr std::array<uint8_t, 256> CharClasses = MakeCharClasses();

bool IsSpace(unsigned char c)
{
    return CharClasses[c] & Space;
}

bool IsNameStart(unsigned char c)
{
    return CharClasses[c] & NameStart;
}

bool IsNameChar(unsigned char c)
{
    return CharClasses[c] & NameChar;
}

// The first character of a value's text in quote that is its closing quote or needs decoding. Every such character
// lies below '(': a word of eight characters none of which does is passed at once. A flagged character is only a
// candidate, tested by its class.
const char* PlainRunEnd(const char* p, char quote)
{
    const uint8_t stop = quote == '"' ? DoubleQuoteStop : SingleQuoteStop;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        constexpr uint64_t kHighBits = 0x8080808080808080ull;
        for (;;) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            // The lowest byte below '(' is flagged surely; bytes above it may be flagged as well.
            const uint64_t below = (word - kOnes * '(') & ~word & kHighBits;
            if (below == 0) {
                p += 8;
                continue;
            }
            p += std::countr_zero(below) / 8;
            if (CharClasses[static_cast<unsigned char>(*p)] & stop)
                return p;
            ++p;
        }
    }
    while (!(CharClasses[static_cast<unsigned char>(*p)] & stop))
        ++p;
    return p;
}

// A held name against a C string, without measuring the C string first. Held names may hold a NUL character; a C
// string ends at its first one.
bool SameName(std::string_view held, const char* name)
{
    size_t i = 0;
    while (i < held.size() && name[i] != '\0' && held[i] == name[i])
        ++i;
    return i == held.size() && name[i] == '\0';
}

bool StartsWith(const char* p, const char* end, const char* text)
{
    const size_t length = std::strlen(text);
    return static_cast<size_t>(end - p) >= length && std::memcmp(p, text, length) == 0;
}

const char* Find(const char* p, const char* end, const char* text)
{
    const size_t length = std::strlen(text);
    for (; static_cast<size_t>(end - p) >= length; ++p) {
        p = static_cast<const char*>(std::memchr(p, text[0], static_cast<size_t>(end - p)));
        if (!p || static_cast<size_t>(end - p) < length)
            return nullptr;
        if (std::memcmp(p, text, length) == 0)
            return p;
    }
    return nullptr;
}

// The two skips read a document that ends with a NUL character and holds no other: the NUL is neither a space nor
// part of a name, so it stops them at the end without a bound to test on every character.
const char* SkipSpace(const char* p)
{
    while (IsSpace(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// Between tags: indentation comes in runs of spaces, measured eight characters at a time.
const char* SkipIndentation(const char* p)
{
    if constexpr (std::endian::native != std::endian::little)
        return SkipSpace(p);
    constexpr uint64_t kEightSpaces = 0x2020202020202020ull;
    for (;;) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        const uint64_t differs = word ^ kEightSpaces;
        if (differs == 0) {
            p += 8;
            continue;
        }
        // The first character that is not a space is the lowest byte that differs.
        p += std::countr_zero(differs) / 8;
        if (!IsSpace(static_cast<unsigned char>(*p)))
            return p;
        ++p;
    }
}

const char* SkipName(const char* p)
{
    if (!IsNameStart(static_cast<unsigned char>(*p)))
        return nullptr;
    while (IsNameChar(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// The character a reference stands for, when it is one of the plain forms; 0 otherwise.
char DecodeReference(const char*& p, const char* end)
{
    static const struct {
        const char* text;
        char value;
    } named[] = { { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' } };
    for (const auto& entity : named) {
        if (StartsWith(p, end, entity.text)) {
            p += std::strlen(entity.text);
            return entity.value;
        }
    }
    if (!StartsWith(p, end, "&#"))
        return 0;
    const char* q = p + 2;
    const bool hex = q < end && *q == 'x';
    if (hex)
        ++q;
    unsigned value = 0;
    int digits = 0;
    for (; q < end && *q != ';' && digits < 4; ++q, ++digits) {
        const unsigned char c = static_cast<unsigned char>(*q);
        if (hex && std::isxdigit(c))
            value = value * 16 + static_cast<unsigned>(std::isdigit(c) ? c - '0' : (std::tolower(c) - 'a' + 10));
        else if (!hex && std::isdigit(c))
            value = value * 10 + (c - '0');
        else
            return 0;
    }
    // Only single-byte characters: longer ones are left to the library's own encoding of them.
    if (q == end || *q != ';' || digits == 0 || value == 0 || value > 127)
        return 0;
    p = q + 1;
    return static_cast<char>(value);
}

// An attribute value between its quotes, with references replaced and line ends made "\n", decoded where it lies
// (the decoded text is never longer) and ended with a NUL character; false for a form this reader leaves to the
// library.
bool DecodeValue(char* p, char* end, std::string_view& value)
{
    char* out = p;
    const char* in = p;
    // Up to the first reference or line end nothing moves.
    while (in < end && *in != '&' && *in != '\r' && *in != '\n')
        ++in;
    out += in - p;
    while (in < end) {
        const char c = *in;
        if (c == '\r' || c == '\n') {
            *out++ = '\n';
            ++in;
            if (in < end && *in == (c == '\r' ? '\n' : '\r'))
                ++in;
        } else if (c == '&') {
            const char decoded = DecodeReference(in, end);
            if (!decoded)
                return false;
            *out++ = decoded;
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
    value = std::string_view(p, static_cast<size_t>(out - p));
    return true;
}

void AppendEscaped(String& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
}

void CopyElement(const tinyxml2::XMLElement& from, XMLTreeElement& to)
{
    for (const tinyxml2::XMLAttribute* attribute = from.FirstAttribute(); attribute; attribute = attribute->Next())
        to.SetAttribute(attribute->Name(), attribute->Value());
    for (const tinyxml2::XMLElement* child = from.FirstChildElement(); child; child = child->NextSiblingElement())
        CopyElement(*child, *to.AppendChild(child->Name()));
}

} // namespace

// ----- Elements

void XMLTreeElement::SetName(const String& name)
{
    m_name = name;
    if (m_parent)
        m_parent->m_childBits |= NameBit(m_name);
}

std::span<const XMLTreeElement::Attribute> XMLTreeElement::Attributes() const
{
    if (m_runCount != 0)
        return { m_tree->m_runs.data() + m_runFirst, m_runCount };
    return m_attributes;
}

std::vector<XMLTreeElement::Attribute>& XMLTreeElement::OwnAttributes()
{
    if (m_runCount != 0) {
        const std::span<const Attribute> run = Attributes();
        m_attributes.assign(run.begin(), run.end());
        m_runCount = 0;
    }
    return m_attributes;
}

int32_t XMLTreeElement::FindIndex(std::string_view name) const
{
    if (!(m_attributeBits & NameBit(name)))
        return -1;
    const std::span<const Attribute> attributes = Attributes();
    if (!m_index && attributes.size() > IndexFrom) {
        m_index = std::make_unique<std::unordered_map<std::string_view, uint32_t, NameHash>>();
        m_index->reserve(attributes.size() * 2);
        // The first of equal names wins, as in a scan.
        for (uint32_t i = 0; i < attributes.size(); ++i)
            m_index->emplace(attributes[i].name, i);
    }
    if (m_index) {
        auto found = m_index->find(name);
        return found == m_index->end() ? -1 : static_cast<int32_t>(found->second);
    }
    for (uint32_t i = 0; i < attributes.size(); ++i) {
        if (attributes[i].name == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

const std::string_view* XMLTreeElement::FindAttribute(std::string_view name) const
{
    const int32_t index = FindIndex(name);
    return index < 0 ? nullptr : &Attributes()[static_cast<uint32_t>(index)].value;
}

const std::string_view* XMLTreeElement::FindAttribute(const char* name) const
{
    // Most look-ups are for names the element does not hold: those need not be measured.
    if (!(m_attributeBits & NameBit(name)))
        return nullptr;
    const std::span<const Attribute> attributes = Attributes();
    if (m_index || attributes.size() > IndexFrom)
        return FindAttribute(std::string_view(name));
    // A few attributes: a scan that looks past the first character only where it matches.
    for (const Attribute& attribute : attributes) {
        if (!attribute.name.empty() && attribute.name[0] != name[0])
            continue;
        if (SameName(attribute.name, name))
            return &attribute.value;
    }
    return nullptr;
}

void XMLTreeElement::SetAttribute(std::string_view name, std::string_view value)
{
    const int32_t index = FindIndex(name);
    if (index >= 0) {
        // The replaced text stays in the tree's storage, unused, until the tree goes.
        OwnAttributes()[static_cast<uint32_t>(index)].value = m_tree->Keep(value);
        return;
    }
    // Set texts go to the element's own list: the tree's list of runs grows only while a document is read, so a
    // found attribute's place holds while other elements change.
    const std::string_view keptName = m_tree->Keep(name);
    std::vector<Attribute>& own = OwnAttributes();
    own.push_back({ keptName, m_tree->Keep(value) });
    m_attributeBits |= NameBit(keptName);
    if (m_index)
        m_index->emplace(keptName, static_cast<uint32_t>(own.size() - 1));
}

void XMLTreeElement::AppendAttribute(std::string_view name, std::string_view value)
{
    std::vector<Attribute>& runs = m_tree->m_runs;
    const bool startsRun = m_runCount == 0 && m_attributes.empty();
    if (startsRun || (m_runCount != 0 && m_runFirst + m_runCount == runs.size())) {
        if (startsRun)
            m_runFirst = static_cast<uint32_t>(runs.size());
        runs.push_back({ name, value });
        ++m_runCount;
    } else {
        std::vector<Attribute>& own = OwnAttributes();
        // Most elements of the formats hold a few attributes: room for them at once, not step by step.
        if (own.empty())
            own.reserve(4);
        own.push_back({ name, value });
    }
    m_attributeBits |= NameBit(name);
    if (m_index)
        m_index->emplace(name, static_cast<uint32_t>(Attributes().size() - 1));
}

void XMLTreeElement::DeleteAttribute(std::string_view name)
{
    const int32_t index = FindIndex(name);
    if (index < 0)
        return;
    std::vector<Attribute>& own = OwnAttributes();
    own.erase(own.begin() + index);
    m_index.reset();
}

XMLTreeElement* XMLTreeElement::FirstChild(const char* name) const
{
    if (!name)
        return m_firstChild;
    if (!(m_childBits & NameBit(name)))
        return nullptr;
    const std::string_view wanted(name);
    for (XMLTreeElement* child = m_firstChild; child; child = child->m_next) {
        if (child->m_name == wanted)
            return child;
    }
    return nullptr;
}

XMLTreeElement* XMLTreeElement::NextSibling(const char* name) const
{
    if (!name)
        return m_next;
    if (m_parent && !(m_parent->m_childBits & NameBit(name)))
        return nullptr;
    const std::string_view wanted(name);
    for (XMLTreeElement* sibling = m_next; sibling; sibling = sibling->m_next) {
        if (sibling->m_name == wanted)
            return sibling;
    }
    return nullptr;
}

XMLTreeElement* XMLTreeElement::AppendChild(const String& name)
{
    return m_tree->NewElement(name, this);
}

void XMLTreeElement::DeleteChild(XMLTreeElement* child)
{
    if (!child || child->m_parent != this)
        return;
    (child->m_previous ? child->m_previous->m_next : m_firstChild) = child->m_next;
    (child->m_next ? child->m_next->m_previous : m_lastChild) = child->m_previous;
    child->m_parent = child->m_next = child->m_previous = nullptr;
}

// ----- The tree

XMLTreeElement* XMLTree::NewElement(std::string_view name, XMLTreeElement* parent)
{
    if (m_elementsInLastBlock == kElementsPerBlock) {
        m_elementBlocks.push_back(std::make_unique<XMLTreeElement[]>(kElementsPerBlock));
        m_elementsInLastBlock = 0;
    }
    XMLTreeElement& element = m_elementBlocks.back()[m_elementsInLastBlock++];
    element.m_name.assign(name);
    element.m_tree = this;
    element.m_parent = parent;
    if (parent) {
        parent->m_childBits |= XMLTreeElement::NameBit(element.m_name);
        element.m_previous = parent->m_lastChild;
        (parent->m_lastChild ? parent->m_lastChild->m_next : parent->m_firstChild) = &element;
        parent->m_lastChild = &element;
    }
    return &element;
}

std::string_view XMLTree::Keep(std::string_view text)
{
    // Texts go one after another into blocks; a long one gets a block of its own.
    constexpr size_t kBlock = 16384;
    const size_t needed = text.size() + 1;
    char* place;
    if (needed > kBlock / 4) {
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(needed));
        place = m_blocks.back().get();
    } else {
        if (needed > m_freeSize) {
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
            m_free = m_blocks.back().get();
            m_freeSize = kBlock;
        }
        place = m_free;
        m_free += needed;
        m_freeSize -= needed;
    }
    std::memcpy(place, text.data(), text.size());
    place[text.size()] = '\0';
    return std::string_view(place, text.size());
}

void XMLTree::Clear()
{
    m_elementBlocks.clear();
    m_elementsInLastBlock = kElementsPerBlock;
    m_runs.clear();
    m_document.reset();
    m_blocks.clear();
    m_free = nullptr;
    m_freeSize = 0;
    m_root = nullptr;
    m_declaration = false;
    m_error.clear();
}

XMLTreeElement* XMLTree::NewDocument(const String& rootName)
{
    Clear();
    m_declaration = true;
    m_root = NewElement(rootName, nullptr);
    return m_root;
}

bool XMLTree::ParseQuickly(const char* source, size_t size)
{
    Clear();
    if (std::memchr(source, '\0', size))
        return false;
    // The attributes' texts are cut out of this copy where they lie.
    // NUL characters after the text: the end is found without bounds, and a skip may read a word past it.
    m_document = std::make_unique_for_overwrite<char[]>(size + kDocumentPadding);
    std::memcpy(m_document.get(), source, size);
    std::memset(m_document.get() + size, 0, kDocumentPadding);
    char* const data = m_document.get();
    // About one attribute to every few dozen bytes of the formats' documents.
    m_runs.reserve(size / 24);
    const auto writable = [data](const char* at) { return data + (at - data); };
    const char* p = data;
    const char* end = data + size;
    if (StartsWith(p, end, "\xEF\xBB\xBF"))
        p += 3;
    XMLTreeElement* current = nullptr;
    int depth = 0;
    bool onlyDeclarations = true;
    std::string_view value;
    for (;;) {
        p = SkipIndentation(p);
        if (p == end)
            break;
        if (*p != '<') {
            // Text: the serializers read none, so inside an element it is passed over.
            if (!current)
                return false;
            p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
            if (!p)
                return false;
            continue;
        }
        if (StartsWith(p, end, "<?")) {
            const char* close = Find(p + 2, end, "?>");
            if (current || !onlyDeclarations || !close)
                return false;
            m_declaration = true;
            p = close + 2;
            continue;
        }
        onlyDeclarations = false;
        if (StartsWith(p, end, "<!--")) {
            const char* close = Find(p + 4, end, "-->");
            if (!close)
                return false;
            p = close + 3;
            continue;
        }
        if (StartsWith(p, end, "<!"))
            return false;
        if (StartsWith(p, end, "</")) {
            const char* nameEnd = SkipName(p + 2);
            if (!current || !nameEnd || current->m_name.compare(0, String::npos, p + 2, nameEnd - (p + 2)) != 0)
                return false;
            p = SkipSpace(nameEnd);
            if (p == end || *p != '>')
                return false;
            ++p;
            current = current->m_parent;
            --depth;
            continue;
        }
        const char* nameEnd = SkipName(p + 1);
        if (!nameEnd)
            return false;
        XMLTreeElement* element = NewElement(std::string_view(p + 1, static_cast<size_t>(nameEnd - (p + 1))), current);
        if (!current && !m_root)
            m_root = element;
        p = nameEnd;
        for (;;) {
            p = SkipSpace(p);
            if (p == end)
                return false;
            if (*p == '>') {
                ++p;
                current = element;
                if (++depth > QuickDepth)
                    return false;
                break;
            }
            if (StartsWith(p, end, "/>")) {
                p += 2;
                break;
            }
            const char* attributeEnd = SkipName(p);
            if (!attributeEnd)
                return false;
            const std::string_view name(p, static_cast<size_t>(attributeEnd - p));
            p = SkipSpace(attributeEnd);
            if (p == end || *p != '=')
                return false;
            p = SkipSpace(p + 1);
            if (p == end || (*p != '"' && *p != '\''))
                return false;
            // Most values hold no reference and no line end: one pass finds their closing quote and proves it.
            const char quote = *p;
            const char* run = PlainRunEnd(p + 1, quote);
            const char* close = run;
            if (*run == quote) {
                *writable(close) = '\0';
                value = std::string_view(p + 1, static_cast<size_t>(close - (p + 1)));
            } else {
                close = static_cast<const char*>(std::memchr(run, quote, static_cast<size_t>(end - run)));
                if (!close || !DecodeValue(writable(p + 1), writable(close), value))
                    return false;
            }
            // A repeated attribute is a fault the library reports.
            if ((element->m_attributeBits & XMLTreeElement::NameBit(name)) && element->FindIndex(name) >= 0)
                return false;
            // What ends the name (a space or "=") has been read: the name's NUL goes there.
            *writable(attributeEnd) = '\0';
            // The element's attributes are read one after another before anything else: its run ends the list.
            if (element->m_runCount == 0)
                element->m_runFirst = static_cast<uint32_t>(m_runs.size());
            m_runs.push_back({ name, value });
            ++element->m_runCount;
            element->m_attributeBits |= XMLTreeElement::NameBit(name);
            if (element->m_index)
                element->m_index->emplace(name, element->m_runCount - 1);
            p = close + 1;
        }
    }
    return !current && m_root;
}

void XMLTree::ParseWithLibrary(const char* data, size_t size)
{
    Clear();
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    document.Parse(data, size);
    if (document.Error()) {
        m_error = String(document.ErrorName()) + ": " + document.ErrorStr();
        return;
    }
    for (const tinyxml2::XMLNode* node = document.FirstChild(); node; node = node->NextSibling()) {
        if (node->ToDeclaration())
            m_declaration = true;
    }
    for (const tinyxml2::XMLElement* top = document.FirstChildElement(); top; top = top->NextSiblingElement()) {
        XMLTreeElement* element = NewElement(top->Name(), nullptr);
        if (!m_root)
            m_root = element;
        CopyElement(*top, *element);
    }
}

void XMLTree::Parse(const char* data, size_t size)
{
    if (!ParseQuickly(data, size))
        ParseWithLibrary(data, size);
}

void XMLTree::LoadFile(const String& path)
{
    Clear();
    String data;
    switch (ReadWholeFile(path, data, kMaxFileBytes)) {
    case FileRead::Done:
        Parse(data.data(), data.size());
        return;
    case FileRead::Missing:
        // The library's own report of the same fault, without letting it open the path.
        m_error = "XML_ERROR_FILE_NOT_FOUND: Error=XML_ERROR_FILE_NOT_FOUND ErrorID=3 (0x3) Line number=0: filename="
            + path;
        return;
    case FileRead::Refused:
        m_error = "XML_ERROR_FILE_COULD_NOT_BE_OPENED: Error=XML_ERROR_FILE_COULD_NOT_BE_OPENED ErrorID=4 (0x4) "
                  "Line number=0: filename="
            + path;
        return;
    case FileRead::Failed:
    case FileRead::TooLarge:
        m_error = "XML_ERROR_FILE_READ_ERROR: Error=XML_ERROR_FILE_READ_ERROR ErrorID=5 (0x5) Line number=0";
        return;
    }
}

String XMLTree::Print() const
{
    String out;
    if (m_declaration)
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    bool first = !m_declaration;
    // Depth-first without recursion: a closing tag is written when the walk climbs out of an element.
    if (m_root) {
        const XMLTreeElement* element = m_root;
        int depth = 0;
        while (element) {
            if (!first)
                out += '\n';
            first = false;
            out.append(static_cast<size_t>(depth) * 4, ' ');
            out += '<';
            out += element->m_name;
            for (const auto& attribute : element->Attributes()) {
                out += ' ';
                out += attribute.name;
                out += "=\"";
                AppendEscaped(out, attribute.value);
                out += '"';
            }
            if (element->m_firstChild) {
                out += '>';
                element = element->m_firstChild;
                ++depth;
                continue;
            }
            out += "/>";
            // Climb while the element is the last of its siblings, closing each parent.
            while (element && !element->m_next && depth > 0) {
                element = element->m_parent;
                --depth;
                out += '\n';
                out.append(static_cast<size_t>(depth) * 4, ' ');
                out += "</" + element->m_name + ">";
            }
            element = depth > 0 ? element->m_next : nullptr;
        }
        out += '\n';
    }
    out += '\0';
    return out;
}

void XMLTree::SaveFile(const String& path)
{
    // Written beside the file and renamed over it: a stop during the write leaves the file as it was.
    Platform::ReplacementFile replacement(path);
    FILE* file = replacement.Stream();
    if (!file) {
        m_error = "XML_ERROR_FILE_COULD_NOT_BE_OPENED: Error=XML_ERROR_FILE_COULD_NOT_BE_OPENED ErrorID=4 (0x4) "
                  "Line number=0: filename="
            + path;
        return;
    }
    const String text = Print();
    const size_t length = text.size() - 1;
    const bool written = std::fwrite(text.data(), 1, length, file) == length;
    if (!written || !replacement.Commit())
        m_error = "Could not write to file: " + path;
}

} // namespace QEN
