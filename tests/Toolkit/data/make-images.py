#!/usr/bin/python3
"""Writes the image corpus of the toolkit's image tests: files made by PIL (or by hand for what PIL cannot
write) and, next to each readable one, the pixels PIL decodes from it as raw RGB or RGBA bytes (".rgb",
".rgba"). Run once when the corpus changes; the output is committed."""

import os
import struct
import zlib

from PIL import Image

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "images")


def path(name):
    return os.path.join(OUT, name)


def expect(name, image, mode):
    with open(path(name + "." + mode.lower()), "wb") as f:
        f.write(image.convert(mode).tobytes())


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


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def raw_png(width, height, depth, color, rows):
    header = struct.pack(">IIBBBBB", width, height, depth, color, 0, 0, 0)
    data = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(data))
            + png_chunk(b"IEND", b""))


def interlaced_png(image):
    """An Adam7-interlaced 8-bit RGB PNG of a PIL image, which PIL cannot write."""
    width, height = image.size
    pixels = image.convert("RGB").load()
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    data = b""
    for x0, y0, dx, dy in passes:
        for y in range(y0, height, dy):
            row = b"".join(bytes(pixels[x, y]) for x in range(x0, width, dx))
            if row:
                data += b"\0" + row
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 1)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(data))
            + png_chunk(b"IEND", b""))


def bmp(width, height, bits, rows, offset=54):
    """A bottom-up BMP whose rows (top first) are already padded."""
    data = b"".join(reversed(rows)) if height > 0 else b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return file_header + info + b"\0" * (offset - 54) + data


def write(name, data):
    with open(path(name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)

    # PNGs of every colour type, reduced by the reader to 8-bit RGB or RGBA.
    cases = {
        "rgb.png": (pattern("RGB", 5, 3), "RGB"),
        "rgba.png": (pattern("RGBA", 4, 3), "RGBA"),
        "grey.png": (pattern("L", 3, 2), "RGB"),
        "grey-alpha.png": (pattern("LA", 3, 2), "RGBA"),
        "grey-1bit.png": (pattern("L", 9, 2).convert("1"), "RGB"),
        "palette.png": (pattern("RGB", 4, 4).quantize(6), "RGB"),
    }
    for name, (image, mode) in cases.items():
        image.save(path(name))
        expect(name, Image.open(path(name)), mode)

    palette = pattern("RGB", 4, 2).quantize(4)
    palette.info["transparency"] = 1
    palette.save(path("palette-trns.png"), transparency=1)
    expect("palette-trns.png", Image.open(path("palette-trns.png")), "RGBA")

    # 16-bit RGB, which PIL does not write: big-endian samples, the reader keeps the high byte.
    rows16 = [b"".join(struct.pack(">HHH", 257 * x + 1000 * y, 65535 - 300 * x, 40000 + y) for x in range(3))
              for y in range(2)]
    write("rgb16.png", raw_png(3, 2, 16, 2, rows16))
    expect("rgb16.png", Image.open(path("rgb16.png")), "RGB")

    write("interlaced.png", interlaced_png(pattern("RGB", 11, 9)))
    expect("interlaced.png", Image.open(path("interlaced.png")), "RGB")

    # Size limits: one pixel over refuses, the limit itself loads.
    write("wide-8193.png", raw_png(8193, 1, 8, 0, [bytes(8193)]))
    write("wide-8192.png", raw_png(8192, 1, 8, 0, [bytes(8192)]))
    write("tall-8193.png", raw_png(1, 8193, 8, 0, [b"\0"] * 8193))

    # BMPs through PIL: 24-bit rows of width 1 carry 1 padding byte, width 4 none; 32-bit is BGRA as stored.
    for width in (1, 4):
        name = "bgr24-w%d.bmp" % width
        image = pattern("RGB", width, 3, seed=width)
        image.save(path(name))
        expect(name, Image.open(path(name)), "RGB")
    pattern("P", 4, 2).save(path("palette8.bmp"))

    # 32-bit BMP by hand so that the alpha byte is exactly what is stored.
    rows32 = [bytes((10 * x + y, 20 * x, 30 + y, 255 - 40 * x)) * 1 for y in range(2) for x in range(3)]
    rows = [b"".join(rows32[y * 3:(y + 1) * 3]) for y in range(2)]
    write("bgra32.bmp", bmp(3, 2, 32, rows))
    # A header longer than 40 bytes is skipped through the data offset.
    write("bgr24-offset.bmp", bmp(2, 2, 24, [bytes(range(6)) + b"\0\0", bytes(range(6, 12)) + b"\0\0"], offset=138))
    write("bgr24-topdown.bmp", bmp(2, -2, 24, [bytes(range(6)) + b"\0\0", bytes(range(6, 12)) + b"\0\0"]))
    write("bgr16.bmp", bmp(2, 1, 16, [bytes(4)]))
    # Hostile headers: sizes that would overflow the buffer, a data offset past the end.
    write("huge.bmp", bmp(100000, 100000, 32, [bytes(16)]))
    write("wide-negative.bmp", bmp(-4, 2, 24, [bytes(12)] * 2))
    write("height-min.bmp", bmp(4, -2147483648, 24, [bytes(12)]))
    write("offset-past-end.bmp", bmp(1, 1, 24, [bytes(4)])[:10] + struct.pack("<I", 5000) + bmp(1, 1, 24, [bytes(4)])[14:])
    write("xpm.xpm", b"/* XPM */\nstatic char* x[] = {};\n")
    # Claims past what the file holds, refused before anything is allocated for them: a text chunk of 2 GB, the
    # pixels of 8192 x 8192 from one compressed row, 8192 x 8192 BMP rows of which the file holds one.
    head = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 2, 0, 0, 0))
    write("text-chunk-past-the-end.png", head + struct.pack(">I", 0x7E000052) + b"tEXt" + b"Comment\0abcd")
    write("pixels-past-the-data.png", raw_png(8192, 8192, 8, 6, [bytes(8192 * 4)])[:-12] + png_chunk(b"IEND", b""))
    write("rows-past-the-end.bmp", bmp(8192, 8192, 32, [bytes(8192 * 4)]))


main()
