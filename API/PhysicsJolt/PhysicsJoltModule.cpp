// The PhysicsJolt module's single registration table: the link record and the world. The member registration, with
// the plug-in callbacks, is generated from the description.
#include "API/PhysicsJolt/PhysicsJoltModule.h"

#include "API/Game/GameTypes.h"
#include "API/PhysicsJolt/BodyUserData.h"
#include "API/PhysicsJolt/Physics.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"

namespace PhysicsJolt {

void RegisterTypes()
{
    if (!QEN::gAPI)
        return;
    QEN::gAPI->RegisterType<BodyUserData>("PhysicsJolt.BodyUserData");
    QEN::gAPI->RegisterType<Physics>("PhysicsJolt.Physics");
    if (QEN::StrongPtr<Root::APINode> node = Physics::sType.lock())
        node->Set_NewFunction(&Game::NewAbstract<Physics>);
}

// RegisterMembers is generated from the description (the PhysicsJoltGlue library).

} // namespace PhysicsJolt
