#!/usr/bin/python3
"""The separable blend modes as their textbook formulas on 8-bit channels, for the image manipulation tests.
Reads lines "mode ar ag ab aa br bg bb ba" and prints the blended "r g b a" for each."""

import sys


def channel(mode, a, b):
    if mode == 1:  # additive: the clamped sum
        return min(255, a + b)
    if mode == 2:  # multiplicative
        return a * b // 255
    if mode == 3:  # screen
        return 255 - (255 - a) * (255 - b) // 255
    if mode == 4:  # overlay: multiply in the dark half of the base, screen in the light half
        return 2 * a * b // 255 if a < 128 else 255 - 2 * (255 - a) * (255 - b) // 255
    if mode == 5:  # difference
        return abs(a - b)
    if mode == 6:  # colour burn
        if a == 255:
            return 255
        return 0 if b == 0 else 255 - min(255, (255 - a) * 255 // b)
    if mode == 7:  # colour dodge
        if a == 0:
            return 0
        return 255 if b == 255 else min(255, a * 255 // (255 - b))
    raise ValueError(mode)


for line in sys.stdin:
    mode, *values = map(int, line.split())
    a, b = values[:4], values[4:]
    # The first image keeps its alpha.
    print(*[channel(mode, a[i], b[i]) for i in range(3)], a[3])
