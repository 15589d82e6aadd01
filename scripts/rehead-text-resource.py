#!/usr/bin/env python3
"""Recomputes the header of text resource files (ahs: "ZRA" and seven header
lines) after their body was edited by hand: the data length, the data CRC
and the header CRC. Usage: rehead-text-resource.py FILE...  (--check only
reports files whose header is stale)."""
import struct
import sys
import zlib


def header_crc(magic, signature, name, version, flags, length, data_crc):
    # Each piece continues from the previous result itself, not its inversion.
    crc = 0xFFFFFFFF
    for piece in (magic, signature.ljust(4, b"\0"), name.ljust(32, b"\0"),
                  struct.pack("<I", version), struct.pack("<I", flags),
                  struct.pack("<I", length), struct.pack("<I", data_crc)):
        crc = zlib.crc32(piece, crc ^ 0xFFFFFFFF)
    return crc


FLAG_NAMES = {b"CheckDataLength": 2, b"CompressedData": 4}


def rehead(path, check):
    raw = open(path, "rb").read()
    lines = raw.split(b"\r\n", 8)
    if len(lines) < 9 or lines[0] != b"ZRA":
        sys.exit(f"{path}: not a text resource file")
    magic, signature, name, version_text, flags_text = lines[:5]
    major, minor = (int(v) for v in version_text.split())
    flags = 0
    for flag in filter(None, flags_text.split(b"|")):
        flags |= FLAG_NAMES[flag]
    data = lines[8]
    data_crc = zlib.crc32(data)
    crc = header_crc(magic, signature, name, (major << 16) | minor, flags, len(data), data_crc)
    new = lines[:5] + [b"%d" % len(data), b"%d" % data_crc, b"%d" % crc, data]
    out = b"\r\n".join(new)
    if out == raw:
        return True
    if not check:
        open(path, "wb").write(out)
    print(f"{path}: header {'stale' if check else 'rewritten'}")
    return False


if __name__ == "__main__":
    check = "--check" in sys.argv
    ok = all([rehead(p, check) for p in sys.argv[1:] if p != "--check"])
    sys.exit(0 if ok or not check else 1)
