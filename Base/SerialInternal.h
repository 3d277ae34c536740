// Helpers shared by the serializer implementations: the API-tree services with their neutral answers.
#pragma once

#include "Base/Abstract.h"
#include "Base/Assert.h"
#include "Base/Log.h"
#include "Base/ObjectModelHooks.h"
#include "Base/SerialHooks.h"
#include "Base/TypeNode.h"

namespace QEN::detail {

inline String NodeURI(const StrongPtr<TypeNode>& node)
{
    auto uri = GetObjectModelHooks().TypeURI;
    if (!node || !uri)
        return "void";
    return uri(node);
}

inline StrongPtr<TypeNode> TypeOf(const Abstract* object)
{
    if (!object)
        return {};
    return object->GetType(false).lock();
}

inline bool IsA(const StrongPtr<TypeNode>& type, const StrongPtr<TypeNode>& base)
{
    if (!type || !base)
        return false;
    if (type == base)
        return true;
    auto isA = GetSerialHooks().IsA;
    return isA && isA(type, base);
}

inline int32_t NodeType(const StrongPtr<TypeNode>& node)
{
    auto nodeType = GetSerialHooks().NodeType;
    return node && nodeType ? nodeType(node) : -1;
}

inline StrongPtr<TypeNode> FindURI(const String& uri, const StrongPtr<Abstract>& domain)
{
    auto findURI = GetSerialHooks().FindURI;
    if (uri.empty() || uri == "void" || !findURI)
        return {};
    return findURI(uri, domain);
}

inline StrongPtr<Abstract> NewInstance(const StrongPtr<TypeNode>& type)
{
    auto create = GetSerialHooks().New;
    if (!create) {
        LogWarning("Cannot create instance of class: " + NodeURI(type));
        return {};
    }
    return create(type);
}

inline String NameText(const char* name)
{
    return name ? String(name) : String();
}

// Position of the entry equal to the text, or -1.
inline int32_t FindName(const StringArray& names, std::string_view text)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == text)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The names of the set bits in table order, joined by ","; bits without a name are left out.
inline String JoinFlagNames(const StringArray& names, uint64_t value, int bits)
{
    String text;
    for (size_t i = 0; i < names.size() && i < static_cast<size_t>(bits); ++i) {
        if (!(value & (uint64_t(1) << i)))
            continue;
        if (!text.empty())
            text += ',';
        text += names[i];
    }
    return text;
}

// Calls onPiece for every piece between commas; empty pieces are skipped, spaces kept.
template <class F> void ForEachFlagPiece(std::string_view text, F&& onPiece)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            comma = text.size();
        const std::string_view piece = text.substr(start, comma - start);
        start = comma + 1;
        if (!piece.empty())
            onPiece(piece);
    }
}

// The node type numbers of the API tree's node kinds used here.
constexpr int32_t NodeTypeArg = 8;
constexpr int32_t NodeTypeUnresolved = 12;

} // namespace QEN::detail
