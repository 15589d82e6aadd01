#!/usr/bin/env python3
"""Writes the small seed inputs of the fuzz corpora (fuzz/corpus/NAME/).

Run again after changing it; the files are committed so that every test run
replays them."""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus")


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(width, height, colour, bpp, filters, split=None, extra=b""):
    rows = b""
    for y in range(height):
        rows += bytes([filters[y % len(filters)]])
        rows += bytes((x * 7 + y * 13) & 0xFF for x in range(width * bpp))
    data = zlib.compress(rows)
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0))
    out += extra
    step = split or len(data)
    for i in range(0, len(data), step):
        out += png_chunk(b"IDAT", data[i:i + step])
    return out + png_chunk(b"IEND", b"")


def pngs():
    write("png_decoder", "rgba_all_filters.png", png(5, 5, 6, 4, [0, 1, 2, 3, 4]))
    write("png_decoder", "rgb_paeth.png", png(4, 3, 2, 3, [4]))
    write("png_decoder", "grey.png", png(3, 2, 0, 1, [1, 3]))
    write("png_decoder", "grey_alpha.png", png(3, 2, 4, 2, [2, 4]))
    write("png_decoder", "split_idat_text.png",
          png(6, 4, 6, 4, [3], split=9, extra=png_chunk(b"tEXt", b"k\0v")))


if __name__ == "__main__":
    pngs()
