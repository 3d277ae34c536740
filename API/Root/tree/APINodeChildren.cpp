// Root::APINode children: adding with the parent link, moving, and collecting nodes without repeats.
#include "API/Root/tree/APINode.h"

#include "Base/Log.h"
#include "Base/Serial.h"

#include <cstdint>
#include <unordered_set>

namespace Root {

namespace {

// What a live object's block counts when nothing but the object itself observes it: its own weak self handle and
// the owners' share.
constexpr int32_t kOwnWeakCount = 2;

// A node with a Parent link to `node` holds a weak handle to it; with no weak handle but its own, nothing has the
// node above it, and no climb needs to look for it.
bool NothingLinksUpTo(const APINode& node)
{
    return node.ThisHandle().WeakCount() <= kOwnWeakCount;
}

// Follows the Parent links from `from` up to the top, calling visit on each node above it until visit answers true.
// The checked writes never close a loop, but one made by other means must not make the climb endless: it ends once
// a node repeats (Brent's check: the marked node moves up at each power of two, so a loop meets it again).
template <class Visit> bool AnyAbove(const APINode& from, const Visit& visit)
{
    const APINode* mark = &from;
    size_t steps = 0;
    size_t span = 1;
    for (const APINode* at = from.Parent.PtrIfAlive(); at && at != mark; at = at->Parent.PtrIfAlive()) {
        if (visit(*at))
            return true;
        if (++steps == span) {
            mark = at;
            span *= 2;
            steps = 0;
        }
    }
    return false;
}

// Whether `node` is `holder` or lies above it: holding it would close a loop that every walk of the tree, up or down,
// would follow forever.
bool IsAtOrAbove(const APINode& node, const APINode& holder)
{
    if (&node == &holder)
        return true;
    if (NothingLinksUpTo(node))
        return false;
    return AnyAbove(holder, [&](const APINode& above) { return &above == &node; });
}

void ReportOwnAncestor(const APINode& child)
{
    QEN::LogError("An API node cannot hold itself or a node above it: " + child.Name);
}

} // namespace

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
    // Checked before anything changes: a script's empty handle is refused with the list left as it was. The nodes
    // above this one are gathered once, however many children there are.
    std::unordered_set<const APINode*> above;
    bool gathered = false;
    for (const QEN::StrongPtr<APINode>& child : children) {
        const APINode* node = QEN::CheckPointer(child);
        bool refused = node == this;
        if (!refused && !NothingLinksUpTo(*node)) {
            if (!gathered) {
                AnyAbove(*this, [&](const APINode& at) { return !above.insert(&at).second; });
                gathered = true;
            }
            refused = above.count(node) != 0;
        }
        if (refused) {
            ReportOwnAncestor(*node);
            return;
        }
    }
    Children = children;
    // The cache's index of the children's names holds the list it replaced.
    ChildNameCache.Clear();
    const QEN::WeakPtr<APINode> self = GetThis();
    for (const QEN::StrongPtr<APINode>& child : Children)
        child->Parent = self;
}

void APINode::Func__Add_Children(const QEN::StrongPtr<APINode>& child)
{
    if (IsAtOrAbove(*QEN::CheckPointer(child), *this)) {
        ReportOwnAncestor(*child);
        return;
    }
    Children.push_back(child);
    child->Parent = GetThis();
}

void APINode::Func__InsertAt_Children(int32_t index, const QEN::StrongPtr<APINode>& child)
{
    if (IsAtOrAbove(*QEN::CheckPointer(child), *this)) {
        ReportOwnAncestor(*child);
        return;
    }
    // The array reports an index past its end and appends: the child is linked where it went.
    const int32_t size = int32_t(Children.size());
    const int32_t stored = uint32_t(index) <= uint32_t(size) ? index : size;
    Children.InsertAt(index, child);
    Children[size_t(stored)]->Parent = GetThis();
}

void APINode::Func__Insert_Children(const QEN::StrongPtr<APINode>& existing, const QEN::StrongPtr<APINode>& child)
{
    for (size_t i = 0; i < Children.size(); ++i) {
        if (Children[i].Ptr() == existing.Ptr()) {
            Func__InsertAt_Children(int32_t(i), child);
            return;
        }
    }
}

void APINode::Func__SetAt_Children(int32_t index, const QEN::StrongPtr<APINode>& child)
{
    if (IsAtOrAbove(*QEN::CheckPointer(child), *this)) {
        ReportOwnAncestor(*child);
        return;
    }
    // An index outside the array is only reported: nothing is stored, no link made.
    if (uint32_t(index) >= uint32_t(Children.size())) {
        Children.at(index);
        return;
    }
    Children[size_t(index)] = child;
    child->Parent = GetThis();
    ChildNameCache.Clear();
}

void APINode::Func__SetBackAt_Children(int32_t index, const QEN::StrongPtr<APINode>& child)
{
    // Counted from the end; an index that far out is reported as the lowest one.
    const int64_t target = int64_t(Children.size()) - int64_t(index) - 1;
    Func__SetAt_Children(target < INT32_MIN ? INT32_MIN : int32_t(target), child);
}

void APINode::Set_Parent(const QEN::WeakPtr<APINode>& parent)
{
    const APINode* above = parent.PtrIfAlive();
    if (above && IsAtOrAbove(*this, *above)) {
        QEN::LogError("An API node cannot hold itself or a node above it: " + Name);
        return;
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
