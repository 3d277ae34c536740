// The PhysicsJolt module's single registration table; classes are added here as they are built.
#include "API/PhysicsJolt/PhysicsJoltModule.h"

namespace PhysicsJolt {

void RegisterTypes() { }

void RegisterMembers() { }

} // namespace PhysicsJolt
