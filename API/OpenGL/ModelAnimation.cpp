// ModelAnimation values compare member by member.
#include "API/OpenGL/ModelAnimation.h"

namespace OpenGL {

bool ModelAnimation::operator==(const ModelAnimation& other) const
{
    return Duration == other.Duration && Frequency == other.Frequency;
}

} // namespace OpenGL
