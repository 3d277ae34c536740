// A resource whose data is an object tree; its objects are its instances.
// This is the part the object model uses; the resources grow it.
#pragma once

#include "Base/Abstract.h"

namespace Root {

class APINode;

class ObjectResource : public QEN::Abstract {
    QEN_OBJECT(ObjectResource)

public:
    // Makes the object an instance of this resource, of its class node.
    void AttachInstance(const QEN::WeakPtr<QEN::Abstract>& instance);

    QEN::WeakPtr<APINode> ClassNode;

protected:
    ObjectResource() = default;
    ObjectResource(const ObjectResource&) = default;
};

} // namespace Root
