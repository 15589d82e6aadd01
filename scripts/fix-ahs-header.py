#!/usr/bin/env python3
"""Rewrites the text header of hand-edited ahs files: the data length, the
data CRC-32 and the header CRC follow the body as it now stands.

Usage: scripts/fix-ahs-header.py Data/GUI/Default.ahszrcci [more files...]
"""
import struct
import sys
import zlib


def header_crc(magic, signature, name, major, minor, flags, length, data_crc):
    # Each piece runs the CRC register on from the previous piece's result.
    crc = 0xFFFFFFFF
    pieces = [magic, signature.ljust(4, b"\0"), name.ljust(32, b"\0"),
              struct.pack("<I", (major << 16) | minor), struct.pack("<I", flags),
              struct.pack("<I", length), struct.pack("<I", data_crc)]
    for piece in pieces:
        crc = zlib.crc32(piece, crc ^ 0xFFFFFFFF)
    return crc


def fix(path):
    raw = open(path, "rb").read()
    if raw[:2].upper() != b"ZR" or raw[2:3].upper() != b"A":
        sys.exit(f"{path}: not a text-encoded resource file")
    pos = 3
    lines = []
    for _ in range(8):
        end = raw.index(b"\n", pos)
        lines.append(raw[pos:end].rstrip(b"\r"))
        pos = end + 1
    if lines[4]:
        sys.exit(f"{path}: flags are not supported here")
    data = raw[pos:]
    major, minor = (int(word) for word in lines[3].split())
    data_crc = zlib.crc32(data)
    crc = header_crc(raw[:3], lines[1], lines[2], major, minor, 0, len(data), data_crc)
    lines[5:8] = [str(len(data)).encode(), str(data_crc).encode(), str(crc).encode()]
    with open(path, "wb") as out:
        out.write(raw[:3] + b"".join(line + b"\r\n" for line in lines) + data)


for name in sys.argv[1:]:
    fix(name)
