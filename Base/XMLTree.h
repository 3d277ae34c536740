// The element tree the XML serializers work on: elements and their attributes, no text. Attribute look-up is
// keyed once an element holds many, because arrays are stored as one attribute per element ("Values0",
// "Values1", ...): a linear search per attribute made large arrays quadratic to write and to read. Attribute texts
// live in storage the tree owns (the parsed document itself, or blocks the setters fill), each ending with a NUL
// character: reading a document makes no text per attribute.
#pragma once

#include "Base/String.h"

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace QEN {

class XMLTreeElement {
public:
    // Both texts are followed by a NUL character (data()[size()] == '\0').
    struct Attribute {
        std::string_view name;
        std::string_view value;
    };

    const String& Name() const { return m_name; }
    void SetName(const String& name);
    XMLTreeElement* Parent() const { return m_parent; }

    // The attribute's value, or null when the element has no attribute of that name.
    const std::string_view* FindAttribute(std::string_view name) const;
    const std::string_view* FindAttribute(const char* name) const;
    // Replaces the value of an attribute of that name, or appends one.
    void SetAttribute(std::string_view name, std::string_view value);
    void DeleteAttribute(std::string_view name);
    std::span<const Attribute> Attributes() const;
    // False proves the element holds no attribute of that name; true may be wrong.
    bool MayHoldAttribute(const char* name) const { return (m_attributeBits & NameBit(name)) != 0; }
    // False proves the element has no child element of that name; true may be wrong.
    bool MayHoldChild(const char* name) const { return (m_childBits & NameBit(name)) != 0; }

    // The first child (or next sibling) element of that name; any name when null.
    XMLTreeElement* FirstChild(const char* name = nullptr) const;
    XMLTreeElement* NextSibling(const char* name = nullptr) const;
    XMLTreeElement* AppendChild(const String& name);
    // Unlinks the child; the tree keeps its storage until it is destroyed.
    void DeleteChild(XMLTreeElement* child);

private:
    friend class XMLTree;

    int32_t FindIndex(std::string_view name) const;
    // One bit per name from its first two characters: a clear bit proves a name absent without a scan. Bits
    // are only ever added, so names since removed may leave one set. The factor gives the names the descriptions
    // hold (Name, Type, Flags, Default) bits of their own, apart from the other members an API node reads: with
    // 31, "Visibility" shared the bit of "Name" and "Difficulty" that of "Type", and nearly every element was
    // searched for both.
    static uint64_t NameBit(char first, char second)
    {
        return uint64_t(1) << ((uint8_t(first) * 49u + uint8_t(second)) & 63u);
    }
    static uint64_t NameBit(std::string_view name)
    {
        return NameBit(name.empty() ? '\0' : name[0], name.size() < 2 ? '\0' : name[1]);
    }
    static uint64_t NameBit(const char* name) { return NameBit(name[0], name[0] ? name[1] : '\0'); }
    // Appends an attribute the element does not hold yet, whose texts the tree already keeps.
    void AppendAttribute(std::string_view name, std::string_view value);
    // The attributes as the element's own list, to be changed.
    std::vector<Attribute>& OwnAttributes();

    // Names are looked up as they come (a serializer's key is a C string): no text is made for a look-up.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };

    String m_name;
    class XMLTree* m_tree = nullptr;
    XMLTreeElement* m_parent = nullptr;
    XMLTreeElement* m_firstChild = nullptr;
    XMLTreeElement* m_lastChild = nullptr;
    XMLTreeElement* m_next = nullptr;
    XMLTreeElement* m_previous = nullptr;
    // A document read holds the attributes of all its elements in one list of the tree, each element's side by
    // side: an element lists its run of them until a change gives it a list of its own.
    std::vector<Attribute> m_attributes;
    uint32_t m_runFirst = 0;
    uint32_t m_runCount = 0;
    uint64_t m_attributeBits = 0;
    uint64_t m_childBits = 0;
    // Built when the element holds more attributes than a scan is worth; dropped by a deletion.
    mutable std::unique_ptr<std::unordered_map<std::string_view, uint32_t, NameHash>> m_index;
};

class XMLTree {
public:
    XMLTree() = default;
    XMLTree(const XMLTree&) = delete;
    XMLTree& operator=(const XMLTree&) = delete;

    // The first element at the top level, or null.
    XMLTreeElement* Root() const { return m_root; }
    // Makes the tree a declaration and one empty top-level element.
    XMLTreeElement* NewDocument(const String& rootName);

    // Reads a document, replacing the tree. On a fault the tree is empty and Error() tells it, in the words of
    // the XML library the formats were first read with.
    void Parse(const char* data, size_t size);
    void LoadFile(const String& path);
    // The indented document, ending with a NUL character as the XML library's printer gives it.
    String Print() const;
    void SaveFile(const String& path);

    bool Error() const { return !m_error.empty(); }
    const String& ErrorText() const { return m_error; }

private:
    friend class XMLTreeElement;

    XMLTreeElement* NewElement(std::string_view name, XMLTreeElement* parent);
    void Clear();
    // A kept copy of the text followed by a NUL character.
    std::string_view Keep(std::string_view text);
    bool ParseQuickly(const char* data, size_t size);
    void ParseWithLibrary(const char* data, size_t size);

    // The elements in blocks of a fixed count: an element keeps its place while more are made, and a description's
    // thousands of elements take a few dozen allocations instead of one for every three.
    static constexpr size_t kElementsPerBlock = 64;
    std::vector<std::unique_ptr<XMLTreeElement[]>> m_elementBlocks;
    size_t m_elementsInLastBlock = kElementsPerBlock;
    std::vector<XMLTreeElement::Attribute> m_runs;
    // The document read by the quick reader, its texts cut out in place; then blocks for texts set later.
    std::unique_ptr<char[]> m_document;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr;
    size_t m_freeSize = 0;
    XMLTreeElement* m_root = nullptr;
    bool m_declaration = false;
    String m_error;
};

} // namespace QEN
