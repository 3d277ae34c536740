#!/usr/bin/python3
"""The picture a hologram test shows, and the colours it must show, by PIL.

  hologram_oracle.py make picture.png
      writes an 8 x 8 RGBA picture of four quadrants of different colours
  hologram_oracle.py expect picture.png red green blue alpha
      prints, for the top-left, top-right, bottom-left and bottom-right quadrant in this order, one line
      "R G B" of the quadrant's colour as PIL reads the file, times the tint, rounded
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


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        expect(sys.argv[2], [float(v) for v in sys.argv[3:7]])
