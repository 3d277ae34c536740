// Root::Module: an object resource that publishes its API node object.
#include "API/Root/project/Module.h"

#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"

namespace Root {

QEN::StrongPtr<Module> Module::Func__New()
{
    QEN::StrongPtr<Module> module = QEN::NewPtr<Module>();
    module->Constructor();
    module->PostInit();
    return module;
}

QEN::StrongPtr<QEN::Abstract> Module::Func_FindURI(
    const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain, const QEN::StrongPtr<APINode>& type)
{
    return Resource::Func_FindURI(uri, domain, type);
}

void Module::Func_UpdateAPI(const String&, const String&)
{
    // Without an object the previous API node stays. An object that is no API node is never published: the
    // resource's API handle may only ever hold a node.
    if (!Object || !dynamic_cast<APINode*>(Object.Ptr()))
        return;
    API = QEN::StaticCast<APINode>(Object);
}

ObjectResource::InstanceHandle Module::Func_GetNextInstance(const ObjectHandle&, const InstanceHandle&)
{
    return {};
}

ObjectResource::InstanceHandle Module::Func_GetInstanceParent(const ObjectHandle&, const InstanceHandle&)
{
    return {};
}

void Module::StartInstance(const QEN::StrongPtr<Resource>& resource, bool)
{
    ObjectResource::StartInstance(resource, false);
}

void Module::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    ObjectResource::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> Module::AbstractClone() const
{
    // The object resource's copy step: the copy owns a clone of the object and of the formats.
    QEN::StrongPtr<Module> copy = QEN::NewPtr<Module>(*this);
    copy->MutedObject.reset();
    copy->Object = Object ? Object->AbstractClone() : nullptr;
    copy->CloneFrom(*this);
    copy->PostInit();
    return copy;
}

} // namespace Root
