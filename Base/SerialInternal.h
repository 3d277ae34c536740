// Helpers shared by the serializer implementations: the API-tree services with their neutral answers.
#pragma once

#include "Base/Abstract.h"
#include "Base/Assert.h"
#include "Base/Log.h"
#include "Base/ObjectModelHooks.h"
#include "Base/SerialHooks.h"

namespace QEN::detail {

inline void LogError(const String& text)
{
    Log(Root::Enum_LogProcess::E_Engine, Root::Enum_LogLevel::E_Error, text);
}

inline void LogWarning(const String& text)
{
    Log(Root::Enum_LogProcess::E_Engine, Root::Enum_LogLevel::E_Warning, text);
}

inline String NodeURI(const StrongPtr<Root::APINode>& node)
{
    auto uri = GetObjectModelHooks().TypeURI;
    if (!node || !uri)
        return "void";
    return uri(node);
}

inline StrongPtr<Root::APINode> TypeOf(const Abstract* object)
{
    if (!object)
        return {};
    return object->GetType(false).lock();
}

inline bool IsA(const StrongPtr<Root::APINode>& type, const StrongPtr<Root::APINode>& base)
{
    if (!type || !base)
        return false;
    if (type == base)
        return true;
    auto isA = GetSerialHooks().IsA;
    return isA && isA(type, base);
}

inline int32_t NodeType(const StrongPtr<Root::APINode>& node)
{
    auto nodeType = GetSerialHooks().NodeType;
    return node && nodeType ? nodeType(node) : -1;
}

inline StrongPtr<Root::APINode> FindURI(const String& uri, const StrongPtr<Abstract>& domain)
{
    auto findURI = GetSerialHooks().FindURI;
    if (uri.empty() || uri == "void" || !findURI)
        return {};
    return findURI(uri, domain);
}

inline StrongPtr<Abstract> NewInstance(const StrongPtr<Root::APINode>& type)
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

// Node type numbers of Root::Enum_APINodeType used here.
constexpr int32_t NodeTypeArg = 8;
constexpr int32_t NodeTypeUnresolved = 12;

} // namespace QEN::detail
