// The module's GL calls that only its own draws make; the natives scripts call, the enum tables and the error guard
// are declared in OpenGLModule.h.
#pragma once

#include "OpenGL/OpenGLEnums.gen.h"

#include <cstddef>
#include <cstdint>

namespace OpenGL {

// The draw call of a part of a merged run whose indices reach only the vertices low to high: the software driver
// takes a call of up to kRangeIndices (ImmediateGeometry.h) indices from 0 to a known end as they are, where it looks
// every index of any other call up in its vertex cache. offset is where the indices begin in the buffer bound to
// GL_ELEMENT_ARRAY_BUFFER, in bytes.
void DrawRangeElements(Enum_Mode mode, uint32_t low, uint32_t high, int32_t count, Enum_Type type, size_t offset);

} // namespace OpenGL
