#!/usr/bin/env python3
"""Draws the Quillmere mark, a white quill on the accent red-orange, and writes it as a PNG.

Usage: scripts/make-logo.py [output.png] [size]
Default output: Resources/bundle/quillmere-logo.png at 256 x 256 pixels.

Plain Python (no imaging library): every pixel is sampled 4 x 4 times for smooth edges and the
PNG is written with zlib. The picture fills the whole square; the view that shows it rounds
the corners itself.
"""
import math
import os
import struct
import sys
import zlib

ACCENT_TOP = (1.00, 0.38, 0.30)     # a touch lighter than the accent at the top ...
ACCENT_BOTTOM = (0.94, 0.26, 0.20)  # ... and a touch darker at the bottom
QUILL = (1.0, 1.0, 1.0)
RACHIS = (0.93, 0.33, 0.26)         # the quill's central shaft, seen through the vane

TIP = (0.78, 0.15)                  # the feather's tip (coordinates in the unit square, y down)
BASE = (0.31, 0.69)                 # where the vane ends and the bare shaft begins
NIB = (0.19, 0.85)                  # the writing point


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def scale(a, s):
    return (a[0] * s, a[1] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1]


def length(a):
    return math.hypot(a[0], a[1])


def norm(a):
    n = length(a)
    return (a[0] / n, a[1] / n)


AXIS = norm(sub(BASE, TIP))        # along the feather, tip to base
NORMAL = (-AXIS[1], AXIS[0])       # across the feather
HALF_CHORD = length(sub(BASE, TIP)) / 2
MIDDLE = scale(add(TIP, BASE), 0.5)


def side_disc(width, direction):
    """The disc whose arc bounds one side of the vane: it bulges `width` away from the axis."""
    radius = (HALF_CHORD ** 2 + width ** 2) / (2 * width)
    centre = sub(MIDDLE, scale(direction, radius - width))
    return centre, radius


# The vane is wider on one side than the other, as a real flight feather is.
DISC_A = side_disc(0.105, NORMAL)
DISC_B = side_disc(0.165, scale(NORMAL, -1))


def in_vane(p):
    across = dot(sub(p, MIDDLE), NORMAL)
    centre, radius = DISC_A if across >= 0 else DISC_B
    return length(sub(p, centre)) <= radius


def segment_distance(p, a, b):
    ab = sub(b, a)
    t = max(0.0, min(1.0, dot(sub(p, a), ab) / dot(ab, ab)))
    return length(sub(p, add(a, scale(ab, t)))), t


def on_notch(p):
    """Two slanted cuts in the vane, where the barbs have parted."""
    for start_at, side, reach in ((0.58, -1, 0.30), (0.36, 1, 0.22)):
        start = add(TIP, scale(AXIS, start_at * 2 * HALF_CHORD))
        direction = norm(add(scale(NORMAL, side), scale(AXIS, -0.75)))
        distance, t = segment_distance(p, start, add(start, scale(direction, reach)))
        if distance <= 0.011 + 0.004 * t and t > 0.02:
            return True
    return False


def on_rachis(p):
    distance, t = segment_distance(p, add(TIP, scale(AXIS, 0.06)), BASE)
    return distance <= 0.006 + 0.010 * t


def on_shaft(p):
    distance, t = segment_distance(p, BASE, NIB)
    return distance <= 0.024 * (1 - t) + 0.002


def colour_at(p):
    y = min(max(p[1], 0.0), 1.0)
    background = tuple(top + (bottom - top) * y for top, bottom in zip(ACCENT_TOP, ACCENT_BOTTOM))
    if in_vane(p):
        if on_notch(p):
            return background
        return RACHIS if on_rachis(p) else QUILL
    if on_shaft(p):
        return QUILL
    return background


def render(size, samples=4):
    rows = []
    step = 1.0 / (size * samples)
    for py in range(size):
        row = bytearray([0])  # filter type: none
        for px in range(size):
            r = g = b = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at(((px * samples + sx + 0.5) * step, (py * samples + sy + 0.5) * step))
                    r += c[0]
                    g += c[1]
                    b += c[2]
            n = samples * samples
            row += bytes((round(255 * r / n), round(255 * g / n), round(255 * b / n), 255))
        rows.append(bytes(row))
    return b"".join(rows)


def write_png(path, size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(pixels, 9)))
        out.write(chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "Resources", "bundle", "quillmere-logo.png")
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 256
    write_png(path, size, render(size))


if __name__ == "__main__":
    main()
