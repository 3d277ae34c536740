// OpenXRBackend: the VR back-end over the OpenXR loader, rendering into the shared context through its Xlib (GLX) or
// EGL binding.
#pragma once

#include <memory>

namespace OpenGL {

class VRBackend;

std::unique_ptr<VRBackend> CreateOpenXRBackend();

} // namespace OpenGL
