// ModelNodeAnimationKeyVector4 values compare member by member.
#include "API/OpenGL/ModelNodeAnimationKeyVector4.h"

namespace OpenGL {

bool ModelNodeAnimationKeyVector4::operator==(const ModelNodeAnimationKeyVector4& other) const
{
    return Time == other.Time && Value == other.Value;
}

} // namespace OpenGL
