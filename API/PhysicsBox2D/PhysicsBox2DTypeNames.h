// Names of the PhysicsBox2D types for the checked arrays' messages and the glue; the classes need only be declared.
#pragma once

#include "API/Game/GameTypeNames.h"
#include "Base/TypeName.h"

namespace PhysicsBox2D {
class Config;
class BodyUserDataPositionLimit;
class BodyUserData;
class Physics;
} // namespace PhysicsBox2D

QEN_READABLE_TYPE_NAME(PhysicsBox2D::Config, "class PhysicsBox2D::Config")
QEN_READABLE_TYPE_NAME(PhysicsBox2D::BodyUserDataPositionLimit, "class PhysicsBox2D::BodyUserDataPositionLimit")
QEN_READABLE_TYPE_NAME(PhysicsBox2D::BodyUserData, "class PhysicsBox2D::BodyUserData")
QEN_READABLE_TYPE_NAME(PhysicsBox2D::Physics, "class PhysicsBox2D::Physics")
