#!/usr/bin/python3
"""The picture a hologram test shows, and the colours it must show, by PIL.

  hologram_oracle.py make picture.png
      writes an 8 x 8 RGBA picture of four quadrants of different colours
  hologram_oracle.py expect picture.png red green blue alpha
      prints, for the top-left, top-right, bottom-left and bottom-right quadrant in this order, one line
      "R G B" of the quadrant's colour as PIL reads the file, times the tint, rounded
  hologram_oracle.py cube picture.png
      writes a 16 x 12 RGB cube cross of 4 x 3 cells of 4 x 4 pixels, each cell its own colour, and prints for the
      box faces 0 to 5 one line "R G B" of the colour PIL reads at the middle of the face's cell
"""
import sys

from PIL import Image

QUADRANTS = [(200, 40, 40), (40, 200, 40), (40, 40, 200), (220, 220, 60)]


def make(path):
    picture = Image.new("RGBA", (8, 8))
    for y in range(8):
        for x in range(8):
            picture.putpixel((x, y), QUADRANTS[(y // 4) * 2 + x // 4] + (255,))
    picture.save(path)


def expect(path, tint):
    picture = Image.open(path).convert("RGBA")
    for x, y in [(2, 2), (6, 2), (2, 6), (6, 6)]:
        pixel = picture.getpixel((x, y))
        print(" ".join(str(round(pixel[i] * tint[i])) for i in range(3)))


# The cell of each box face: the column and the row of the cross, from the picture's top left.
FACE_CELLS = [(2, 1), (0, 1), (1, 1), (3, 1), (1, 0), (1, 2)]


def cube(path):
    picture = Image.new("RGBA", (16, 12))
    for y in range(12):
        for x in range(16):
            column, row = x // 4, y // 4
            picture.putpixel((x, y), (40 + 60 * column, 50 + 80 * row, 230 - 50 * column, 255))
    picture.save(path)
    picture = Image.open(path).convert("RGB")
    for column, row in FACE_CELLS:
        print(" ".join(str(v) for v in picture.getpixel((column * 4 + 2, row * 4 + 2))))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "cube":
        cube(sys.argv[2])
    else:
        expect(sys.argv[2], [float(v) for v in sys.argv[3:7]])
