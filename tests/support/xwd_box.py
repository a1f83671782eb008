#!/usr/bin/env python3
"""Reads an X window dump (xwd's output) on standard input and prints a digest of the pixels
of one box of it and how many colours the box holds: "DIGEST COLOURS".

usage: xwd_box.py X Y W H   (pixels of the dump; the box is clipped to it)
"""

import hashlib
import struct
import sys

ZPIXMAP = 2


def main():
    x, y, w, h = (int(v) for v in sys.argv[1:5])
    data = sys.stdin.buffer.read()
    if len(data) < 100:
        sys.exit("xwd_box: no dump on standard input")
    # The header: 25 32-bit words, most significant byte first, then the window's name.
    f = struct.unpack(">25I", data[:100])
    header_size, version, fmt, _depth, width, height = f[0], f[1], f[2], f[3], f[4], f[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = f[7], f[11], f[12], f[19]
    if version != 7 or fmt != ZPIXMAP or bits_per_pixel not in (24, 32):
        sys.exit(f"xwd_box: a dump this reader does not know (version {version}, format {fmt}, "
                 f"{bits_per_pixel} bits a pixel)")
    pixels = data[header_size + 12 * ncolors:]
    if len(pixels) < bytes_per_line * height:
        sys.exit("xwd_box: the dump is cut short")
    step = bits_per_pixel // 8
    x0, y0 = max(0, x), max(0, y)
    x1, y1 = min(width, x + w), min(height, y + h)
    if x1 <= x0 or y1 <= y0:
        sys.exit(f"xwd_box: the box {x},{y} {w}x{h} lies outside the {width}x{height} dump")
    digest = hashlib.sha1()
    colours = set()
    order = "little" if byte_order == 0 else "big"
    for row in range(y0, y1):
        start = row * bytes_per_line
        line = pixels[start + x0 * step:start + x1 * step]
        digest.update(line)
        for k in range(0, len(line), step):
            colours.add(int.from_bytes(line[k:k + step], order) & 0xFFFFFF)
    print(digest.hexdigest(), len(colours))


if __name__ == "__main__":
    main()
