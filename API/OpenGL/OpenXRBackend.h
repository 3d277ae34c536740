// OpenXRBackend: the VR back-end over the OpenXR loader, rendering through the OpenGL and EGL bindings.
#pragma once

#include <memory>

namespace OpenGL {

class VRBackend;

std::unique_ptr<VRBackend> CreateOpenXRBackend();

} // namespace OpenGL
