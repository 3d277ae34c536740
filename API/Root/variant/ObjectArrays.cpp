// Equality of object handles by their run-time type.
#include "API/Root/variant/ObjectArrays.h"

#include "API/Root/tree/APINode.h"
#include "API/Root/tree/APINodeInternal.h"

namespace Root {

bool ObjectEquals(const QEN::StrongPtr<QEN::Abstract>& a, const QEN::StrongPtr<QEN::Abstract>& b)
{
    if (a.Ptr() == b.Ptr())
        return true;
    if (!a || !b)
        return false;
    const detail::NestedObjectComparison nested;
    if (nested.TooDeep())
        return false;
    QEN::StrongPtr<APINode> type = Root::NodeOf(a->GetType(false));
    if (type != Root::NodeOf(b->GetType(false)))
        return false;
    // The type's equality takes the objects as their own classes.
    if (type && type->Get_EqualFunction())
        return type->CompareStructure(dynamic_cast<const void*>(a.Ptr()), dynamic_cast<const void*>(b.Ptr()));
    return a->MatchEntries(*b);
}

} // namespace Root
