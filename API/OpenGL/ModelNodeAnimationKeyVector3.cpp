// ModelNodeAnimationKeyVector3 values compare member by member.
#include "API/OpenGL/ModelNodeAnimationKeyVector3.h"

namespace OpenGL {

bool ModelNodeAnimationKeyVector3::operator==(const ModelNodeAnimationKeyVector3& other) const
{
    return Time == other.Time && Value == other.Value;
}

} // namespace OpenGL
