"""Writes a test picture and the texture the player must make of it.

usage: texture_oracle.py OUT.png OUT.rgba WIDTH HEIGHT
The picture holds distinct RGBA pixels; OUT.rgba is the padded power-of-two texture as raw RGBA rows: the picture
at the top left, its last column copied once to the right, the first WIDTH + 1 pixels (at most the padded width) of
its last row copied once below, everything else zero.
"""
import sys

import numpy as np
from PIL import Image


def power_of_two(value):
    result = 1
    while result < value:
        result *= 2
    return result


def main():
    png, raw, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    y, x = np.mgrid[0:height, 0:width]
    pixels = np.stack([(x * 7 + y) % 256, (y * 5 + x * 3) % 256, (x * y) % 251, 128 + (x + y) % 128], axis=-1)
    pixels = pixels.astype(np.uint8)
    Image.fromarray(pixels, "RGBA").save(png)
    big_w, big_h = power_of_two(width), power_of_two(height)
    if (big_w, big_h) == (width, height):
        padded = pixels
    else:
        padded = np.zeros((big_h, big_w, 4), np.uint8)
        padded[:height, :width] = pixels
        if width < big_w:
            padded[:height, width] = pixels[:, width - 1]
        if height < big_h:
            count = min(width + 1, big_w)
            padded[height, :count] = padded[height - 1, :count]
    open(raw, "wb").write(padded.tobytes())


main()
