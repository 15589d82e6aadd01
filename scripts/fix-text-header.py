#!/usr/bin/env python3
"""Rewrites the length and the two CRCs of text resource files ("ahs" family)
after their body was edited by hand, so the engine's header check accepts
them again. Usage: scripts/fix-text-header.py FILE... [--check]

The header is eight CRLF-terminated lines: magic, format family, type name,
version, flags, body length, body CRC and header CRC. The header CRC chains
the fixed-size binary fields the way the engine's header computes it."""
import struct
import sys
import zlib


def chain(crc, data):
    # Each piece continues from the previous result itself, not its inversion.
    return zlib.crc32(data, (~crc) & 0xFFFFFFFF) & 0xFFFFFFFF


def fix(path, check):
    raw = open(path, "rb").read()
    lines = raw.split(b"\r\n")
    if len(lines) < 9 or not lines[0].upper().startswith(b"ZR"):
        sys.exit(f"{path}: not a text resource file with CRLF lines")
    magic, family, kind, version, flags = lines[:5]
    if flags != b"":
        sys.exit(f"{path}: header flags are not handled")
    body = raw[sum(len(line) + 2 for line in lines[:8]):]
    body_crc = zlib.crc32(body) & 0xFFFFFFFF
    major, minor = (int(word) for word in version.split())
    crc = 0xFFFFFFFF
    crc = chain(crc, magic[:3])
    crc = chain(crc, family.ljust(4, b"\0"))
    crc = chain(crc, kind.ljust(32, b"\0"))
    for value in ((major << 16) | minor, 0, len(body), body_crc):
        crc = chain(crc, struct.pack("<I", value))
    fields = [str(len(body)).encode(), str(body_crc).encode(), str(crc).encode()]
    if check:
        status = "ok" if lines[5:8] == fields else "stale"
        print(f"{path}: {status}")
        return lines[5:8] == fields
    with open(path, "wb") as out:
        out.write(b"\r\n".join(lines[:5] + fields) + b"\r\n" + body)
    return True


if __name__ == "__main__":
    check = "--check" in sys.argv
    paths = [arg for arg in sys.argv[1:] if arg != "--check"]
    sys.exit(0 if all([fix(path, check) for path in paths]) else 1)
