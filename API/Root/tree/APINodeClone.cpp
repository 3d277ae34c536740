// Root::APINode copying, subtree cloning with redirected type references, and the node and object equality.
#include "API/Root/tree/APINodeInternal.h"

#include "API/Root/resources/Image.h"
#include "API/Root/script/Script.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Root {

using namespace detail;

namespace {

// Every node of the subtree once, parents before their children, without recursion: a node listed under two parents,
// or above itself, is not walked again.
template <class Visit> void WalkSubtreeOnce(APINode& top, Visit&& visit)
{
    std::vector<APINode*> pending { &top };
    std::unordered_set<const APINode*> seen;
    while (!pending.empty()) {
        APINode* node = pending.back();
        pending.pop_back();
        if (!seen.insert(node).second)
            continue;
        visit(*node);
        for (size_t i = node->Children.size(); i-- > 0;) {
            if (APINode* child = node->Children[i].Ptr())
                pending.push_back(child);
        }
    }
}

// The same walk for a visit that changes nothing when repeated. Most subtrees cloned are a node and a few arguments:
// they are walked on the stack, without the seen-set; a larger one, or one that lists a node twice or above itself
// (which the step budget catches), is walked again by the general walk.
template <class Visit> void WalkSubtree(APINode& top, Visit&& visit)
{
    constexpr size_t kStackNodes = 32;
    constexpr size_t kStepBudget = 64;
    APINode* pending[kStackNodes];
    size_t count = 0;
    size_t steps = 0;
    pending[count++] = &top;
    while (count > 0) {
        APINode* node = pending[--count];
        if (++steps > kStepBudget) {
            WalkSubtreeOnce(top, visit);
            return;
        }
        visit(*node);
        for (size_t i = node->Children.size(); i-- > 0;) {
            APINode* child = node->Children[i].Ptr();
            if (!child)
                continue;
            if (count == kStackNodes) {
                WalkSubtreeOnce(top, visit);
                return;
            }
            pending[count++] = child;
        }
    }
}

// A reference to a node that was cloned leads to its copy.
bool RedirectReferences(APINode& node)
{
    bool changed = false;
    if (QEN::StrongPtr<APINode> type = node.Get_Type().lock()) {
        if (QEN::StrongPtr<APINode> destination = type->CloneDestination.lock()) {
            node.Set_Type(destination);
            changed = true;
        }
    }
    if (Variant* defaultObject = node.StoredDefaultObject()) {
        if (QEN::StrongPtr<APINode> type = defaultObject->Get_Type()) {
            if (QEN::StrongPtr<APINode> destination = type->CloneDestination.lock()) {
                defaultObject->Set_Type(destination);
                changed = true;
            }
        }
    }
    return changed;
}

bool SameObject(const QEN::WeakPtr<QEN::Abstract>& a, const QEN::WeakPtr<QEN::Abstract>& b)
{
    return a.lock().Ptr() == b.lock().Ptr();
}

} // namespace

namespace detail {

namespace {
thread_local int32_t t_nestedComparisons = 0;
} // namespace

NestedObjectComparison::NestedObjectComparison()
    : m_tooDeep(++t_nestedComparisons > kMaxNestedComparisons)
{
    if (m_tooDeep && t_nestedComparisons == kMaxNestedComparisons + 1)
        QEN::LogError("Objects nested in each other's values deeper than " + std::to_string(kMaxNestedComparisons)
            + " levels are not compared.");
}

NestedObjectComparison::~NestedObjectComparison()
{
    --t_nestedComparisons;
}

bool ObjectsEqual(const QEN::StrongPtr<QEN::Abstract>& a, const QEN::StrongPtr<QEN::Abstract>& b)
{
    if (a.Ptr() == b.Ptr())
        return true;
    if (!a || !b)
        return false;
    const NestedObjectComparison nested;
    if (nested.TooDeep())
        return false;
    QEN::StrongPtr<APINode> type = Root::NodeOf(a->GetType());
    if (type != Root::NodeOf(b->GetType()))
        return false;
    if (type && type->Get_EqualFunction())
        return type->CompareStructure(a.Ptr(), b.Ptr());
    const auto* nodeA = dynamic_cast<const APINode*>(a.Ptr());
    const auto* nodeB = dynamic_cast<const APINode*>(b.Ptr());
    if (nodeA && nodeB)
        return nodeA->VariantTypeMatches(*nodeB);
    return a->MatchEntries(*b);
}

bool NodesEqual(const QEN::StrongPtr<APINode>& a, const QEN::StrongPtr<APINode>& b)
{
    return ObjectsEqual(a, b);
}

bool NodeArraysEqual(
    const QEN::Array<QEN::StrongPtr<APINode>>& a, const QEN::Array<QEN::StrongPtr<APINode>>& b, int32_t count)
{
    size_t pairs;
    if (count == -1) {
        if (a.size() != b.size())
            return false;
        pairs = a.size();
    } else {
        pairs = static_cast<size_t>(count);
        if (count < 0 || a.size() < pairs || b.size() < pairs)
            return false;
    }
    for (size_t i = 0; i < pairs; ++i) {
        if (!NodesEqual(a[i], b[i]))
            return false;
    }
    return true;
}

} // namespace detail

