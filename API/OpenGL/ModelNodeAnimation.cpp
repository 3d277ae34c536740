// ModelNodeAnimation values compare member by member.
#include "API/OpenGL/ModelNodeAnimation.h"

namespace OpenGL {

bool ModelNodeAnimation::operator==(const ModelNodeAnimation& other) const
{
    return KeysPosition == other.KeysPosition && KeysScale == other.KeysScale
        && KeysOrientation == other.KeysOrientation;
}

} // namespace OpenGL
