// QEN::ApiBuilder, least form: the tree's root, dotted look-up, description reading and cache flushing.
#include "Engine/ApiBuilder.h"

#include "API/Root/APINode.h"
#include "Base/SerialXMLRead.h"
#include "Base/StringUtil.h"

namespace QEN {

std::unique_ptr<ApiBuilder> gAPI;

namespace {

void FlushNode(Root::APINode& node)
{
    node.ChildNameCache.Clear();
    for (const StrongPtr<Root::APINode>& child : node.Children) {
        if (child)
            FlushNode(*child);
    }
}

} // namespace

ApiBuilder::ApiBuilder()
    : mRoot(Root::APINode::Func__New())
{
}

ApiBuilder::~ApiBuilder() = default;

StrongPtr<Root::APINode> ApiBuilder::Find(const String& uri)
{
    auto cached = m_cache.find(uri);
    if (cached != m_cache.end()) {
        if (StrongPtr<Root::APINode> node = cached->second.lock())
            return node;
    }
    StringArray segments = SplitString(uri, ".");
    StrongPtr<Root::APINode> node = mRoot->Func_FindChild(segments);
    // Types of the Root module are addressed by their bare names.
    if (!node && segments.size() == 1) {
        if (StrongPtr<Root::APINode> rootModule = mRoot->Func_FindChild({ "Root" })) {
            StrongPtr<Root::APINode> type = rootModule->Func_FindChild(segments);
            if (type && type->Is(Root::Enum_APINodeType::E_type))
                node = type;
        }
    }
    if (node)
        m_cache[uri] = node;
    return node;
}

StrongPtr<Root::APINode> ApiBuilder::ReadPluginXML(SerialXMLRead& reader)
{
    StrongPtr<Root::APINode> module = Root::APINode::Func__New();
    mRoot->AddChild(module);
    reader.SetParentObject(mRoot);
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
        *entry.handle = Find(entry.name) ? Find(entry.name) : Find(String("Root.") + entry.name);
}

void ApiBuilder::FlushCaches()
{
    m_cache.clear();
    FlushNode(*mRoot);
}

} // namespace QEN
