// The built-in shader source: one common header and two stage bodies whose features are switched by defines.
#pragma once

#include "Base/String.h"

namespace OpenGL {

// The common header followed by the stage body, lines ending in CR LF; the first line is the version line.
const String& BuiltinVertexText();
const String& BuiltinFragmentText();

} // namespace OpenGL
