#!/usr/bin/env python3
"""Measures a WAV file window by window: start time, peak of each channel, and the frequency of the louder channel
from its zero crossings. Reads PCM 16-bit and 32-bit float files, the forms OpenAL Soft's wave output writes."""
import struct
import sys


def read(path):
    data = open(path, 'rb').read()
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        raise SystemExit('not a WAV file')
    offset = 12
    fmt = None
    samples = None
    while offset + 8 <= len(data):
        chunk, size = struct.unpack_from('<4sI', data, offset)
        body = data[offset + 8:offset + 8 + size]
        if chunk == b'fmt ':
            tag, channels, rate, _, _, bits = struct.unpack_from('<HHIIHH', body)
            if tag == 0xFFFE:
                tag = struct.unpack_from('<H', body, 24)[0]
            fmt = (tag, channels, rate, bits)
        elif chunk == b'data':
            # A file whose writer did not finish has a zero size: take the rest.
            samples = data[offset + 8:] if size == 0 else body
        offset += 8 + size + (size & 1)
    tag, channels, rate, bits = fmt
    if tag == 3 and bits == 32:
        count = len(samples) // 4
        values = struct.unpack('<%df' % count, samples[:count * 4])
    elif tag == 1 and bits == 16:
        count = len(samples) // 2
        values = [v / 32768.0 for v in struct.unpack('<%dh' % count, samples[:count * 2])]
    else:
        raise SystemExit('unsupported format %r' % (fmt,))
    frames = len(values) // channels
    columns = [values[c:frames * channels:channels] for c in range(channels)]
    if channels == 1:
        columns.append(columns[0])
    return rate, columns[0], columns[1]


def crossings(values):
    return sum(1 for a, b in zip(values, values[1:]) if a < 0 <= b)


def main():
    rate, left, right = read(sys.argv[1])
    window = max(1, int(rate * float(sys.argv[2])))
    for begin in range(0, len(left) - window + 1, window):
        l = left[begin:begin + window]
        r = right[begin:begin + window]
        peak_l = max(abs(v) for v in l)
        peak_r = max(abs(v) for v in r)
        louder = l if peak_l >= peak_r else r
        frequency = crossings(louder) * rate / window if max(peak_l, peak_r) > 1e-4 else 0.0
        print('%.4f %.6f %.6f %.1f' % (begin / rate, peak_l, peak_r, frequency))


main()
