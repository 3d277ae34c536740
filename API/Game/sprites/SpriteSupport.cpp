/*
 * Mirrors a facing through its direction vectors and rebuilds a rotation from them, because a
 * quaternion can hold a rotation but not a reflection.
 */
#include "API/Game/sprites/SpriteSupport.h"

namespace Game {

void FlipOrientation(Root::Vector4& orientation, bool flipX, bool flipY, bool flipZ)
{
    // With no flag set the quaternion stays exactly as it was, free of rounding.
    if (!flipX && !flipY && !flipZ)
        return;
    Root::Vector3 forward = orientation.TransformDirection(Root::Vector3(1, 0, 0));
    Root::Vector3 up = orientation.TransformDirection(Root::Vector3(0, 0, 1));
    if (flipX) {
        forward.X = -forward.X;
        up.X = -up.X;
    }
    if (flipY) {
        forward.Y = -forward.Y;
        up.Y = -up.Y;
    }
    if (flipZ) {
        forward.Z = -forward.Z;
        up.Z = -up.Z;
    }
    orientation = Root::Vector4::CreateLookAt(Root::Vector3(0, 0, 0), forward, up);
}

} // namespace Game
