// The name tables of the PhysicsBox2D module's enumerations, in the module's declaration order.
#include "API/PhysicsBox2D/PhysicsBox2DEnums.h"

namespace PhysicsBox2D {

const QEN::StringArray EnumNames_Axis { "XY", "XZ" };

} // namespace PhysicsBox2D
