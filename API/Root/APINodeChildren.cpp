// Root::APINode children: adding with the parent link, moving, and collecting nodes without repeats.
#include "API/Root/APINode.h"

#include "Base/Serial.h"

namespace Root {

// Keeps child lists and parent links in step: adding or inserting points the child's Parent at
// this node before storing it. An earlier parent's list is not touched. The two list helpers work
// on the array they are given and leave parent links alone.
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

void APINode::MoveChild(QEN::Array<QEN::StrongPtr<APINode>>& children, int32_t indexSource, int32_t indexDestination)
{
    QEN::Serial::MoveElement(children, indexSource, indexDestination);
}

bool APINode::AddIfAbsent(QEN::Array<QEN::StrongPtr<APINode>>& nodes, const QEN::StrongPtr<APINode>& node)
{
    for (const QEN::StrongPtr<APINode>& entry : nodes) {
        // The list stays unchanged, and false tells the caller the node was already there.
        if (entry == node)
            return false;
    }
    nodes.push_back(node);
    return true;
}

} // namespace Root
