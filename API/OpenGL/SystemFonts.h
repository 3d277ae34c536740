// The font file of an installed family, found through fontconfig.
#pragma once

#include "Base/String.h"

namespace OpenGL {

// The file of the installed face of the family (italic when asked, falling back to the upright face, then to the
// family's bold face), or empty. The request drops " Regular", " Medium" and "@"; family names compare ignoring ASCII
// case. Windows families that Linux does not install ("Verdana", the engine's default family, "Arial", "Times New
// Roman", "Courier New" and the other common ones) and the legacy bitmap families "System", "Terminal" and "Fixedsys"
// stand for fontconfig's match when no family of that name is installed: its metric-compatible face where there is
// one, else the face its rules give the family's kind; a monospace family always gets a monospaced face.
String FindSystemFontFile(const String& family, bool italic);

} // namespace OpenGL
