"""The art step of the content script (tools/content/content.py art).

Sources: the SVG pieces under content/art/<folder>/ and the rigs in
content/art/rigs.py, which say how the pieces hang on a skeleton and how the
skeleton moves. For each rig the step writes one texture page holding its
pieces (rendered by rsvg-convert from one SVG that places them side by side),
the material showing that page, the skin (one quad per piece, bound to its
joint, with a "Pivot" joint at the actor's origin) and one animation file per
animation, keyed at a fixed rate since the engine applies keys as they fall
due without blending between them. Single pictures (GUI, cursors, icons) get
a page and a material each; maps get their background, drawn from the tile
pieces, and their map file.

"--sheet FILE" also writes a contact sheet: every animation of every rig at a
few moments, for a person to look at.
"""
import glob
import importlib.util
import math
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
Outputs = None  # set by the content script that loads this step
GAP = 2  # pixels between pieces of a page, so filtering never mixes them


def _content_module(content_folder, name):
    path = os.path.join(content_folder, "art", name + ".py")
    spec = importlib.util.spec_from_file_location("content_art_" + name, path)
    module = importlib.util.module_from_spec(spec)
    # A family's rigs_<family>.py borrows the motions of rigs.py ("from rigs import wave").
    sys.path.insert(0, os.path.dirname(path))
    try:
        spec.loader.exec_module(module)
    finally:
        sys.path.remove(os.path.dirname(path))
    return module


# ---- SVG pieces ----

class Piece:
    """One SVG file: its size in pixels (its view box) and its drawing."""

    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        match = re.search(r"<svg\b[^>]*\bviewBox=\"([^\"]+)\"[^>]*>(.*)</svg>", text, re.S)
        if match is None:
            raise SystemExit("content: %s is not an SVG with a viewBox" % path)
        self.view_box = match.group(1)
        numbers = [float(n) for n in self.view_box.split()]
        self.width, self.height = int(math.ceil(numbers[2])), int(math.ceil(numbers[3]))
        self.drawing = match.group(2).strip()
        self.path = path

    def placed(self, x, y, width=None, height=None):
        return '<svg x="%g" y="%g" width="%g" height="%g" viewBox="%s" preserveAspectRatio="none">%s</svg>' % (
            x, y, width or self.width, height or self.height, self.view_box, self.drawing)


def render_svg(svg_text, width, height, scratch, name):
    source = os.path.join(scratch, name + ".svg")
    target = os.path.join(scratch, name + ".png")
    with open(source, "w", encoding="utf-8") as f:
        f.write(svg_text)
    subprocess.run(["rsvg-convert", "--width", str(width), "--height", str(height), "--format", "png",
                    "--output", target, source], check=True)
    with open(target, "rb") as f:
        return f.read()


def svg_document(width, height, body, background=None):
    back = '<rect width="%d" height="%d" fill="%s"/>' % (width, height, background) if background else ""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s%s</svg>\n'
            % (width, height, width, height, back, body))


def pack(pieces):
    """Shelf packing: {name: (x, y)} and the page size."""
    order = sorted(pieces, key=lambda name: (-pieces[name].height, name))
    widest = max(piece.width for piece in pieces.values())
    total = sum((piece.width + GAP) * (piece.height + GAP) for piece in pieces.values())
    page_width = max(widest + 2 * GAP, int(math.ceil(math.sqrt(total) * 1.25)))
    places, x, y, shelf = {}, GAP, GAP, 0
    for name in order:
        piece = pieces[name]
        if x + piece.width + GAP > page_width:
            x, y, shelf = GAP, y + shelf + GAP, 0
        places[name] = (x, y)
        x += piece.width + GAP
        shelf = max(shelf, piece.height)
    return places, page_width, y + shelf + GAP


# ---- numbers and transforms ----

def number(value):
    text = "%.4f" % value
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def affine(dx, dy, degrees, sx, sy):
    """Scale, then rotation, then translation, for points as row vectors:
    (a, b, c, d, tx, ty) maps (x, y) to (x a + y c + tx, x b + y d + ty)."""
    radians = math.radians(degrees)
    cos, sin = math.cos(radians), math.sin(radians)
    return (sx * cos, sx * sin, -sy * sin, sy * cos, dx, dy)


def combine(local, parent):
    a, b, c, d, tx, ty = local
    pa, pb, pc, pd, ptx, pty = parent
    return (a * pa + b * pc, a * pb + b * pd, c * pa + d * pc, c * pb + d * pd,
            tx * pa + ty * pc + ptx, tx * pb + ty * pd + pty)


