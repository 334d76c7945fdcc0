#!/usr/bin/env python3
"""Draws Tarvel's application icon and writes it as a Windows icon file.

The icon is a rounded square with a vertical blue gradient and a white "T", drawn here from
plain geometry (no image files), in the seven sizes the executable's icon group holds. Each
image is a 32-bit BGRA bitmap with its alpha channel and the AND mask that older readers use.

Usage: make_icon.py OUTPUT.ico
"""

import struct
import sys

SIZES = (16, 24, 32, 48, 64, 128, 256)
SUPERSAMPLE = 3
TOP = (0x3C, 0x78, 0xB4)      # RGB at the top of the gradient
BOTTOM = (0x1F, 0x3A, 0x5F)   # RGB at the bottom


def coverage(x, y):
    """What covers the point (x, y) of the unit square: 0 nothing, 1 background, 2 letter."""
    radius = 0.2
    margin = 0.03
    lo, hi = margin, 1.0 - margin
    if not (lo <= x <= hi and lo <= y <= hi):
        return 0
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    if (x - cx) ** 2 + (y - cy) ** 2 > radius * radius:
        return 0
    in_bar = 0.24 <= x <= 0.76 and 0.22 <= y <= 0.36
    in_stem = 0.42 <= x <= 0.58 and 0.22 <= y <= 0.80
    return 2 if in_bar or in_stem else 1


def draw(size):
    """BGRA rows of one image, top row first."""
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = bytearray()
        for px in range(size):
            alpha = 0.0
            red = green = blue = 0.0
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) / size
                    y = (py + (sy + 0.5) / n) / size
                    what = coverage(x, y)
                    if what == 0:
                        continue
                    if what == 2:
                        color = (255, 255, 255)
                    else:
                        color = tuple(t + (b - t) * y for t, b in zip(TOP, BOTTOM))
                    alpha += 1
                    red += color[0]
                    green += color[1]
                    blue += color[2]
            if alpha == 0:
                row += bytes((0, 0, 0, 0))
            else:
                row += bytes((int(blue / alpha), int(green / alpha), int(red / alpha),
                              int(round(255 * alpha / (n * n)))))
        rows.append(bytes(row))
    return rows


def bitmap(size):
    """One icon image: BITMAPINFOHEADER, bottom-up BGRA pixels, then the AND mask."""
    rows = draw(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(reversed(rows))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for px in range(size):
            if row[px * 4 + 3] == 0:
                bits[px // 8] |= 0x80 >> (px % 8)
        mask += bits
    return header + pixels + bytes(mask)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    images = [bitmap(size) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        dimension = 0 if size == 256 else size
        out += struct.pack("<BBBBHHII", dimension, dimension, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    out += b"".join(images)
    with open(sys.argv[1], "wb") as file:
        file.write(out)


if __name__ == "__main__":
    main()
