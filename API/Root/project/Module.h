// Root::Module: a project resource whose object is an API node, published as the resource's own API node.
#pragma once

#include "API/Root/resources/ObjectResource.h"

namespace Root {

class Module : public ObjectResource {
    QEN_OBJECT(Module)

public:
    static QEN::StrongPtr<Module> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    // Found like a plain project resource, by domain and path, not through the instance look-up.
    static QEN::StrongPtr<QEN::Abstract> Func_FindURI(const String& uri,
        const QEN::StrongPtr<QEN::Abstract>& domain = nullptr, const QEN::StrongPtr<APINode>& type = nullptr);

    void Func_UpdateAPI(const String& unused, const String& description) override;

    InstanceHandle Func_GetNextInstance(const ObjectHandle& root, const InstanceHandle& current) override;
    InstanceHandle Func_GetInstanceParent(const ObjectHandle& root, const InstanceHandle& instance) override;
    // A module's object is shared by the application node, so starting never takes the resource out of it.
    void StartInstance(const QEN::StrongPtr<Resource>& resource, bool clear) override;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    bool operator==(const Module& other) const { return ObjectResource::operator==(other); }

protected:
    Module() = default;
    Module(const Module& other) = default;
    Module& operator=(const Module& other) = default;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::Module, "class Root::Module")