void APINode::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    *this = *static_cast<const APINode*>(QEN::CheckPointer(other));
}

QEN::StrongPtr<QEN::Abstract> APINode::AbstractClone() const
{
    return CloneTree(true);
}

QEN::StrongPtr<APINode> APINode::CloneAlone() const
{
    return CloneTree(false);
}

namespace {

// The first clone steps for one node: the member-wise copy without children or parent, and the clone links.
QEN::StrongPtr<APINode> CopyNode(const APINode& source)
{
    QEN::StrongPtr<APINode> copy = QEN::NewPtr<APINode>(source);
    QEN::Abstract::CloneObject(copy.Ptr(), source);
    copy->Children.clear();
    // The copied cache names the source's children, which the copy does not hold.
    copy->ChildNameCache.Clear();
    copy->Parent.reset();
    copy->CloneSource = source.Self();
    copy->CloneDestination.reset();
    // The clone links are bookkeeping of the source, not part of its value.
    const_cast<APINode&>(source).CloneDestination = copy;
    return copy;
}

// The clone steps after a node's children are copied: its own default object, its references, its set-up. The
// default object's clone is one level of the clone depth: one that holds the node again (or a script of its tree)
// ends in a shared object, with the clone's warning, instead of clones without end.
void FinishCopy(APINode& copy)
{
    // Pointers (single or in arrays) are cloned again here. Any other value was copied whole with the node, so a
    // second copy would give back the same value; only the type URI is cleared, as the assignment clears it.
    constexpr int32_t owning = int32_t(Enum_APINodeFlags::E_pointer) | int32_t(Enum_APINodeFlags::E_array);
    if (Variant* defaultObject = copy.StoredDefaultObject()) {
        std::optional<QEN::Abstract::CloneLevel> level;
        if (defaultObject->Flags & owning)
            level.emplace(copy);
        if (level && !level->TooDeep())
            *defaultObject = defaultObject->Clone();
        else
            defaultObject->TypeURI.clear();
    }
    RedirectReferences(copy);
    copy.PostInit();
}

} // namespace

// The subtree is copied without recursion, each node after the ones above it and finished after its children. A
// node listed under several parents is copied once and listed under each copied parent; a node listed under one of
// its own descendants is left out of the copy with an Error, so that the copy is a tree of its own.
QEN::StrongPtr<APINode> APINode::CloneTree(bool withChildren) const
{
    WalkSubtree(const_cast<APINode&>(*this), [](APINode& node) { node.CloneDestination.reset(); });
    QEN::StrongPtr<APINode> copy = CopyNode(*this);
    if (!withChildren || Children.empty()) {
        FinishCopy(*copy);
        return copy;
    }
    struct Level {
        const APINode* source;
        QEN::StrongPtr<APINode> copy;
        size_t next;
    };
    std::vector<Level> levels { { this, copy, 0 } };
    std::unordered_map<const APINode*, QEN::StrongPtr<APINode>> copies { { this, copy } };
    std::unordered_set<const APINode*> onPath { this };
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.source->Children.size()) {
            FinishCopy(*level.copy);
            onPath.erase(level.source);
            levels.pop_back();
            continue;
        }
        const QEN::StrongPtr<APINode> child = level.source->Children[level.next++];
        const APINode& childSource = *QEN::CheckPointer(child);
        if (onPath.count(&childSource)) {
            QEN::LogError("An API node cannot hold itself or a node above it: " + childSource.Name);
            continue;
        }
        auto [found, added] = copies.try_emplace(&childSource);
        if (added) {
            found->second = CopyNode(childSource);
            found->second->Parent = level.copy;
        }
        level.copy->Children.push_back(found->second);
        if (added) {
            onPath.insert(&childSource);
            QEN::StrongPtr<APINode> childCopy = found->second;
            levels.push_back({ &childSource, std::move(childCopy), 0 });
        }
    }
    // References to nodes that were copied after the node holding them.
    WalkSubtree(*copy, RedirectReferences);
    return copy;
}

