// API nodes: paths, look-up, type tests and calls.
#include "API/Root/APINode.h"

#include "API/Root/Script.h"

namespace Root {

namespace {

QEN::WeakPtr<APINode> g_treeRoot;

// A base chain longer than this is a loop in a broken tree.
constexpr int kMaxChainLength = 256;

// The names from below the tree's root down to the node.
QEN::StringArray PathNames(const APINode& node)
{
    QEN::StringArray names;
    names.push_back(node.Name);
    for (QEN::StrongPtr<APINode> owner = node.GetOwner(); owner && owner->NodeType != Enum_APINodeType::E_root;
         owner = owner->GetOwner())
        names.insert(names.begin(), owner->Name);
    return names;
}

String Join(const QEN::StringArray& names, const char* separator)
{
    String text;
    for (const String& name : names)
        text += (text.empty() ? "" : separator) + name;
    return text;
}

} // namespace

int32_t GetBitIndex(uint32_t value)
{
    for (int32_t bit = 0; bit < 32; ++bit) {
        if (value == (1u << bit))
            return bit;
    }
    return -1;
}

String APINode::GetURI() const
{
    return Join(PathNames(*this), ".");
}

String APINode::GetIdentifierPath(int32_t flag) const
{
    return Join(PathNames(*this), "::");
}

void APINode::AddChild(const QEN::StrongPtr<APINode>& child)
{
    CheckPointer(child)->mOwner = GetThis();
    Children.push_back(child);
}

bool APINode::IsA(const QEN::StrongPtr<APINode>& type) const
{
    if (!type)
        return false;
    const APINode* node = this;
    QEN::StrongPtr<APINode> hold;
    for (int steps = 0; node && steps < kMaxChainLength; ++steps) {
        if (node == type.Ptr())
            return true;
        hold = node->Get_Type().lock();
        if (hold.Ptr() == this)
            return false;
        node = hold.Ptr();
    }
    return false;
}

bool APINode::IsEnumInt() const
{
    return NodeType == Enum_APINodeType::E_enum || NodeType == Enum_APINodeType::E_flags;
}

bool APINode::IsString() const
{
    QEN::StrongPtr<APINode> stringType = FindURI("String");
    return stringType && IsA(stringType);
}

bool APINode::IsIntrinsic() const
{
    return (NodeType == Enum_APINodeType::E_type || NodeType == Enum_APINodeType::E_class)
        && HasFlag(Flags, Enum_APINodeFlags::E_intrinsic);
}

bool APINode::HasInstanceParameter() const
{
    if (NodeType != Enum_APINodeType::E_property && NodeType != Enum_APINodeType::E_function
        && NodeType != Enum_APINodeType::E_event)
        return false;
    QEN::StrongPtr<APINode> owner = GetOwner();
    return owner && owner->NodeType == Enum_APINodeType::E_class && !HasFlag(Flags, Enum_APINodeFlags::E_static);
}

QEN::StrongPtr<APINode> APINode::OverrideDestination() const
{
    QEN::StrongPtr<APINode> owner = GetOwner();
    if (!HasFlag(Flags, Enum_APINodeFlags::E_override) || !owner)
        return nullptr;
    QEN::StrongPtr<APINode> level = owner->Get_Type().lock();
    for (int steps = 0; level && level != owner && steps < kMaxChainLength; ++steps) {
        for (const QEN::StrongPtr<APINode>& child : level->Children) {
            if (child && child->Name == Name)
                return child;
        }
        level = level->Get_Type().lock();
    }
    return nullptr;
}

QEN::StrongPtr<APINode> APINode::FindChild(const QEN::StringArray& names, int32_t flag)
{
    QEN::StrongPtr<APINode> node = GetThis().lock();
    for (const String& name : names) {
        QEN::StrongPtr<APINode> next;
        auto cached = node->ChildNameCache.find(name);
        if (cached != node->ChildNameCache.end())
            next = cached->second.lock();
        if (!next) {
            for (const QEN::StrongPtr<APINode>& child : node->Children) {
                if (child && child->Name == name) {
                    next = child;
                    node->ChildNameCache[name] = child;
                    break;
                }
            }
        }
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

void APINode::Call(const QEN::Array<Variant>& arguments, const QEN::StrongPtr<QEN::Abstract>& self)
{
    if (NodeType == Enum_APINodeType::E_unresolved || !Caller)
        return;
    Caller(arguments, self);
}

QEN::StrongPtr<APINode> APINode::FindURI(const String& uri)
{
    QEN::StrongPtr<APINode> root = g_treeRoot.lock();
    if (uri.empty() || uri == "void" || !root)
        return nullptr;
    QEN::StringArray names;
    size_t start = 0;
    for (size_t dot = uri.find('.'); dot != String::npos; start = dot + 1, dot = uri.find('.', start))
        names.push_back(uri.substr(start, dot - start));
    names.push_back(uri.substr(start));
    return root->FindChild(names, 0);
}

void APINode::SetTreeRoot(const QEN::StrongPtr<APINode>& root)
{
    g_treeRoot = root;
}

QEN::StrongPtr<APINode> APINode::GetTreeRoot()
{
    return g_treeRoot.lock();
}

} // namespace Root
