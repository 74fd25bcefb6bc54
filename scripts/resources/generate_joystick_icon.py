#!/usr/bin/env python3
"""Draws the joystick icon of our own, resources/qmlimages/Joystick.png: a white stick on a base,
64x64 with alpha (tinted by the views), with a small rasterizer so no imaging library is needed."""

import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SIZE = 64


def inside(x, y):
    # Base: a rounded slab across the bottom.
    if 8 <= x <= 56 and 44 <= y <= 56:
        corner_x = min(x - 8, 56 - x)
        corner_y = min(y - 44, 56 - y)
        return not (corner_x < 4 and corner_y < 4 and (4 - corner_x) ** 2 + (4 - corner_y) ** 2 > 16)
    # Stick: a shaft leaning right, and a ball on top.
    if 18 <= y <= 44:
        centre = 32 + (44 - y) * 0.25
        if abs(x - centre) <= 3:
            return True
    if (x - 39) ** 2 + (y - 14) ** 2 <= 81:
        return True
    # A button on the base.
    return (x - 18) ** 2 + (y - 40) ** 2 <= 16


def coverage(px, py):
    samples = 4
    hits = sum(inside(px + (i + 0.5) / samples, py + (j + 0.5) / samples)
               for i in range(samples) for j in range(samples))
    return hits / (samples * samples)


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            row += bytes((255, 255, 255, int(round(coverage(x, y) * 255))))
        rows.append(bytes(row))
    path = os.path.join(ROOT, "resources", "qmlimages", "Joystick.png")
    with open(path, "wb") as out:
        out.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
