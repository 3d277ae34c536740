// Root::Instance, least form: a named object of an object resource's tree, as resources held by it see it.
#pragma once

#include "Base/Abstract.h"

namespace Root {

class Resource;

class Instance : public QEN::Abstract {
    QEN_OBJECT(Instance)

public:
    String Name;
    // The object resource whose tree holds this instance.
    QEN::WeakPtr<Resource> OwnerResource;

    QEN::StrongPtr<Resource> Get_OwnerResource() const { return OwnerResource.lock(); }

protected:
    Instance() = default;
    Instance(const Instance& other) = default;
};

} // namespace Root
