#!/usr/bin/python3
"""The quaternion slerp of the quaternion library, in single precision, one operation at a time.

Reads lines "ax ay az aw bx by bz bw t" from standard input and prints, for each, the four components of the result
as exact hexadecimal floats ("x y z w"). Every step is rounded to a 32-bit float as the native code rounds it."""
import math
import struct
import sys


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def mul(a, b):
    return f32(a * b)


def add(a, b):
    return f32(a + b)


def sub(a, b):
    return f32(a - b)


def sine(x):
    x2 = mul(x, x)
    inner = sub(mul(f32(5.64311797634681035370e-3), x2), f32(1.55271410633428644799e-1))
    return mul(add(mul(inner, x2), f32(9.87862135574673806965e-1)), x)


def slerp(a, b, t):
    t = f32(t)
    d = f32(0.0)
    for i in range(4):
        d = add(d, mul(a[i], b[i])) if i else mul(a[0], b[0])
    sign = f32(1.0)
    if d < 0:
        d = -d
        sign = f32(-1.0)
    wa = sub(f32(1.0), t)
    wb = t
    if d < f32(0.999):
        squared = mul(d, d)
        theta = add(mul(sub(mul(f32(-0.69813170079773212), squared), f32(0.87266462599716477)), d),
                    f32(1.5707963267948966))
        tb = mul(t, theta)
        wa = sine(sub(theta, tb))
        wb = sine(tb)
    scale_a = mul(sign, wa)
    r = [add(mul(a[i], scale_a), mul(b[i], wb)) for i in range(4)]
    squares = mul(r[0], r[0])
    for i in range(1, 4):
        squares = add(squares, mul(r[i], r[i]))
    length = f32(math.sqrt(squares))
    if length >= f32(1e-4):
        r = [f32(c / length) for c in r]
    return r


for line in sys.stdin:
    numbers = [float(word) for word in line.split()]
    if len(numbers) != 9:
        continue
    print(" ".join(c.hex() for c in slerp([f32(v) for v in numbers[0:4]], [f32(v) for v in numbers[4:8]],
                                          numbers[8])))
