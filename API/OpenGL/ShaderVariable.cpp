// ShaderVariable values compare member by member.
#include "API/OpenGL/ShaderVariable.h"

namespace OpenGL {

bool ShaderVariable::operator==(const ShaderVariable& other) const
{
    return Index == other.Index && Name == other.Name && Size == other.Size && Type == other.Type
        && Components == other.Components;
}

} // namespace OpenGL
