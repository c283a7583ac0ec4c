#!/usr/bin/env python3
"""Draws the program icon (a folded cordel booklet on a clay-red tile) into trovaleza.ico.

Four sizes: 16, 32 and 48 pixels as 32-bit DIBs, 256 pixels as PNG. Run it again after changing
the drawing; the .ico it writes is kept in the repository.
"""
import struct
import sys
import zlib

CLAY = (168, 52, 34, 255)
PAPER = (246, 233, 204, 255)
INK = (34, 26, 22, 255)
CLEAR = (0, 0, 0, 0)


def pixel(size, x, y):
    """Colour of pixel (x, y) in a size × size picture, from the unit-square drawing."""
    u = (x + 0.5) / size
    v = (y + 0.5) / size
    # Rounded tile.
    r = 0.18
    cx = min(max(u, r), 1 - r)
    cy = min(max(v, r), 1 - r)
    if (u - cx) ** 2 + (v - cy) ** 2 > r * r:
        return CLEAR
    # Booklet: two pages meeting at a fold, each slightly raised at its outer edge.
    left, right, top, bottom = 0.18, 0.82, 0.22, 0.80
    if left <= u <= right and top <= v <= bottom:
        if abs(u - 0.5) < 0.018:
            return INK  # the fold
        border = 0.03
        if u - left < border or right - u < border or v - top < border or bottom - v < border:
            return INK
        # A woodcut sun on the left page, verse lines on the right one.
        if u < 0.5:
            d = ((u - 0.34) ** 2 + (v - 0.42) ** 2) ** 0.5
            if d < 0.075:
                return INK
            if 0.10 < d < 0.13 and int((v - 0.42) * 40 + (u - 0.34) * 40) % 2 == 0:
                return INK
            if 0.62 < v < 0.70 and 0.24 < u < 0.45:
                return INK
            return PAPER
        for line in (0.34, 0.44, 0.54, 0.64):
            if line < v < line + 0.04 and 0.56 < u < 0.76:
                return INK
        return PAPER
    return CLAY


def rows(size):
    return [[pixel(size, x, y) for x in range(size)] for y in range(size)]


def dib(size):
    picture = rows(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(
        bytes((b, g, r, a)) for row in reversed(picture) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(picture):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colour + bytes(mask)


def png(size):
    picture = rows(size)
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in picture)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(path):
    images = [(16, dib(16)), (32, dib(32)), (48, dib(48)), (256, png(256))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "trovaleza.ico")
