// Registration of the OpenGL module: its types and its member callers.
#pragma once

#include "Base/Ptr.h"

namespace Root {
class APINode;
} // namespace Root

namespace OpenGL {

void RegisterTypes();
void RegisterMembers();
// Gives the shader type node its resource look-up; the member registration runs it right after the look-up of
// "OpenGL.Shader.Finish", so before the record of "OpenGL.Shader.FindURI".
void RegisterShaderURI(const QEN::StrongPtr<Root::APINode>& finish);

} // namespace OpenGL
