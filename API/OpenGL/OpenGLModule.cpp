// The OpenGL module's single registration table; classes are added here as they are built.
#include "API/OpenGL/OpenGLModule.h"

namespace OpenGL {

void RegisterTypes() { }

void RegisterMembers() { }

} // namespace OpenGL
