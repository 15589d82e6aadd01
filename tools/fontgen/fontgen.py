#!/usr/bin/python3
"""Renders the game's bundled bitmap font from a TrueType font.

Writes three files into the output folder: <name>.png (white glyphs whose
alpha is the coverage, so vertex colours tint them), <name>.ahsmaterial (the
material showing the whole texture) and <name>.ahsfont (one glyph rectangle
per character). Each glyph rectangle spans the full line height, so the
engine's top-aligned layout keeps every glyph on one baseline.

The character codes are those of the 8-bit code page the engine's texts use
(Windows-1252): printable ASCII and the letters and marks the eight supported
languages write with.

A developer tool, run by hand and never by the build; its output is committed.
Needs Debian's python3-pil and fonts-dejavu-core:

    /usr/bin/python3 tools/fontgen/fontgen.py --out Data/Fonts
"""

import argparse
import os
import zlib

from PIL import Image, ImageDraw, ImageFont

DEFAULT_TTF = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
CODE_PAGE = "cp1252"

# Letters and marks beyond ASCII, per language.
LANGUAGE_LETTERS = {
    "French": "àâæçéèêëîïôœùûüÿÀÂÆÇÉÈÊËÎÏÔŒÙÛÜŸ«»",
    "English": "",
    "Spanish": "áéíñóúüÁÉÍÑÓÚÜ¡¿ªº",
    "German": "äöüßÄÖÜ",
    "Italian": "àèéìíîòóùúÀÈÉÌÍÎÒÓÙÚ",
    "Dutch": "éëïóöüÉËÏÓÖÜ",
    "Brazilian Portuguese": "áâãàçéêíóôõúüÁÂÃÀÇÉÊÍÓÔÕÚÜªº",
    "Swedish": "åäöéÅÄÖÉ",
}


def character_codes():
    codes = set(range(32, 127))
    for letters in LANGUAGE_LETTERS.values():
        codes.update(letters.encode(CODE_PAGE))
    # The engine keys glyphs by signed byte: 128-255 come first, as its saver writes them.
    return sorted(codes, key=lambda code: code - 256 if code >= 128 else code)


def render_glyphs(ttf, pixel_size):
    font = ImageFont.truetype(ttf, pixel_size)
    ascent, descent = font.getmetrics()
    height = ascent + descent
    glyphs = []
    for code in character_codes():
        char = bytes([code]).decode(CODE_PAGE)
        left, _, right, _ = font.getbbox(char, anchor="ls")
        advance = round(font.getlength(char))
        # Overhanging strokes (the tail of a j) widen the cell instead of being cut.
        x0 = min(0, left)
        width = max(advance, right) - x0
        cell = Image.new("L", (width, height), 0)
        ImageDraw.Draw(cell).text((-x0, ascent), char, font=font, fill=255, anchor="ls")
        glyphs.append((code, cell))
    return glyphs, height


def pack(glyphs, height, width):
    """Rows left to right, one texel apart; the top-left texel stays empty
    because the space between lines samples it."""
    placed = []
    x, y = 1, 1
    for code, cell in glyphs:
        if x + cell.width + 1 > width:
            x, y = 1, y + height + 1
        placed.append((code, cell, x, y))
        x += cell.width + 1
    rows = y + height + 1
    texture_height = 1
    while texture_height < rows:
        texture_height *= 2
    return placed, texture_height


def ahs_file(type_name, body):
    """A text resource header in front of an ahs body, as the engine's savers write it."""
    data = body.encode("latin-1")
    data_crc = zlib.crc32(data)

    def chain(crc, piece):
        # Each piece starts its register from the previous result itself.
        return zlib.crc32(piece, crc ^ 0xFFFFFFFF)

    crc = 0xFFFFFFFF
    for piece in (b"ZRA", b"ahs".ljust(4, b"\0"), type_name.encode().ljust(32, b"\0")):
        crc = chain(crc, piece)
    for value in ((1 << 16) | 1, 0, len(data), data_crc):
        crc = chain(crc, value.to_bytes(4, "little"))
    header = "ZRA\r\nahs\r\n%s\r\n1 1\r\n\r\n%d\r\n%d\r\n%d\r\n" % (type_name, len(data), data_crc, crc)
    return header.encode("latin-1") + data


def font_body(material, placed, height, pixel_size):
    lines = ["ROOT ", "{", "\tMaterial " + material, "\tBold false", "\tItalic false",
             "\tSize %d" % pixel_size, "\tChars ", "\t{"]
    for code, cell, x, y in placed:
        lines += ["\t\tChar %d" % code, "\t\t{",
                  "\t\t\tRectMin %d %d" % (x, y),
                  "\t\t\tRectMax %d %d" % (x + cell.width, y + height),
                  "\t\t}"]
    lines += ["\t}", "}"]
    return "".join(line + "\r\n" for line in lines)


def material_body(texture):
    lines = ["ROOT ", "{", "\tDiffuse " + texture, "\tUV 0 0 1 1", "}"]
    return "".join(line + "\r\n" for line in lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ttf", default=DEFAULT_TTF)
    parser.add_argument("--size", type=int, default=18, help="pixel size of the em")
    parser.add_argument("--width", type=int, default=256, help="texture width")
    parser.add_argument("--name", default="Sans")
    parser.add_argument("--out", default="Data/Fonts")
    parser.add_argument("--data-name", default="Data/Fonts",
                        help="folder of the files as the engine names them")
    args = parser.parse_args()

    glyphs, height = render_glyphs(args.ttf, args.size)
    placed, texture_height = pack(glyphs, height, args.width)

    coverage = Image.new("L", (args.width, texture_height), 0)
    for _, cell, x, y in placed:
        coverage.paste(cell, (x, y))
    image = Image.new("RGBA", coverage.size, (255, 255, 255, 0))
    image.putalpha(coverage)

    os.makedirs(args.out, exist_ok=True)
    base = os.path.join(args.out, args.name)
    image.save(base + ".png", optimize=True)
    texture = "%s/%s.png" % (args.data_name, args.name)
    material = "%s/%s.ahsmaterial" % (args.data_name, args.name)
    with open(base + ".ahsmaterial", "wb") as out:
        out.write(ahs_file("material", material_body(texture)))
    with open(base + ".ahsfont", "wb") as out:
        out.write(ahs_file("font", font_body(material, placed, height, args.size)))
    print("%d glyphs, line height %d, texture %dx%d" % (len(placed), height, args.width, texture_height))


if __name__ == "__main__":
    main()
