// Registration of the OpenGL module: its types and its member callers.
#pragma once

namespace OpenGL {

void RegisterTypes();
void RegisterMembers();

} // namespace OpenGL