def matrix_text(m):
    a, b, c, d, tx, ty = m
    return " ".join(number(v) for v in (a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1))


# ---- rigs ----

class Rig:
    def __init__(self, name, spec, art_folder):
        self.name = name
        self.spec = spec
        folder = os.path.join(art_folder, spec["folder"])
        # The loader binds vertices only to joints below the top one: pieces
        # on the ground (shadows) hang on "Ground".
        self.joints = [("Root", None, (0.0, 0.0)), ("Root/Pivot", "Root", (0.0, 0.0)),
                       ("Root/Ground", "Root", (0.0, 0.0))]
        self.rest_moves = {}
        for joint in spec["joints"]:
            path, x, y = joint[:3]
            parent = "Root/" + path.rsplit("/", 1)[0] if "/" in path else "Root"
            self.joints.append(("Root/" + path, parent, (float(x), float(y))))
            # What the joint does when a motion leaves it out ("rest").
            self.rest_moves["Root/" + path] = joint[3].get("rest", ()) if len(joint) > 3 else ()
        self.rest = {path: offset for path, _, offset in self.joints}
        self.parent = {path: parent for path, parent, _ in self.joints}
        self.pieces = {}
        self.parts = []
        for part in spec["parts"]:
            path, joint, (cx, cy) = part[:3]
            options = part[3] if len(part) > 3 else {}
            # A piece several rigs share is named by its path under the art
            # folder; on the page it goes by its file name, as the rig's own do.
            svg = path.rsplit("/", 1)[-1]
            file = os.path.normpath(os.path.join(art_folder if "/" in path else folder, path + ".svg"))
            if svg not in self.pieces:
                self.pieces[svg] = Piece(file)
            elif self.pieces[svg].path != file:
                raise SystemExit("content: rig %s: two pieces named %s (%s and %s)"
                                 % (name, svg, self.pieces[svg].path, file))
            joint_path = "Root/Ground" if joint == "Root" else "Root/" + joint
            if joint_path not in self.rest:
                raise SystemExit("content: rig %s: piece %s hangs on the unknown joint %s" % (name, svg, joint))
            self.parts.append((svg, joint_path, cx, cy, options.get("flip", False), options.get("scale", 1.0)))
        self.animations = spec["animations"]
        self.fps = spec.get("fps", 15)

    def pose(self, animation, time):
        """World transform and alpha of every joint at that moment."""
        length, motion = self.animations[animation][:2]
        moves = motion(time, length) if motion is not None else {}
        world, alpha = {}, {}
        for path, parent, (x, y) in self.joints:
            dx, dy, degrees, sx, sy, a = local_move(moves.get(path[5:], self.rest_moves.get(path, ())))[:6]
            local = affine(x + dx, y + dy, degrees, sx, sy)
            world[path] = local if parent is None else combine(local, world[parent])
            alpha[path] = a if parent is None else a * alpha[parent]
        return moves, world, alpha

    def local_pose(self, animation, time):
        length, motion = self.animations[animation][:2]
        moves = motion(time, length) if motion is not None else {}
        result = {}
        for path, parent, (x, y) in self.joints:
            if parent is None:
                continue
            dx, dy, degrees, sx, sy, a, red, green, blue = local_move(
                moves.get(path[5:], self.rest_moves.get(path, ())))
            result[path] = (affine(x + dx, y + dy, degrees, sx, sy), (red, green, blue, a))
        return result

    def quad(self, svg, cx, cy, scale):
        piece = self.pieces[svg]
        w, h = piece.width * scale, piece.height * scale
        return cx - w / 2.0, cy - h / 2.0, cx + w / 2.0, cy + h / 2.0


def local_move(move):
    """(dx, dy, degrees, sx, sy, alpha, red, green, blue) with what a motion
    leaves out at rest."""
    defaults = (0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0)
    move = tuple(move) + defaults[len(move):]
    return move


