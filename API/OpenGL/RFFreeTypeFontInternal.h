// What the font import's coverage copy takes of a bitmap FreeType rendered, shared with its tests.
#pragma once

#include "Base/String.h"

struct FT_Bitmap_;

namespace OpenGL::detail {

// Why the copy cannot read the bitmap, or empty when it can: one-bit or 8-bit levels in rows running down, each row at
// least as long as the width needs. A bitmap with rows but no buffer is an empty glyph, which the copy leaves clear.
String GlyphBitmapFault(const FT_Bitmap_& bitmap);

} // namespace OpenGL::detail
