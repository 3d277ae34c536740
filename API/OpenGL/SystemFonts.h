// The font file of an installed family, found through fontconfig.
#pragma once

#include "Base/String.h"

namespace OpenGL {

// The file of the installed face of the family (italic when asked, falling back to the upright face, then to the
// family's bold face), or empty. The request drops " Regular", " Medium" and "@"; family names compare ignoring ASCII
// case. "Verdana", the engine's default family, and the legacy bitmap families "System", "Terminal" and "Fixedsys"
// stand for fontconfig's generic faces when no family of that name is installed.
String FindSystemFontFile(const String& family, bool italic);

} // namespace OpenGL
