#!/usr/bin/python3
"""How well the text in a region of a picture agrees with texts that FreeType draws, glyph by glyph.

  text_ink.py picture.png x y width height font-file pixel-size text [text ...]

The region's ink is every pixel brighter than the middle between its darkest and brightest pixel; runs of columns
holding ink are its glyphs, left to right. Each text's characters other than blanks are drawn one by one with
freetype-py at the pixel size and with the auto-hinter, as the player's font resource loads them. For every text
one line is printed: 0 when the numbers of glyphs differ, else the mean over the glyphs of the overlap of the two
inks (each cut to its own box) divided by their union, from 0 to 1. Glyph by glyph, so that how the drawing spaces
the glyphs does not count.
"""
import sys

import freetype
from PIL import Image


def cut(ink):
    """The ink moved so that its box starts at (0, 0)."""
    left = min(x for x, _ in ink)
    top = min(y for _, y in ink)
    return {(x - left, y - top) for x, y in ink}


def region_glyphs(path, x, y, width, height):
    picture = Image.open(path).convert("L").crop((x, y, x + width, y + height))
    values = list(picture.getdata())
    middle = (min(values) + max(values)) / 2
    ink = {(i % width, i // width) for i, value in enumerate(values) if value > middle}
    columns = sorted({x for x, _ in ink})
    glyphs, run = [], []
    for column in columns:
        if run and column != run[-1] + 1:
            glyphs.append(run)
            run = []
        run.append(column)
    if run:
        glyphs.append(run)
    return [cut({(x, y) for x, y in ink if run[0] <= x <= run[-1]}) for run in glyphs]


def text_glyphs(face, text):
    glyphs = []
    for character in text:
        if character.isspace():
            continue
        face.load_char(character, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_FORCE_AUTOHINT)
        bitmap = face.glyph.bitmap
        ink = {(column, row) for row in range(bitmap.rows) for column in range(bitmap.width)
               if bitmap.buffer[row * bitmap.pitch + column] > 127}
        glyphs.append(cut(ink) if ink else {(0, 0)})
    return glyphs


def agreement(seen, drawn):
    if len(seen) != len(drawn) or not seen:
        return 0.0
    return sum(len(a & b) / len(a | b) for a, b in zip(seen, drawn)) / len(seen)


def main(argv):
    path, x, y, width, height, font_file, size = argv[:7]
    seen = region_glyphs(path, int(x), int(y), int(width), int(height))
    face = freetype.Face(font_file)
    face.set_pixel_sizes(0, int(size))
    for text in argv[7:]:
        print("%.3f" % agreement(seen, text_glyphs(face, text)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
