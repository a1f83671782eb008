#!/usr/bin/env python3
"""Reads an X window dump (xwd's output) on standard input and tells of one box of it:

  xwd_box.py X Y W H          "DIGEST COLOURS": a digest of the box's pixels and how many
                              colours it holds (the box is clipped to the dump)
  xwd_box.py X Y --rgb        "R G B": the colour of the pixel at X, Y
  xwd_box.py X Y --like PNG   "DIFFERING LARGEST": how many pixels of the box at X, Y the size
                              of the PNG differ from the PNG's by more than a few levels of
                              any channel, and the largest difference of all
"""

import hashlib
import struct
import sys
import zlib

ZPIXMAP = 2
# Dithering may differ a little between two drawings of one picture; anything shown wrong
# differs by far more.
LEVELS = 12


def read_dump(data):
    """(width, height, rows): rows[y] is a list of 0xRRGGBB."""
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
    return width, height, pixels, bytes_per_line, bits_per_pixel // 8, "little" if byte_order == 0 else "big"


def read_png(path):
    """(width, height, rows) of an 8-bit RGB or RGBA PNG; rows[y][x] is (r, g, b)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"xwd_box: {path} is not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace != 0:
                sys.exit(f"xwd_box: a PNG this reader does not know ({path})")
            step = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * step
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = prev[i]
            c = prev[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def main():
    width, height, pixels, bytes_per_line, step, order = read_dump(sys.stdin.buffer.read())

    def at(x, y):
        k = y * bytes_per_line + x * step
        return int.from_bytes(pixels[k:k + step], order) & 0xFFFFFF

    if len(sys.argv) == 4 and sys.argv[3] == "--rgb":
        x, y = int(sys.argv[1]), int(sys.argv[2])
        if not (0 <= x < width and 0 <= y < height):
            sys.exit(f"xwd_box: {x},{y} lies outside the {width}x{height} dump")
        v = at(x, y)
        print(v >> 16, (v >> 8) & 255, v & 255)
        return

    if len(sys.argv) == 5 and sys.argv[3] == "--like":
        x, y = int(sys.argv[1]), int(sys.argv[2])
        w, h, rows = read_png(sys.argv[4])
        if x < 0 or y < 0 or x + w > width or y + h > height:
            sys.exit(f"xwd_box: a {w}x{h} box at {x},{y} does not fit the {width}x{height} dump")
        differing, largest = 0, 0
        for j in range(h):
            for i in range(w):
                v = at(x + i, y + j)
                shown = (v >> 16, (v >> 8) & 255, v & 255)
                d = max(abs(p - q) for p, q in zip(shown, rows[j][i]))
                largest = max(largest, d)
                differing += d > LEVELS
        print(differing, largest)
        return

    x, y, w, h = (int(v) for v in sys.argv[1:5])
    x0, y0 = max(0, x), max(0, y)
    x1, y1 = min(width, x + w), min(height, y + h)
    if x1 <= x0 or y1 <= y0:
        sys.exit(f"xwd_box: the box {x},{y} {w}x{h} lies outside the {width}x{height} dump")
    digest = hashlib.sha1()
    colours = set()
    for row in range(y0, y1):
        start = row * bytes_per_line
        line = pixels[start + x0 * step:start + x1 * step]
        digest.update(line)
        for k in range(0, len(line), step):
            colours.add(int.from_bytes(line[k:k + step], order) & 0xFFFFFF)
    print(digest.hexdigest(), len(colours))


if __name__ == "__main__":
    main()
