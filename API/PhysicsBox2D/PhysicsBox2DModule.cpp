// The PhysicsBox2D module's single registration table; classes are added here as they are built.
#include "API/PhysicsBox2D/PhysicsBox2DModule.h"

namespace PhysicsBox2D {

void RegisterTypes() { }

void RegisterMembers() { }

} // namespace PhysicsBox2D
