// The enumerations of the PhysicsBox2D module and their name tables: position i names value i (bit i of a flag set).
#pragma once

#include "Base/Array.h"
#include "Base/String.h"

namespace PhysicsBox2D {

enum class Enum_Axis : enum_int {
    E_XY = 0,
    E_XZ = 1,
};

extern const QEN::StringArray EnumNames_Axis;

} // namespace PhysicsBox2D
