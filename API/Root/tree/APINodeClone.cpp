// Root::APINode copying, subtree cloning with redirected type references, and the node and object equality.
#include "API/Root/tree/APINodeInternal.h"

#include "API/Root/resources/Image.h"
#include "API/Root/script/Script.h"

namespace Root {

using namespace detail;

namespace {

void ClearCloneDestinations(APINode& node)
{
    node.CloneDestination.reset();
    for (const QEN::StrongPtr<APINode>& child : node.Children) {
        if (child)
            ClearCloneDestinations(*child);
    }
}

// References to nodes that were cloned lead to their copies.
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
    for (const QEN::StrongPtr<APINode>& child : node.Children) {
        if (child)
            changed = RedirectReferences(*child) || changed;
    }
    return changed;
}

bool SameObject(const QEN::WeakPtr<QEN::Abstract>& a, const QEN::WeakPtr<QEN::Abstract>& b)
{
    return a.lock().Ptr() == b.lock().Ptr();
}

} // namespace

namespace detail {

bool ObjectsEqual(const QEN::StrongPtr<QEN::Abstract>& a, const QEN::StrongPtr<QEN::Abstract>& b)
{
    if (a.Ptr() == b.Ptr())
        return true;
    if (!a || !b)
        return false;
    QEN::StrongPtr<APINode> type = a->GetType().lock();
    if (type != b->GetType().lock())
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

QEN::StrongPtr<APINode> APINode::CloneTree(bool withChildren) const
{
    QEN::StrongPtr<APINode> copy = QEN::NewPtr<APINode>(*this);
    CloneObject(copy.Ptr(), *this);
    copy->Children.clear();
    // The copied cache names the source's children, which the copy does not hold.
    copy->ChildNameCache.Clear();
    copy->Parent.reset();
    copy->CloneSource = Self();
    copy->CloneDestination.reset();
    // The clone links are bookkeeping of the source, not part of its value.
    auto& source = const_cast<APINode&>(*this);
    ClearCloneDestinations(source);
    source.CloneDestination = copy;
    if (withChildren) {
        for (const QEN::StrongPtr<APINode>& child : Children) {
            QEN::StrongPtr<APINode> childCopy = QEN::StaticCast<APINode>(QEN::CheckPointer(child)->AbstractClone());
            childCopy->Parent = copy;
            copy->Children.push_back(childCopy);
        }
    }
    // Pointers (single or in arrays) are cloned again here. Any other value was copied whole with the node, so a
    // second copy would give back the same value; only the type URI is cleared, as the assignment clears it.
    constexpr int32_t owning = int32_t(Enum_APINodeFlags::E_pointer) | int32_t(Enum_APINodeFlags::E_array);
    if (Variant* defaultObject = copy->StoredDefaultObject()) {
        if (defaultObject->Flags & owning)
            *defaultObject = defaultObject->Clone();
        else
            defaultObject->TypeURI.clear();
    }
    RedirectReferences(*copy);
    copy->PostInit();
    return copy;
}

bool APINode::Equal(const APINode& a, const APINode& b)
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
    if (!NodeArraysEqual(a.Children, b.Children, -1))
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

bool APINode::EqualValues(const void* a, const void* b)
{
    return Equal(*static_cast<const APINode*>(static_cast<const QEN::Abstract*>(a)),
        *static_cast<const APINode*>(static_cast<const QEN::Abstract*>(b)));
}

} // namespace Root
