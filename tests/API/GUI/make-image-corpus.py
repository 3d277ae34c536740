#!/usr/bin/python3
"""Writes the image format's test corpus into the folder given: pictures made with PIL (or by hand where PIL
cannot write them) and, beside each readable one, the RGBA bytes PIL decodes from it (".rgba")."""

import os
import struct
import sys
import zlib

from PIL import Image

OUT = sys.argv[1]


def path(name):
    return os.path.join(OUT, name)


def pattern(mode, width, height, seed=0):
    image = Image.new(mode, (width, height))
    bands = len(image.getbands())
    pixels = []
    for y in range(height):
        for x in range(width):
            values = tuple((seed + 37 * x + 91 * y + 53 * b) % 256 for b in range(bands))
            pixels.append(values[0] if bands == 1 else values)
    image.putdata(pixels)
    return image


def smooth(width, height):
    """Gentle gradients, which JPEG keeps close to their values."""
    image = Image.new("RGB", (width, height))
    image.putdata([(x * 255 // width, y * 255 // height, 128) for y in range(height) for x in range(width)])
    return image


def save(name, image, **options):
    image.save(path(name), **options)
    decoded = Image.open(path(name))
    with open(path(name + ".rgba"), "wb") as f:
        f.write(decoded.convert("RGBA").tobytes())


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def raw_png(width, height, depth, color, rows):
    header = struct.pack(">IIBBBBB", width, height, depth, color, 0, 0, 0)
    data = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(data))
            + png_chunk(b"IEND", b""))


def main():
    os.makedirs(OUT, exist_ok=True)
    save("rgb.png", pattern("RGB", 7, 5))
    save("rgba.png", pattern("RGBA", 6, 4, 11))
    save("palette.png", pattern("RGB", 9, 3, 5).quantize(16))
    save("picture.bmp", pattern("RGB", 5, 6, 3))
    save("photo.jpg", smooth(16, 12), quality=95, subsampling=0)
    save("anim.gif", pattern("RGB", 8, 5, 7).quantize(32))
    save("wide.png", pattern("RGB", 8193, 2, 9))

    # 16-bit RGB, which PIL does not write; PIL's own reading keeps the high byte, as the expectation here does.
    rows = []
    high = []
    for y in range(3):
        row = b""
        for x in range(4):
            for b in range(3):
                value = (1000 * x + 7000 * y + 20011 * b) % 65536
                row += struct.pack(">H", value)
                high.append(value >> 8)
        rows.append(row)
    with open(path("rgb16.png"), "wb") as f:
        f.write(raw_png(4, 3, 16, 2, rows))
    with open(path("rgb16.png.rgba"), "wb") as f:
        f.write(bytes(sum(([high[i], high[i + 1], high[i + 2], 255] for i in range(0, len(high), 3)), [])))

    # Refused pictures: a cut PNG, headers that claim more than any raster may take.
    with open(path("rgb.png"), "rb") as f:
        whole = f.read()
    with open(path("truncated.png"), "wb") as f:
        f.write(whole[:45])
    with open(path("huge.png"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 100000, 100000, 8, 6, 0, 0, 0))
                + png_chunk(b"IEND", b""))
    with open(path("huge.gif"), "wb") as f:
        f.write(b"GIF89a" + struct.pack("<HHBBB", 65535, 65535, 0, 0, 0)
                + b"\x2c" + struct.pack("<HHHHB", 0, 0, 65535, 65535, 0) + b"\x02\x02\x44\x01\x00\x3b")
    jpeg = open(path("photo.jpg"), "rb").read()
    at = jpeg.index(b"\xff\xc0")
    with open(path("huge.jpg"), "wb") as f:
        f.write(jpeg[:at + 5] + struct.pack(">HH", 60000, 60000) + jpeg[at + 9:])


main()
