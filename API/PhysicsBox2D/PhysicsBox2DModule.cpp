// The PhysicsBox2D module's single registration table: its configuration, its two body records and its world. The
// member registration is generated from the description.
#include "API/PhysicsBox2D/PhysicsBox2DModule.h"

#include "API/PhysicsBox2D/BodyUserData.h"
#include "API/PhysicsBox2D/Config.h"
#include "API/PhysicsBox2D/Physics.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"

namespace PhysicsBox2D {

void RegisterTypes()
{
    if (!QEN::gAPI)
        return;
    QEN::gAPI->RegisterType<Config>("PhysicsBox2D.Config");
    if (QEN::StrongPtr<Root::APINode> node = Config::sType.lock())
        node->Set_NewFunction(&Config::NewAbstract);
    QEN::gAPI->RegisterType<BodyUserDataPositionLimit>("PhysicsBox2D.BodyUserDataPositionLimit");
    QEN::gAPI->RegisterType<BodyUserData>("PhysicsBox2D.BodyUserData");
    QEN::gAPI->RegisterType<Physics>("PhysicsBox2D.Physics");
    if (QEN::StrongPtr<Root::APINode> node = Physics::sType.lock())
        node->Set_NewFunction(&Physics::NewAbstract);
}

// RegisterMembers is generated from the description (the PhysicsBox2DGlue library).

} // namespace PhysicsBox2D