namespace {

struct NodePairHash {
    size_t operator()(const std::pair<const APINode*, const APINode*>& pair) const
    {
        return std::hash<const void*>()(pair.first) * 31 + std::hash<const void*>()(pair.second);
    }
};

// The members of the node equality but the children, in its order.
bool OwnMembersEqual(const APINode& a, const APINode& b)
{
    if (a.NodeType != b.NodeType || a.Name != b.Name)
        return false;
    if (a.Flags != b.Flags || a.NetworkFlags != b.NetworkFlags || a.GeneratedFlags != b.GeneratedFlags
        || a.EditorFlags != b.EditorFlags)
        return false;
    if (a.Type.lock().Ptr() != b.Type.lock().Ptr() && a.TypeURI != b.TypeURI)
        return false;
    if (a.Default != b.Default || a.Get_SerialDefault() != b.Get_SerialDefault())
        return false;
    if (a.Children.size() != b.Children.size())
        return false;
    if (a.Get_Alias() != b.Get_Alias() || a.Get_MAlias() != b.Get_MAlias() || a.Get_Section() != b.Get_Section()
        || a.Get_Category() != b.Get_Category() || a.Get_Description() != b.Get_Description()
        || a.Get_MDescription() != b.Get_MDescription())
        return false;
    if (!(a.TickCallInterval == b.TickCallInterval) || a.NetworkFunctionID != b.NetworkFunctionID)
        return false;
    if (!ObjectsEqual(a.Get_Icon(), b.Get_Icon()))
        return false;
    if (a.Visibility != b.Visibility || a.Difficulty != b.Difficulty || a.Get_Union() != b.Get_Union())
        return false;
    if (!ObjectsEqual(a.Get_BranchesScript(), b.Get_BranchesScript())
        || !ObjectsEqual(a.Get_GetterScript(), b.Get_GetterScript())
        || !ObjectsEqual(a.Get_SetterScript(), b.Get_SetterScript())
        || !ObjectsEqual(a.Get_EnumScript(), b.Get_EnumScript()) || !ObjectsEqual(a.Get_Script(), b.Get_Script()))
        return false;
    if (!SameObject(a.Get_UnresolvedDomain(), b.Get_UnresolvedDomain()))
        return false;
    if (a.ScopeIndex != b.ScopeIndex || a.Spawned != b.Spawned)
        return false;
    return a.VariantTypeMatches(b);
}

// How the object equality would compare two children: decided at once, or by the node equality itself.
enum class ChildVerdict { Equal, Unequal, Nodes };

ChildVerdict CompareChildren(const QEN::StrongPtr<APINode>& a, const QEN::StrongPtr<APINode>& b)
{
    if (a.Ptr() == b.Ptr())
        return ChildVerdict::Equal;
    if (!a || !b)
        return ChildVerdict::Unequal;
    QEN::StrongPtr<APINode> type = Root::NodeOf(a->GetType());
    if (type != Root::NodeOf(b->GetType()))
        return ChildVerdict::Unequal;
    if (type && type->Get_EqualFunction() == &APINode::EqualValues)
        return ChildVerdict::Nodes;
    return ObjectsEqual(a, b) ? ChildVerdict::Equal : ChildVerdict::Unequal;
}

} // namespace

// The children are compared without recursion, pair by pair. A pair met again (a node listed under two parents, or
// under itself) is not compared again: it is equal unless it already proved unequal, which ended the walk.
bool APINode::Equal(const APINode& a, const APINode& b)
{
    std::vector<std::pair<const APINode*, const APINode*>> pending { { &a, &b } };
    std::unordered_set<std::pair<const APINode*, const APINode*>, NodePairHash> seen;
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (!seen.insert({ x, y }).second)
            continue;
        if (!OwnMembersEqual(*x, *y))
            return false;
        for (size_t i = x->Children.size(); i-- > 0;) {
            switch (CompareChildren(x->Children[i], y->Children[i])) {
            case ChildVerdict::Equal:
                break;
            case ChildVerdict::Unequal:
                return false;
            case ChildVerdict::Nodes:
                pending.push_back({ x->Children[i].Ptr(), y->Children[i].Ptr() });
                break;
            }
        }
    }
    return true;
}

bool APINode::EqualValues(const void* a, const void* b)
{
    return Equal(*static_cast<const APINode*>(static_cast<const QEN::Abstract*>(a)),
        *static_cast<const APINode*>(static_cast<const QEN::Abstract*>(b)));
}

} // namespace Root
