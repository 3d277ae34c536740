// QEN::TypeNode: what the object model knows of the node that describes a class.
#pragma once

#include "Base/Abstract.h"

namespace QEN {

// The node of the type tree that describes a class. The tree lives above Base: its nodes derive from this class, and
// the layer that builds them reads them through its own typed accessor. Here a node is only held, compared, handed
// to the installed hooks and named in messages through them.
class TypeNode : public Abstract {
protected:
    TypeNode() = default;
    TypeNode(const TypeNode&) = default;
    TypeNode& operator=(const TypeNode&) = default;
};

} // namespace QEN