def skin_text(rig, material):
    places, page_width, page_height = rig.places, rig.page_width, rig.page_height
    joints, vertices, indices = [], [], []
    for svg, joint, cx, cy, flip, scale in rig.parts:
        x0, y0, x1, y1 = rig.quad(svg, cx, cy, scale)
        px, py = places[svg]
        piece = rig.pieces[svg]
        u0, v0 = px / page_width, py / page_height
        u1, v1 = (px + piece.width) / page_width, (py + piece.height) / page_height
        if flip:
            u0, u1 = u1, u0
        base = len(vertices)
        for x, y, u, v in ((x0, y0, u0, v0), (x1, y0, u1, v0), (x1, y1, u1, v1), (x0, y1, u0, v1)):
            vertices.append("%s %s 0;0 0 1;%s %s;4294967295;1" % (number(x), number(y), number(u), number(v)))
            joints.append(joint)
        indices += [base, base + 1, base + 2, base + 2, base + 3, base]

    def skeleton(parent, depth):
        lines = []
        for path, joint_parent, (x, y) in rig.joints:
            if joint_parent != parent:
                continue
            lines.append("\t" * depth + "%s %s" % (path, matrix_text(affine(x, y, 0, 1, 1))))
            children = skeleton(path, depth + 1)
            if children:
                lines += ["\t" * depth + "{"] + children + ["\t" * depth + "}"]
        return lines

    lines = ["ROOT", "{",
             "\tFaceCount %d" % (len(indices) // 3),
             "\tVertexCount %d" % len(vertices),
             "\tJoints " + ",".join(joints),
             "\tSkeleton", "\t{"] + skeleton(None, 2) + ["\t}",
             "\tIndices " + ",".join(str(i) for i in indices),
             "\tVertices " + ",".join(vertices),
             "\tUsesVertexColor true",
             "\tUsesUVs true",
             "\tUsesNormals false",
             "\tDiffuse " + material,
             "}", ""]
    return "\n".join(lines)


def animation_text(rig, name):
    length = rig.animations[name][0]
    messages = rig.animations[name][2] if len(rig.animations[name]) > 2 else ()
    frames = max(1, int(round(length * rig.fps)))
    keys, previous = [], {}
    for frame in range(frames):
        time = frame / float(rig.fps)
        for path, (matrix, color) in rig.local_pose(name, time).items():
            state = (matrix_text(matrix), " ".join(number(channel) for channel in color))
            # Every joint is keyed at the start, so an animation never keeps
            # the pose another one left.
            if previous.get(path) == state:
                continue
            previous[path] = state
            keys.append((time, path, state))
    lines = ["ROOT", "{", "\tLength %s" % number(length), "\tKeyCount %d" % len(keys), "\tKeys", "\t{"]
    for index, (time, path, (matrix, color)) in enumerate(keys):
        lines += ["\t\tKey%d" % index, "\t\t{", "\t\t\tTime %s" % number(time), "\t\t\tJointName %s" % path,
                  "\t\t\tTransformation %s" % matrix, "\t\t\tColor %s" % color, "\t\t}"]
    lines.append("\t}")
    if messages:
        lines += ["\tMessages", "\t{"]
        for index, (time, message) in enumerate(messages):
            lines += ["\t\tMessage%d %s" % (index, message), "\t\t{", "\t\t\tTime %s" % number(time), "\t\t}"]
        lines.append("\t}")
    lines += ["}", ""]
    return "\n".join(lines)


def material_text(texture, flags=None):
    lines = ["ROOT", "{", "\tDiffuse " + texture, "\tUV 0 0 1 1"]
    if flags:
        lines.append("\tFlags " + flags)
    return "\n".join(lines + ["}", ""])


def pose_svg(rig, animation, time, ox, oy):
    """The rig drawn at one moment, its origin at (ox, oy)."""
    _, world, alpha = rig.pose(animation, time)
    body = []
    for svg, joint, cx, cy, flip, scale in rig.parts:
        x0, y0, x1, y1 = rig.quad(svg, cx, cy, scale)
        a, b, c, d, tx, ty = world[joint]
        piece = rig.pieces[svg]
        inner = piece.placed(0, 0, piece.width, piece.height)
        mirror = "translate(%g 0) scale(-1 1) " % piece.width if flip else ""
        body.append('<g opacity="%s" transform="translate(%g %g) matrix(%s %s %s %s %s %s) translate(%g %g) '
                    'scale(%g) %s">%s</g>' % (number(alpha[joint]), ox, oy, number(a), number(b), number(c),
                                               number(d), number(tx), number(ty), x0, y0, scale, mirror, inner))
    return "".join(body)


# ---- maps ----

def ground_edges(rows, spec, position, tile, fence):
    """A darker rim where a path meets other ground, and a fence around the
    pastures, open where a path leads in."""
    paths, pastures = spec["path_kinds"], spec["pasture_kinds"]
    body = []

    def kind(r, c):
        return rows[r][c][0] if 0 <= r < len(rows) and 0 <= c < len(rows[0]) else None

    sides = ((-1, 0, "top"), (1, 0, "bottom"), (0, -1, "left"), (0, 1, "right"))
    for r, row in enumerate(rows):
        for c, cell in enumerate(row):
            x, y = position[0] + c * tile, position[1] + r * tile
            for dr, dc, side in sides:
                other = kind(r + dr, c + dc)
                if cell[0] in paths and other is not None and other not in paths:
                    x0, y0, x1, y1 = {"top": (x, y, x + tile, y), "bottom": (x, y + tile, x + tile, y + tile),
                                      "left": (x, y, x, y + tile), "right": (x + tile, y, x + tile, y + tile)}[side]
                    body.append('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="#8d6a3c" stroke-width="4" '
                                'stroke-linecap="round"/>' % (x0, y0, x1, y1))
            if cell[0] not in pastures:
                continue
            for dr, dc, side in sides:
                other = kind(r + dr, c + dc)
                # A pasture on the map's edge gets its fence there too, inside
                # the map: beyond its edge the HUD's bars would hide it.
                if other is not None and (other in pastures or other in paths):
                    continue
                half = fence.height / 2.0
                inset = half if other is None else 0.0
                if side in ("top", "bottom"):
                    fy = y - half + inset if side == "top" else y + tile - half - inset
                    body.append(fence.placed(x, fy))
                else:
                    fx = x + inset if side == "left" else x + tile - inset
                    body.append('<g transform="translate(%g %g) rotate(90)">%s</g>' % (fx + half, y,
                                                                                     fence.placed(0, 0)))
    return body


def map_outputs(outputs, name, spec, art_folder, picture):
    tile = 77
    rows = [row.split() for row in spec["layout"].strip().splitlines()]
    row_count, column_count = len(rows), len(rows[0])
    tiles = {key: Piece(os.path.join(art_folder, "tiles", value + ".svg")) for key, value in spec["tiles"].items()}
    position = spec["position"]
    width, height = spec["background_size"]
    body = []
    for r, row in enumerate(rows):
        for c, cell in enumerate(row):
            piece = tiles[cell[0]]
            body.append(piece.placed(position[0] + c * tile, position[1] + r * tile, tile, tile))
    body += ground_edges(rows, spec, position, tile, Piece(os.path.join(art_folder, "tiles", "fence.svg")))
    # A thin dark frame around the map.
    body.append('<rect x="%g" y="%g" width="%d" height="%d" fill="none" stroke="#2a2135" stroke-opacity="0.6" '
                'stroke-width="4"/>' % (position[0] - 2, position[1] - 2, column_count * tile + 4, row_count * tile + 4))
    texture = "Data/Textures/Maps/%s.png" % name
    material = "Data/Materials/Maps/%s.ahsmaterial" % name
    picture(texture[5:], svg_document(width, height, "".join(body), spec["border"]), width, height)
    outputs.add_text(material[5:], material_text(texture))

    def centre(r, c):
        return "%s %s" % (number(position[0] + (c + 0.5) * tile), number(position[1] + (r + 0.5) * tile))

    path = spec["path"]
    lines = ["ROOT", "{", "\tBackgroundSize %d %d" % (width, height), "\tPosition %d %d" % tuple(position),
             "\tLogicSize %d %d" % (column_count, row_count), "\tSize %d %d" % (column_count * tile, row_count * tile),
             "\tBackground " + material, "\tTiles", "\t{"]
    index = 0
    for row in rows:
        for cell in row:
            flags = spec["flags"][cell]
            lines += ["\t\tTiles%d" % index, "\t\t{"]
            if flags:
                lines.append("\t\t\tTileFlag " + flags)
            lines.append("\t\t}")
            index += 1
    lines += ["\t}", "\tSplines", "\t{",
              "\t\tFromMainEntrance " + ",".join(centre(r, c) for r, c in path),
              "\t\tToMainEntrance " + ",".join(centre(r, c) for r, c in reversed(path)),
              "\t\tFromSecondaryEntrances"]
    # Each further path starts on its own entrance tile, whose identifier is
    # the tile's index on the grid.
    secondaries = spec.get("secondary_paths", [])
    if secondaries:
        lines.append("\t\t{")
        for secondary in secondaries:
            first_row, first_column = secondary[0]
            lines += ["\t\t\tFromSecondaryEntrance %d" % (first_row * column_count + first_column), "\t\t\t{",
                      "\t\t\t\tWaypoints " + ",".join(centre(r, c) for r, c in secondary), "\t\t\t}"]
        lines.append("\t\t}")
    lines += ["\t}", "}", ""]
    outputs.add_text("Maps/%s.ahsmap" % name, "\n".join(lines))


# ---- the step ----

def outputs(content_folder, scratch, sheet=None, render=True):
    """Everything the step makes; without rendering, only its text files
    (which need no tools, so the tests can check them)."""
    result = Outputs()
    art_folder = os.path.join(content_folder, "art")
    if not os.path.exists(os.path.join(art_folder, "rigs.py")):
        return result

    def picture(relative, svg_text, width, height):
        if render:
            result.add(relative, render_svg(svg_text, width, height, scratch, relative.replace("/", "_")[:-4]))

    rigs_module = _content_module(content_folder, "rigs")
    tables = {"RIGS": dict(rigs_module.RIGS), "PICTURES": dict(rigs_module.PICTURES), "MAPS": dict(rigs_module.MAPS)}
    # Each family of kinds keeps its rigs in its own rigs_<family>.py, so adding
    # a family never edits another's table; a name given twice is a mistake.
    for extra in sorted(glob.glob(os.path.join(art_folder, "rigs_*.py"))):
        module = _content_module(content_folder, os.path.basename(extra)[:-3])
        for table, entries in tables.items():
            for name, spec in getattr(module, table, {}).items():
                if name in entries:
                    raise ValueError("%s: %s %s is already given" % (extra, table, name))
                entries[name] = spec
    rigs = []
    for name, spec in tables["RIGS"].items():
        rig = Rig(name, spec, art_folder)
        rig.places, rig.page_width, rig.page_height = pack(rig.pieces)
        body = "".join(rig.pieces[svg].placed(x, y) for svg, (x, y) in sorted(rig.places.items()))
        texture = "Data/Textures/Actors/%s.png" % name
        material = "Data/Materials/Actors/%s.ahsmaterial" % name
        picture(texture[5:], svg_document(rig.page_width, rig.page_height, body), rig.page_width, rig.page_height)
        result.add_text(material[5:], material_text(texture))
        result.add_text("Skins/%s.ahsskin" % name, skin_text(rig, material))
        for animation in rig.animations:
            result.add_text("Anims/%s/%s.ahsanimation" % (name, animation), animation_text(rig, animation))
        if spec.get("icon"):
            # The rig at rest on a square page: previews in the deck and lists.
            size = spec["icon"]
            ox, oy = spec.get("icon_origin", (size / 2.0, size * 0.7))
            picture("Textures/Icons/%s.png" % name,
                    svg_document(size, size, pose_svg(rig, spec.get("icon_animation", "Idle"), 0, ox, oy)), size, size)
            result.add_text("Materials/Icons/%s.ahsmaterial" % name, material_text("Data/Textures/Icons/%s.png" % name))
        rigs.append(rig)

    for name, (folder, svg, flags) in tables["PICTURES"].items():
        piece = Piece(os.path.join(art_folder, folder, svg + ".svg"))
        texture = "Data/Textures/%s.png" % name
        picture(texture[5:], svg_document(piece.width, piece.height, piece.placed(0, 0)), piece.width, piece.height)
        result.add_text("Materials/%s.ahsmaterial" % name, material_text(texture, flags))

    for name, spec in tables["MAPS"].items():
        map_outputs(result, name, spec, art_folder, picture)

    if sheet:
        write_sheet(rigs, sheet, scratch)
    return result


def write_sheet(rigs, path, scratch, rows_per_page=12):
    """Pages of rows, one row per animation; a page per dozen rows, numbered
    after the file name given."""
    cell, moments = 110, 5
    rows = [(rig, animation) for rig in rigs for animation in rig.animations]
    stem, extension = os.path.splitext(path)
    for page, first in enumerate(range(0, len(rows), rows_per_page)):
        chosen = rows[first:first + rows_per_page]
        width, height = 170 + cell * moments, cell * len(chosen)
        body = []
        for index, (rig, animation) in enumerate(chosen):
            length = rig.animations[animation][0]
            y = index * cell
            body.append('<text x="6" y="%d" font-family="sans-serif" font-size="14">%s %s</text>' % (
                y + cell / 2, rig.name, animation))
            for moment in range(moments):
                time = length * moment / moments
                x = 170 + moment * cell
                body.append('<rect x="%d" y="%d" width="%d" height="%d" fill="#5fae45" stroke="#fff"/>' % (
                    x, y, cell, cell))
                body.append(pose_svg(rig, animation, time, x + cell / 2, y + cell * 0.62))
        with open("%s-%02d%s" % (stem, page + 1, extension), "wb") as f:
            f.write(render_svg(svg_document(width, height, "".join(body), "#ffffff"), width, height, scratch,
                               "sheet"))
