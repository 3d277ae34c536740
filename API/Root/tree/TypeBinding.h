// Binding Root classes to their type nodes by hand, as the type registration does: a missing node is reported and
// passed by, never a stop.
#pragma once

#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"

namespace Root::detail {

// The type node of uri; a tree without it is reported ("Could not register type.") and the registration goes on
// with the next type.
inline QEN::StrongPtr<APINode> FindTypeNode(const char* uri)
{
    QEN::StrongPtr<APINode> node = APINode::FindExisting(uri);
    if (!node)
        QEN::ApiBuilder::ReportMissingTypeNode(uri);
    return node;
}

// FindTypeNode, the node found becoming T's; a missing one leaves T unbound.
template <class T> QEN::StrongPtr<APINode> BindTypeNode(const char* uri)
{
    QEN::StrongPtr<APINode> node = FindTypeNode(uri);
    if (node)
        T::sType = node;
    return node;
}

// Gives T's type node its URI look-up; a type left unbound is reported instead ("Type is not registered.").
template <class T> void RegisterURI(APINode::FindURIFunctionType lookUp)
{
    if (QEN::StrongPtr<APINode> node = Root::NodeOf(T::sType))
        node->Set_FindURI(lookUp);
    else
        QEN::ApiBuilder::ReportUnregisteredType();
}

} // namespace Root::detail
