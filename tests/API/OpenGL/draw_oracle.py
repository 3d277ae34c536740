"""Expected pictures of the render context's drawing, drawn with PIL, and the comparison of a read-back frame.

usage:
  draw_oracle.py scene OUT.png      the 2-D scene of the pixel test (rectangles and images) on white, 200 by 120
  draw_oracle.py gallery OUT.png    the top of the end-to-end gallery: its rectangles and image on white, 320 by 70
  draw_oracle.py compare EXPECTED.png ACTUAL [X Y]
      ACTUAL is a PNG, or raw RGBA rows given as ACTUAL.rgba with its width and height after it
      ("raw W H"). X Y place the expected picture in the actual one (default 0 0). Pixels whose 3 by 3
      neighbourhood in the expected picture is not of one colour are edges and are left out; every other
      pixel must be within 2 of the expected in red, green and blue. Prints "mismatches N of M" and the
      first few differences.
"""
import sys

import numpy as np
from PIL import Image, ImageDraw

# The test picture: four quadrants of 16 by 16, opaque.
QUADRANTS = [[(255, 0, 0), (0, 255, 0)], [(0, 0, 255), (255, 255, 0)]]


def picture(size=32):
    half = size // 2
    image = Image.new("RGB", (size, size))
    draw = ImageDraw.Draw(image)
    for row in range(2):
        for column in range(2):
            draw.rectangle([column * half, row * half, column * half + half - 1, row * half + half - 1],
                           fill=QUADRANTS[row][column])
    return image


def tinted(image, tint):
    pixels = np.asarray(image, np.float64)
    return Image.fromarray(np.round(pixels * np.array(tint[:3]) / 255.0).astype(np.uint8), "RGB")


def fill_rect(draw, x, y, width, height, colour):
    # Pixel centres inside [x, x + width) by [y, y + height).
    draw.rectangle([x, y, x + width - 1, y + height - 1], fill=colour)


def outline_rect(draw, x, y, width, height, colour):
    draw.rectangle([x, y, x + width, y + height], outline=colour)


def scene():
    image = Image.new("RGB", (200, 120), (255, 255, 255))
    draw = ImageDraw.Draw(image)
    # DrawRectangle: fill first, then the outline through the corners.
    fill_rect(draw, 10, 10, 60, 40, (200, 30, 30))
    outline_rect(draw, 10, 10, 60, 40, (0, 0, 0))
    fill_rect(draw, 20, 70, 30, 20, (30, 160, 40))
    # The right half of the picture at its own size, tinted.
    image.paste(tinted(picture().crop((16, 0, 32, 32)), (255, 128, 64)), (90, 10))
    # The whole picture, and the picture mirrored left to right.
    image.paste(picture(), (120, 10))
    image.paste(picture().transpose(Image.FLIP_LEFT_RIGHT), (120, 60))
    # A translucent rectangle over the white background.
    fill_rect(draw, 160, 60, 30, 30, (255, 255, 255))
    over = np.asarray(image).copy()
    over[60:90, 160:190] = np.round(np.array([0, 0, 255]) * (128 / 255) + 255 * (1 - 128 / 255))
    return Image.fromarray(over.astype(np.uint8), "RGB")


def gallery():
    image = Image.new("RGB", (320, 70), (255, 255, 255))
    draw = ImageDraw.Draw(image)
    fill_rect(draw, 10, 10, 80, 50, (220, 40, 40))
    outline_rect(draw, 10, 10, 80, 50, (0, 0, 0))
    fill_rect(draw, 100, 10, 60, 50, (40, 120, 220))
    image.paste(picture(), (180, 20))
    return image


def read_actual(argv):
    if argv[0].endswith(".rgba"):
        width, height = int(argv[1]), int(argv[2])
        raw = np.frombuffer(open(argv[0], "rb").read(), np.uint8).reshape(height, width, 4)
        return raw[:, :, :3], argv[3:]
    return np.asarray(Image.open(argv[0]).convert("RGB")), argv[1:]


def compare(expected_path, argv):
    expected = np.asarray(Image.open(expected_path).convert("RGB")).astype(np.int32)
    actual, rest = read_actual(argv)
    ox, oy = (int(rest[0]), int(rest[1])) if len(rest) >= 2 else (0, 0)
    height, width = expected.shape[:2]
    actual = actual[oy:oy + height, ox:ox + width].astype(np.int32)
    if actual.shape != expected.shape:
        print("size %s, expected %s" % (actual.shape, expected.shape))
        return
    padded = np.pad(expected, ((1, 1), (1, 1), (0, 0)), mode="edge")
    uniform = np.ones((height, width), bool)
    for dy in range(3):
        for dx in range(3):
            uniform &= np.all(padded[dy:dy + height, dx:dx + width] == expected, axis=2)
    wrong = uniform & np.any(np.abs(actual - expected) > 2, axis=2)
    print("mismatches %d of %d" % (int(wrong.sum()), int(uniform.sum())))
    for y, x in list(zip(*np.nonzero(wrong)))[:5]:
        print("at %d,%d: %s, expected %s" % (x, y, tuple(actual[y, x]), tuple(expected[y, x])))


def main():
    kind = sys.argv[1]
    if kind == "scene":
        scene().save(sys.argv[2])
    elif kind == "gallery":
        gallery().save(sys.argv[2])
    elif kind == "picture":
        picture().save(sys.argv[2])
    elif kind == "compare":
        compare(sys.argv[2], sys.argv[3:])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
