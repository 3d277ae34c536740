// Attaching instances to an object resource.
#include "API/Root/ObjectResource.h"

#include "API/Root/APINode.h"
#include "Base/Assert.h"
#include "Base/InstanceMeta.h"

namespace Root {

void ObjectResource::AttachInstance(const QEN::WeakPtr<QEN::Abstract>& instance)
{
    QEN::StrongPtr<QEN::Abstract> Object = instance.lock();
    if (!Object)
        return;
    QEN::StrongPtr<APINode> classNode = ClassNode.lock();
    if (!Object->mMeta)
        Object->mMeta = std::make_unique<QEN::InstanceMeta>();
    if (Object->mMeta->mObjectResource) {
        // An instance belongs to one resource and one class for good.
        QEN_ASSERT(Object->mMeta->GetOverrideType() == classNode);
        QEN_ASSERT(Object->mMeta->mObjectResource == GetThis());
    }
    Object->mMeta->mObjectResource = GetThis().lock();
    Object->mMeta->SetOverrideType(classNode);
    Object->mMeta->InitializeMembers(Object, classNode);
}

} // namespace Root
