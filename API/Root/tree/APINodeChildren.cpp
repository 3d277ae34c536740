// Root::APINode children: adding with the parent link, moving, and collecting nodes without repeats.
#include "API/Root/tree/APINode.h"

#include "Base/Log.h"
#include "Base/Serial.h"

namespace Root {

void APINode::AddChild(const QEN::StrongPtr<APINode>& child)
{
    QEN::CheckPointer(child)->Parent = Self();
    Children.push_back(child);
}

void APINode::InsertChild(int32_t index, const QEN::StrongPtr<APINode>& child)
{
    QEN::CheckPointer(child)->Parent = Self();
    Children.InsertAt(index, child);
}

void APINode::Set_Children(const QEN::Array<QEN::StrongPtr<APINode>>& children)
{
    // Checked before anything changes: a script's empty handle is refused with the list left as it was.
    for (const QEN::StrongPtr<APINode>& child : children) {
        QEN::CheckPointer(child);
        // This node or one above it as its own child would make every walk of the tree endless.
        QEN::StrongPtr<APINode> above = Self();
        for (int depth = 0; above && depth < 100000; above = above->Parent.lock(), ++depth) {
            if (above == child) {
                QEN::LogError("An API node cannot hold itself or a node above it: " + child->Name);
                return;
            }
        }
    }
    Children = children;
    for (const QEN::StrongPtr<APINode>& child : Children)
        child->Parent = Self();
}

void APINode::Set_Parent(const QEN::WeakPtr<APINode>& parent)
{
    // The links up are acyclic, so the climb ends; nothing can release a node above while it climbs.
    for (const APINode* above = parent.PtrIfAlive(); above; above = above->Parent.PtrIfAlive()) {
        if (above == this) {
            QEN::LogError("An API node cannot hold itself or a node above it: " + Name);
            return;
        }
    }
    Parent = parent;
}

void APINode::MoveChild(QEN::Array<QEN::StrongPtr<APINode>>& children, int32_t indexSource, int32_t indexDestination)
{
    QEN::Serial::MoveElement(children, indexSource, indexDestination);
}

bool APINode::AddIfAbsent(QEN::Array<QEN::StrongPtr<APINode>>& nodes, const QEN::StrongPtr<APINode>& node)
{
    for (const QEN::StrongPtr<APINode>& entry : nodes) {
        if (entry == node)
            return false;
    }
    nodes.push_back(node);
    return true;
}

} // namespace Root
