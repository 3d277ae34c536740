#!/usr/bin/env python3
"""Writes a binary PPM (P6, 8-bit) as an RGB PNG with the standard library only: ppm_to_png.py in.ppm out.png"""
import struct
import sys
import zlib


def main(source, destination):
    data = open(source, 'rb').read()
    fields = data.split(b'\n', 3)
    width, height = map(int, fields[1].split())
    pixels = fields[3]
    rows = b''.join(b'\0' + pixels[y * width * 3:(y + 1) * width * 3] for y in range(height))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)

    header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    with open(destination, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows))
                  + chunk(b'IEND', b''))


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
