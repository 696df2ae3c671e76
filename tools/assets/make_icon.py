#!/usr/bin/env python3
"""Draws the programs' icons: a dark tile with a teal ring and a centre dot, at 16, 32 and
48 pixels, written as a 32-bit ICO. Usage: make_icon.py OUT.ico [ACCENT_HEX]"""
import struct
import sys


def pixel(x, y, n, accent):
    cx = cy = (n - 1) / 2.0
    d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
    r_out, r_in, r_dot = n * 0.42, n * 0.30, n * 0.12
    edge = n * 0.08
    # rounded-square background
    dx, dy = max(abs(x - cx) - (n / 2 - edge - 1), 0), max(abs(y - cy) - (n / 2 - edge - 1), 0)
    if (dx * dx + dy * dy) ** 0.5 > edge:
        return (0, 0, 0, 0)
    if r_in <= d <= r_out or d <= r_dot:
        return accent + (255,)
    return (0x26, 0x2B, 0x33, 255)


def image(n, accent):
    rows = []
    for y in range(n - 1, -1, -1):  # bottom-up rows, as a DIB stores them
        row = b""
        for x in range(n):
            r, g, b, a = pixel(x, y, n, accent)
            row += bytes((b, g, r, a))
        rows.append(row)
    xor = b"".join(rows)
    mask_row = ((n + 31) // 32) * 4
    andmask = b"\0" * (mask_row * n)
    header = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, 32, 0, len(xor) + len(andmask), 0, 0, 0, 0)
    return header + xor + andmask


def main():
    out = sys.argv[1]
    hexcol = sys.argv[2] if len(sys.argv) > 2 else "2BB3A6"
    accent = tuple(int(hexcol[i:i + 2], 16) for i in (0, 2, 4))
    sizes = [16, 32, 48]
    images = [image(n, accent) for n in sizes]
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, img in zip(sizes, images):
        data += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(out, "wb") as f:
        f.write(data + b"".join(images))


if __name__ == "__main__":
    main()
