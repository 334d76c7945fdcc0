#!/usr/bin/env python3
"""Draws the picture of the installer's Welcome and Finish pages from the program's icon and
writes it as a Windows bitmap, the same bytes at every run (no time, no metadata):

    make_welcome_bitmap.py OUTPUT.bmp

The picture is the panel NSIS's Modern UI shows on the left of those pages, 164 x 314 pixels:
a soft vertical gradient in the icon's blues with the icon (runner/resources/make_icon.py)
drawn large in its upper part. 24-bit, bottom-up rows, as the Modern UI loads it.
"""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "runner", "resources"))
import make_icon  # noqa: E402  (the icon's drawing, from the folder above)

WIDTH, HEIGHT = 164, 314
ICON_SIZE = 128
ICON_TOP = 56
TOP = (0xF4, 0xF8, 0xFC)      # RGB at the top of the background
BOTTOM = (0xC9, 0xDB, 0xEE)   # RGB at the bottom


def picture():
    """RGB rows of the picture, top row first."""
    icon = make_icon.draw(ICON_SIZE)
    left = (WIDTH - ICON_SIZE) // 2
    rows = []
    for y in range(HEIGHT):
        background = tuple(round(t + (b - t) * y / (HEIGHT - 1)) for t, b in zip(TOP, BOTTOM))
        row = [background] * WIDTH
        if ICON_TOP <= y < ICON_TOP + ICON_SIZE:
            source = icon[y - ICON_TOP]
            for x in range(ICON_SIZE):
                blue, green, red, alpha = source[x * 4:x * 4 + 4]
                row[left + x] = tuple(round((c * alpha + g * (255 - alpha)) / 255)
                                      for c, g in zip((red, green, blue), background))
        rows.append(row)
    return rows


def bitmap(rows):
    """A BITMAPFILEHEADER, a BITMAPINFOHEADER and 24-bit BGR rows, bottom-up, each padded to
    four bytes."""
    stride = (WIDTH * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for red, green, blue in row:
            line += bytes((blue, green, red))
        pixels += line + bytes(stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + bytes(pixels)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "wb") as file:
        file.write(bitmap(picture()))


if __name__ == "__main__":
    main()
