// The Root enumerations that the quaternion operations take: axis orientations and axis bits.
#pragma once

#include "Base/String.h"

namespace Root {

// The six axis-aligned orientations, each facing along one world axis.
enum class Enum_StandardOrientation : enum_int {
    E_XP = 0,
    E_XN = 1,
    E_YP = 2,
    E_YN = 3,
    E_ZP = 4,
    E_ZN = 5,
};

// A set of world axes, one bit each.
enum class Enum_Axes : enum_int {
    E_X = 1 << 0,
    E_Y = 1 << 1,
    E_Z = 1 << 2,
};

} // namespace Root
