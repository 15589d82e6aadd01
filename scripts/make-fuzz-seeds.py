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


def header_crc(magic, signature, name, version, flags, length, data_crc):
    # Each piece continues from the previous result itself, not its inversion.
    crc = 0xFFFFFFFF
    for piece in (magic, signature.ljust(4, b"\0"), name.ljust(32, b"\0"),
                  struct.pack("<I", version),
                  struct.pack("<I", flags), struct.pack("<I", length), struct.pack("<I", data_crc)):
        crc = zlib.crc32(piece, crc ^ 0xFFFFFFFF)
    return crc


def resource_header(binary, signature, name, minor, flags, data):
    magic = b"ZRB" if binary else b"ZRA"
    version = (1 << 16) | minor
    crc = header_crc(magic, signature, name, version, flags, len(data), zlib.crc32(data))
    if binary:
        body = signature.ljust(4, b"\0") + name.ljust(32, b"\0")
        body += struct.pack("<IIIII", version, flags, len(data), zlib.crc32(data), crc)
    else:
        names = [n for bit, n in ((2, b"CheckDataLength"), (4, b"CompressedData")) if flags & bit]
        lines = [b"", signature, name, b"1 %d" % minor, b"|".join(names),
                 b"%d" % len(data), b"%d" % zlib.crc32(data), b"%d" % crc]
        body = b"".join(line + b"\r\n" for line in lines)
    # The fuzz targets add the magic themselves.
    return body


def bhs_chunk(code, data=b"", children=()):
    content = b"".join(children) + data
    return struct.pack("<IIII", int.from_bytes(code, "big"), len(content), len(children),
                       zlib.crc32(data)) + content


def resources():
    write("resource_header_text", "material.txt", resource_header(False, b"ahs", b"material", 1, 0, b"abc"))
    write("resource_header_text", "flags.txt", resource_header(False, b"abcd", b"x" * 32, 7, 6, b""))
    write("resource_header_binary", "masterfile.bin", resource_header(True, b"bhs", b"masterfile", 1, 0, b"abc"))
    write("resource_header_binary", "save.bin", resource_header(True, b"bhs", b"styxsave", 2, 4, b"\0" * 9))
    crcs = bhs_chunk(b"CRCS", struct.pack("<IIII", 1, 2, 3, 4))
    names = bhs_chunk(b"NMES", b"Data\\a.png\0Data\\b.ahsmaterial\0")
    write("bhs_document", "empty.bhs", bhs_chunk(b"Root"))
    write("bhs_document", "masterfile.bhs", bhs_chunk(b"Root", children=(crcs, names)))
    inner = bhs_chunk(b"INNR", children=(bhs_chunk(b"LEF4", b"abcd"), bhs_chunk(b"LEF8", b"01234567")))
    write("bhs_document", "nested.bhs", bhs_chunk(b"Root", children=(inner, bhs_chunk(b"LAST", b"xyz"))))
    for name, tree in (("named.bhsmasterfile", bhs_chunk(b"Root", children=(crcs, names))),
                       ("crcs_only.bhsmasterfile", bhs_chunk(b"Root", children=(crcs,))),
                       ("empty.bhsmasterfile", bhs_chunk(b"Root", children=(bhs_chunk(b"CRCS"),)))):
        write("master_file", name, b"ZRB" + resource_header(True, b"bhs", b"masterfile", 1, 0, tree) + tree)


def riff_chunk(kind, data, pad=True):
    out = kind + struct.pack("<I", len(data)) + data
    return out + (b"\0" if pad and len(data) % 2 else b"")


def wave(chunks, form=b"WAVE"):
    body = form + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def fmt(channels=2, rate=22050, bits=16, extra=None):
    align = channels * bits // 8
    data = struct.pack("<HHIIHH", 1, channels, rate, rate * align, align, bits)
    if extra is not None:
        data += struct.pack("<H", len(extra)) + extra
    return riff_chunk(b"fmt ", data)


def waves():
    samples = bytes(range(32))
    write("wave_reader", "canonical.wav", wave([fmt(), riff_chunk(b"data", samples)]))
    write("wave_reader", "fmt18_list.wav",
          wave([fmt(1, 44100, 8, b""), riff_chunk(b"LIST", b"INFOINAM\3\0\0\0ab\0\0"),
                riff_chunk(b"data", samples)]))
    write("wave_reader", "odd_chunk_trailer.wav",
          wave([fmt(), riff_chunk(b"note", b"abc"), riff_chunk(b"data", samples[:7]),
                riff_chunk(b"LIST", b"trailer!")]))


if __name__ == "__main__":
    pngs()
    resources()
    waves()
