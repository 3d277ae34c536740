// QEN::ApiBuilder: the tree's root, dotted look-up, tree walks, description reading and cache clearing.
#include "Engine/ApiBuilder.h"

#include "API/Root/APINode.h"
#include "API/Root/SystemInfo.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/SerialXMLRead.h"
#include "Base/StringUtil.h"

#include <algorithm>

namespace QEN {

std::unique_ptr<ApiBuilder> gAPI;

String (*ApiBuilder::sAppNodeName)() = nullptr;

namespace {

void FlushNode(Root::APINode& node)
{
    node.ChildNameCache.Clear();
    for (const StrongPtr<Root::APINode>& child : node.Children) {
        if (child)
            FlushNode(*child);
    }
}

// Decided once: a server keeps no path cache, so nodes it replaces at run time are always found afresh.
bool CacheEnabled()
{
    static const bool enabled = Root::SystemInfo::LaunchMode != Root::Enum_SystemLaunchMode::E_Server
        && Root::SystemInfo::LaunchMode != Root::Enum_SystemLaunchMode::E_Master;
    return enabled;
}

int KindRank(const StrongPtr<Root::APINode>& node)
{
    if (node->Is(Root::Enum_APINodeType::E_enum) || node->Is(Root::Enum_APINodeType::E_flags))
        return int(Root::Enum_APINodeType::E_type);
    return node->NodeType;
}

} // namespace

ApiBuilder::ApiBuilder()
    : mRootNode(Root::APINode::Func__New())
{
    // The registration alone asks for thousands of names: the table is not grown step by step.
    m_cache.reserve(4096);
}

ApiBuilder::~ApiBuilder() = default;

StrongPtr<Root::APINode> ApiBuilder::Find(const String& uri)
{
    if (uri.empty())
        return nullptr;
    const bool useCache = CacheEnabled();
    if (useCache) {
        // A dead entry keeps answering null until ClearCache: the cache is the answer on a hit.
        auto cached = m_cache.find(uri);
        if (cached != m_cache.end())
            return cached->second.lock();
    }
    StringArray segments = SplitString(uri, ".");
    String alias = "App";
    if (sAppNodeName) {
        String name = sAppNodeName();
        if (!name.empty())
            alias = name;
    }
    if (!segments.empty() && segments[0] == "App")
        segments[0] = alias;

    StrongPtr<Root::APINode> node = FindPath(segments);
    if (!node) {
        segments.insert(segments.begin(), alias);
        node = FindPath(segments);
    }
    if (!node) {
        segments[0] = "Root";
        node = FindPath(segments);
    }
    if (node && useCache)
        m_cache[uri] = node;
    return node;
}

StrongPtr<Root::APINode> ApiBuilder::FindInRun(const char* uri)
{
    const std::string_view text(uri);
    const size_t dot = text.rfind('.');
    // The application node's alias and single names go the whole way.
    if (dot == std::string_view::npos || dot == 0 || text.substr(0, text.find('.')) == "App")
        return Find(String(text));
    const bool useCache = CacheEnabled();
    if (useCache) {
        auto cached = m_cache.find(text);
        if (cached != m_cache.end())
            return cached->second.lock();
    }
    const std::string_view parentPath = text.substr(0, dot);
    if (!m_runOpen || parentPath != m_runPath) {
        m_runOpen = true;
        m_runPath.assign(parentPath);
        m_runChildren.clear();
        // As Find's first try walks it, child-name caches included.
        m_runParent = FindPath(SplitString(m_runPath, "."));
        // A parent whose own cache answers some names is asked the way Find asks it, name by name.
        m_runParentCached = m_runParent && m_runParent->ChildNameCache.Get_Size() != 0;
        if (m_runParent && !m_runParentCached) {
            m_runChildren.reserve(m_runParent->Children.size());
            for (const StrongPtr<Root::APINode>& child : m_runParent->Children) {
                if (child)
                    m_runChildren.emplace_back(child->Name, child.Ptr());
            }
            std::stable_sort(m_runChildren.begin(), m_runChildren.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
        }
    }
    const std::string_view name = text.substr(dot + 1);
    StrongPtr<Root::APINode> node;
    if (m_runParentCached) {
        node = FindChildStep(*m_runParent, name);
    } else if (m_runParent) {
        // The sort is stable: the first child of a name is the one a walk over the children meets first.
        auto found = std::lower_bound(m_runChildren.begin(), m_runChildren.end(), name,
            [](const auto& entry, std::string_view wanted) { return entry.first < wanted; });
        if (found != m_runChildren.end() && found->first == name)
            node = found->second->Self();
    }
    if (!node)
        return Find(String(text));
    if (useCache)
        m_cache.emplace(String(text), node);
    return node;
}

StrongPtr<Root::APINode> ApiBuilder::FindChildStep(Root::APINode& parent, std::string_view name)
{
    // The last step of Func_FindChild: the parent's cache, else its first child of the name, which the cache
    // then keeps.
    if (StrongPtr<Abstract> cached = parent.ChildNameCache.Get(name).lock())
        return StaticCast<Root::APINode>(cached);
    for (const StrongPtr<Root::APINode>& child : parent.Children) {
        if (child && child->Name == name) {
            parent.ChildNameCache.Set(name, child);
            return child;
        }
    }
    return nullptr;
}

void ApiBuilder::ForgetRun()
{
    m_runOpen = false;
    m_runParentCached = false;
    m_runParent.reset();
    m_runChildren.clear();
}

StrongPtr<Root::APINode> ApiBuilder::FindPath(const StringArray& segments) const
{
    QEN_ASSERT(mRootNode);
    return mRootNode->Func_FindChild(segments, false);
}

StrongPtr<Root::APINode> ApiBuilder::NextNode(
    const StrongPtr<Root::APINode>& node, const StrongPtr<Root::APINode>& stop)
{
    // A walk asks for the node after the one it was given last: where that one sits among its siblings is
    // tried before a search (checked, so a stale place only costs the search). One per thread: walks on
    // different threads must not share it.
    thread_local size_t s_hintIndex = 0;
    CheckPointer(node);
    if (!node->Children.empty()) {
        s_hintIndex = 0;
        return node->Children[0];
    }
    StrongPtr<Root::APINode> current = node;
    while (true) {
        if (current->Is(Root::Enum_APINodeType::E_root))
            return nullptr;
        StrongPtr<Root::APINode> parent = current->Parent.lock();
        if (!parent || current == stop)
            return nullptr;
        const auto& siblings = parent->Children;
        auto at = s_hintIndex < siblings.size() && siblings[s_hintIndex] == current
            ? siblings.begin() + static_cast<std::ptrdiff_t>(s_hintIndex)
            : std::find(siblings.begin(), siblings.end(), current);
        if (at != siblings.end() && at + 1 != siblings.end()) {
            s_hintIndex = static_cast<size_t>(at + 1 - siblings.begin());
            return *(at + 1);
        }
        current = parent;
    }
}

std::vector<StrongPtr<Root::APINode>> ApiBuilder::GetDerivedTypes(const StrongPtr<Root::APINode>& type) const
{
    std::vector<StrongPtr<Root::APINode>> result;
    for (StrongPtr<Root::APINode> node = mRootNode; node; node = NextNode(node)) {
        if (node != type && node->Is(Root::Enum_APINodeType::E_class) && node->Func_IsA(type))
            result.push_back(node);
    }
    return result;
}

void ApiBuilder::SortChildren(const StrongPtr<Root::APINode>& node)
{
    CheckPointer(node);
    for (const StrongPtr<Root::APINode>& child : node->Children) {
        if (child)
            SortChildren(child);
    }
    std::stable_sort(node->Children.begin(), node->Children.end(),
        [](const StrongPtr<Root::APINode>& a, const StrongPtr<Root::APINode>& b) {
            if (!a)
                return false;
            if (!b)
                return true;
            return KindRank(a) < KindRank(b);
        });
}

StrongPtr<Root::APINode> ApiBuilder::ReadPluginXML(SerialXMLRead& reader)
{
    StrongPtr<Root::APINode> module = Root::APINode::Func__New();
    mRootNode->AddChild(module);
    reader.SetParentObject(mRootNode);
    Root::APINode::sReadingDescription = true;
    module->Serialize(&reader);
    Root::APINode::sReadingDescription = false;
    reader.SetParentObject(nullptr);
    return module;
}

StrongPtr<Root::APINode> ApiBuilder::ReadPluginText(const String& xml)
{
    SerialXMLRead reader;
    reader.Parse(xml);
    return ReadPluginXML(reader);
}

void ApiBuilder::BindType(const String& name, WeakPtr<Root::APINode>& type, const TypeCallbacks& callbacks)
{
    StrongPtr<Root::APINode> node = Find(name);
    if (!node) {
        // The editor's own plug-ins are not part of a player run.
        const bool editorType = name.rfind("Editor.", 0) == 0;
        if (!(editorType && Root::SystemInfo::LaunchMode == Root::Enum_SystemLaunchMode::E_Client))
            Log(Root::Enum_LogProcess::E_Engine, Root::Enum_LogLevel::E_Error, "Could not register type.");
        return;
    }
    type = node;
    node->SerializeFunction = callbacks.serialize;
    node->CopyFunction = callbacks.copy;
    node->ReleaseFunction = callbacks.release;
    node->EqualFunction = callbacks.equal;
}

void ApiBuilder::ResolveIntrinsics()
{
    struct Entry {
        const char* name;
        StrongPtr<Root::APINode>* handle;
    };
    const Entry entries[] = { { "byte", &mByte }, { "short", &mShort }, { "int", &mInt }, { "Long", &mLong },
        { "float", &mFloat }, { "double", &mDouble }, { "bool", &mBool }, { "String", &mString },
        { "LocalizedString", &mLocalizedString }, { "Abstract", &mAbstract }, { "Resource", &mResource },
        { "Stream", &mStream }, { "StreamMemory", &mStreamMemory } };
    for (const Entry& entry : entries)
        *entry.handle = Find(entry.name);
    if (mAbstract && !mAbstract->NewFunction) {
        RegisterType<Abstract>("Abstract");
        mAbstract->NewFunction = [] { return NewPtr<Abstract>(); };
    }
}

void ApiBuilder::ClearCache()
{
    ForgetRun();
    m_cache.clear();
    FlushNode(*mRootNode);
}

} // namespace QEN
