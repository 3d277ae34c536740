// What importing one font may cost: the glyphs rasterized, their images and the sides of each, checked before any
// glyph is rendered, so that a font file or a size no text needs is refused quickly and within bounded memory.
#pragma once

#include <cstdint>

namespace OpenGL {

// The images of one font's glyphs together. The glyph atlas copies them all once more, pixel by pixel.
constexpr int64_t kFontGlyphImageBytes = int64_t(64) << 20;
// A glyph image's width or height, so that one glyph alone stays well within the atlas's pages and the time to
// render it short.
constexpr int32_t kFontGlyphSideLimit = 2048;
// The characters of one font's list (every code point of the basic plane fits).
constexpr int64_t kFontCharacterLimit = 65536;

} // namespace OpenGL
