// A weak handle to an API type node kept beside the node's URI, so that the type is found again when its node was
// replaced (a description read anew): the body of a type-reference property's Get_ and Set_ accessors.
#pragma once

#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Ptr.h"
#include "Base/String.h"

namespace QEN::Glue {

struct TypeReference {
    WeakPtr<Root::APINode> node;
    // The URI of the node last set; empty when the handle set was empty or expired.
    String uri;

    void Set(WeakPtr<Root::APINode> value)
    {
        node = std::move(value);
        String text;
        if (StrongPtr<Root::APINode> held = node.lock())
            text = CheckPointer(held)->GetURI();
        uri = std::move(text);
    }

    // An expired handle is looked up again by its URI (an unknown URI gives an unresolved node); an empty URI looks
    // nothing up.
    WeakPtr<Root::APINode>& Get()
    {
        if (!node.lock() && !uri.empty())
            node = Root::APINode::Func_FindURI(uri);
        return node;
    }
};

} // namespace QEN::Glue
