// The count of what may have written a colour buffer: the module's colour clears and draws each note one. The
// renderer leaves out a clear only while the count has not moved since the last one.
#pragma once

#include <cstdint>

namespace OpenGL {

// Whether every colour clear and draw of the module notes itself; while not, no clear is left out.
constexpr bool kColourWritesNoted = true;

void NoteColourWrite();
uint64_t ColourWriteCount();

} // namespace OpenGL
