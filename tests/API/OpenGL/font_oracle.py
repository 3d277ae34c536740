"""Glyph metrics and bitmaps by freetype-py, advances by fontTools: the independent side of the font tests.

usage:
  font_oracle.py glyphs FONT PIXELS OUTLINE BOLD ACTUAL
      Loads the characters listed in ACTUAL with FT_LOAD_FORCE_AUTOHINT (plus FT_LOAD_NO_BITMAP when OUTLINE > 0),
      emboldens and strokes as the player does, and compares every line of ACTUAL,
      "code x y width height advance bitmap-width bitmap-rows alpha-hex", with its own. Prints "mismatches N of M"
      and the first differences.
  font_oracle.py dimensions FONT PIXELS TEXT
      The size of one unwrapped line of TEXT: the sum of the hinted advances and the face's line height; prints
      "width height".
  font_oracle.py advances FONT PIXELS TEXT
      The sum of the unhinted advances of TEXT from the font's horizontal metrics table; prints it.
"""
import sys

import freetype
from fontTools.ttLib import TTFont


def open_face(path, pixels):
    face = freetype.Face(path)
    face.select_charmap(freetype.FT_ENCODING_UNICODE)
    face.set_pixel_sizes(0, pixels)
    return face


def rendered(face, code, flags, outline, bold):
    face.load_char(code, flags)
    slot = face.glyph
    metrics = slot.metrics
    ascender = face.size.ascender / 64.0
    record = (metrics.horiBearingX / 64.0, ascender - metrics.horiBearingY / 64.0, metrics.width / 64.0,
              metrics.height / 64.0, metrics.horiAdvance / 64.0)
    glyph = slot.get_glyph()
    if bold:
        freetype.raw.FT_Outline_Embolden(freetype.ctypes.byref(slot.outline._FT_Outline), 64)
        glyph = slot.get_glyph()
    if outline > 0:
        stroker = freetype.Stroker()
        stroker.set(int(outline * 64), freetype.FT_STROKER_LINECAP_ROUND, freetype.FT_STROKER_LINEJOIN_ROUND, 0)
        glyph.stroke(stroker, True)
    bitmap_glyph = glyph.to_bitmap(freetype.FT_RENDER_MODE_NORMAL, freetype.Vector(0, 0), True)
    bitmap = bitmap_glyph.bitmap
    data = bytearray()
    for row in range(bitmap.rows):
        start = row * bitmap.pitch
        data += bytes(bitmap.buffer[start:start + bitmap.width])
    return record, bitmap.width, bitmap.rows, data.hex()


def glyphs(path, pixels, outline, bold, actual):
    face = open_face(path, pixels)
    flags = freetype.FT_LOAD_FORCE_AUTOHINT | (freetype.FT_LOAD_NO_BITMAP if outline > 0 else 0)
    mismatches = []
    lines = [line.split() for line in open(actual) if line.strip()]
    for fields in lines:
        code = int(fields[0])
        ours = ([float(v) for v in fields[1:6]], int(fields[6]), int(fields[7]), fields[8] if len(fields) > 8 else "")
        record, width, rows, data = rendered(face, code, flags, outline, bold)
        theirs = (list(record), width, rows, data)
        if ours != theirs:
            mismatches.append("U+%04X ours %s theirs %s" % (code, ours[:3], theirs[:3]))
    print("mismatches %d of %d" % (len(mismatches), len(lines)))
    for line in mismatches[:5]:
        print(line)


def dimensions(path, pixels, text):
    face = open_face(path, pixels)
    width = 0.0
    for character in text:
        face.load_char(ord(character), freetype.FT_LOAD_FORCE_AUTOHINT)
        width += face.glyph.metrics.horiAdvance / 64.0
    print("%g %d" % (width, int(face.size.height / 64.0)))


def advances(path, pixels, text):
    font = TTFont(path)
    cmap = font.getBestCmap()
    metrics = font["hmtx"].metrics
    scale = pixels / font["head"].unitsPerEm
    print("%g" % sum(metrics[cmap[ord(c)]][0] * scale for c in text))


def main():
    command = sys.argv[1]
    if command == "glyphs":
        glyphs(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), sys.argv[5] == "1", sys.argv[6])
    elif command == "dimensions":
        dimensions(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    elif command == "advances":
        advances(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
