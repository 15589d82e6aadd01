#!/usr/bin/python3
"""Turns the editable sources under content/ into what Data/ holds.

    python3 tools/content/content.py text [--check]   hand-edited texts, headers, master file
    python3 tools/content/content.py art [--check]    pictures, skins, materials, animations
    python3 tools/content/content.py sound [--check]  effects and music
    python3 tools/content/content.py all [--check]
    options: --sheet=FILE.png (art: a contact sheet of the animations),
             --content=FOLDER, --data=FOLDER

"text" needs nothing beyond Python: content/text/<path> (UTF-8) becomes
Data/<path> (Windows-1252, the engine's code page), with the resource header the engine checks ("ahs..." files) and the body as
written; then the master file is rewritten. Its check mode
fails when an output no longer matches its source (the art step's text files
included: they need no tools), when any header under
Data/ no longer matches its body (a hand-edited file), when a script holds
more than plain ASCII, or when the master file is stale. The scripts
(Data/Scripts/) have no source under content/: the step would only copy them,
so they are edited where they are.

"art" needs Debian's librsvg2-bin and "sound" sox and vorbis-tools. They end
with "text"'s master file step. Their check mode renders into a scratch folder
and compares byte for byte: the renderers are run so that they make the same
bytes on every run (sox in repeatable mode, oggenc with a fixed serial number,
no tags and no text in the pictures), so only other versions of the tools
could make other bytes; a failing check names the versions it ran. "all
--check", which the tests run where the tools are installed, also names every
file under Data/ that no source makes. The game never needs any of these
tools: the outputs are committed.
"""
import importlib.util
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def _load(name, path):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


masterfile = _load("masterfile", os.path.join(ROOT, "tools", "masterfile", "masterfile.py"))
seeds = masterfile.seeds


class Outputs:
    """What one step makes, by path relative to the data folder."""

    def __init__(self):
        self.files = {}

    def add(self, relative, data):
        if relative in self.files and self.files[relative] != data:
            raise SystemExit("content: two sources make Data/%s" % relative)
        self.files[relative] = data

    def add_text(self, relative, body):
        """A text resource: "ahs..." files get the engine's header."""
        if isinstance(body, str):
            body = body.encode("cp1252")
        self.add(relative, with_header(relative, body))


def resource_kind(relative):
    """The header's type name of a headed text file, None for other files."""
    extension = os.path.splitext(relative)[1][1:].lower()
    return extension[3:] if extension.startswith("ahs") and len(extension) > 3 else None


def with_header(relative, body):
    kind = resource_kind(relative)
    if kind is None:
        return body
    return b"ZRA" + seeds.resource_header(False, b"ahs", kind.encode("ascii"), 1, 0, body) + body


def header_problem(data):
    """Why a text file's header does not match its body, or None."""
    if not data.startswith(b"ZRA\r\n"):
        return None
    lines = data.split(b"\r\n", 8)
    if len(lines) < 9:
        return "its header is cut short"
    _, family, kind, version, flags, length, crc, _ = lines[:8]
    body = lines[8]
    try:
        minor = int(version.split()[1])
    except (IndexError, ValueError):
        return "its header's version is not a number"
    flag_bits = {b"": 0, b"CheckDataLength": 2, b"CompressedData": 4}
    if flags not in flag_bits:
        return "its header's flags are not handled"
    expected = b"ZRA" + seeds.resource_header(False, family, kind, minor, flag_bits[flags], body)
    if data[: len(expected)] != expected:
        return "its header says %s bytes with CRC %s, the body has %d bytes with CRC %d" % (
            length.decode(errors="replace"), crc.decode(errors="replace"), len(body),
            masterfile.zlib.crc32(body))
    return None


# Edited where they are, in the engine's code page: the scripts are code,
# their shown texts come from the text tables, and a source beside them would
# only be a second copy.
IN_PLACE = ("Scripts/",)
# Made by tools/fontgen, and the licence of the font it renders.
FONT_FILES = ("Fonts/DejaVu-LICENSE.txt", "Fonts/Sans.ahsfont", "Fonts/Sans.ahsmaterial", "Fonts/Sans.png")


def text_outputs(content_folder):
    outputs = Outputs()
    source_root = os.path.join(content_folder, "text")
    for root, dirs, files in os.walk(source_root):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            relative = os.path.relpath(path, source_root).replace(os.sep, "/")
            if relative.startswith(IN_PLACE):
                raise SystemExit("content: content/text/%s: scripts have no source here, edit Data/%s itself"
                                 % (relative, relative))
            with open(path, "rb") as f:
                source = f.read()
            try:
                # Sources are UTF-8; the engine reads the 8-bit code page.
                text = source.decode("utf-8")
                outputs.add_text(relative, text.encode("cp1252"))
            except UnicodeError as error:
                raise SystemExit("content: content/text/%s: %s (sources are UTF-8 within Windows-1252's letters)"
                                 % (relative, error))
    return outputs


def write_outputs(outputs, data_folder):
    for relative, data in sorted(outputs.files.items()):
        path = os.path.join(data_folder, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        try:
            with open(path, "rb") as f:
                if f.read() == data:
                    continue
        except FileNotFoundError:
            pass
        temporary = path + ".tmp"
        with open(temporary, "wb") as f:
            f.write(data)
        os.replace(temporary, path)
        print("wrote Data/%s" % relative)


def compare_outputs(outputs, data_folder, how_to_renew):
    problems = []
    for relative, data in sorted(outputs.files.items()):
        try:
            with open(os.path.join(data_folder, relative), "rb") as f:
                present = f.read()
        except FileNotFoundError:
            problems.append("Data/%s is missing (%s)" % (relative, how_to_renew))
            continue
        if present != data:
            problems.append("Data/%s no longer matches its source (%s)" % (relative, how_to_renew))
    return problems


def in_place_problem(data):
    """Why a file edited in place is not what the engine reads, or None."""
    for number, line in enumerate(data.split(b"\n"), 1):
        if any(byte > 0x7F for byte in line):
            return ("line %d holds more than plain ASCII (the engine reads Windows-1252; shown texts belong "
                    "in the text tables)" % number)
    return None


def check_data(data_folder):
    """Headers, scripts and master file of the whole data folder."""
    problems = []
    for root, dirs, files in os.walk(data_folder):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            relative = os.path.relpath(path, data_folder).replace(os.sep, "/")
            with open(path, "rb") as f:
                data = f.read()
            why = header_problem(data)
            if why is not None:
                problems.append("Data/%s has a stale header: %s" % (relative, why))
            why = in_place_problem(data) if relative.startswith(IN_PLACE) else None
            if why is not None:
                problems.append("Data/%s: %s" % (relative, why))
    master = os.path.join(data_folder, masterfile.MASTER_NAME)
    expected = masterfile.master_file(masterfile.list_entries(data_folder))
    try:
        with open(master, "rb") as f:
            present = f.read()
    except FileNotFoundError:
        present = None
    if present != expected:
        problems.append("Data/%s does not list the data folder as it is" % masterfile.MASTER_NAME)
    return problems


def orphans(made, data_folder):
    """Files under Data/ that no source makes any more."""
    problems = []
    for root, dirs, files in os.walk(data_folder):
        dirs.sort()
        for name in sorted(files):
            relative = os.path.relpath(os.path.join(root, name), data_folder).replace(os.sep, "/")
            if (relative not in made and relative not in FONT_FILES and relative != masterfile.MASTER_NAME
                    and not relative.startswith(IN_PLACE)):
                problems.append("Data/%s is made by no source any more (remove it, or restore its source)" % relative)
    return problems


RENDERED = (".png", ".wav", ".ogg")
TOOLS = (("rsvg-convert", "--version"), ("sox", "--version"), ("oggenc", "--version"))


def tool_versions():
    """What made this run's pictures and sounds, for a check that found them
    different from the committed ones."""
    versions = []
    for command in TOOLS:
        try:
            result = subprocess.run(command, capture_output=True, text=True, check=False)
            versions.append(" ".join(result.stdout.split()) or command[0])
        except OSError:
            versions.append("no " + command[0])
    return ("the pictures and sounds were made here by %s; other versions may make other bytes"
            % ", ".join(versions))


def write_master_file(data_folder):
    master = os.path.join(data_folder, masterfile.MASTER_NAME)
    data = masterfile.master_file(masterfile.list_entries(data_folder))
    if os.path.exists(master):
        with open(master, "rb") as f:
            if f.read() == data:
                return
    with open(master + ".tmp", "wb") as f:
        f.write(data)
    os.replace(master + ".tmp", master)
    print("wrote Data/%s" % masterfile.MASTER_NAME)


def steps():
    art = _load("content_art", os.path.join(HERE, "art.py"))
    sound = _load("content_sound", os.path.join(HERE, "sound.py"))
    art.Outputs = sound.Outputs = Outputs
    return {"art": art.outputs, "sound": sound.outputs}


def run(step, check, content_folder, data_folder, sheet=None):
    """Makes or checks one step ("text", "art", "sound" or "all"); the
    problems found (always none when making). With a sheet file name, the art
    step also draws its contact sheet there."""
    makers = {"text": lambda folder, scratch: text_outputs(folder)}
    if check and step == "text":
        # The art step's text files (skins, animations, materials, maps) need
        # no tools: the text check covers them too.
        art = steps()["art"]
        makers["art text"] = lambda folder, scratch: art(folder, scratch, render=False)
    if step != "text":
        makers.update(steps())
        if sheet:
            art = makers["art"]
            makers["art"] = lambda folder, scratch: art(folder, scratch, sheet)
    names = list(makers) if step in ("all", "text") else [step]
    problems = []
    made = set()
    with tempfile.TemporaryDirectory() as scratch:
        for name in names:
            outputs = makers[name](content_folder, scratch)
            made.update(outputs.files)
            renew = "run tools/content/content.py %s" % name.split()[0]
            if check:
                problems += compare_outputs(outputs, data_folder, renew)
            else:
                write_outputs(outputs, data_folder)
    if any(problem.split()[0].endswith(RENDERED) and "no longer matches" in problem for problem in problems):
        problems.append(tool_versions())
    if check and step == "all":
        problems += orphans(made, data_folder)
    if check:
        problems += check_data(data_folder)
    else:
        write_master_file(data_folder)
    return problems


def main(argv):
    args = [arg for arg in argv if not arg.startswith("--")]
    check = "--check" in argv
    options = dict(arg[2:].split("=", 1) for arg in argv if arg.startswith("--") and "=" in arg)
    if len(args) != 1 or args[0] not in ("text", "art", "sound", "all"):
        sys.stderr.write(__doc__)
        return 2
    content_folder = options.get("content", os.path.join(ROOT, "content"))
    data_folder = options.get("data", os.path.join(ROOT, "Data"))
    problems = run(args[0], check, content_folder, data_folder, options.get("sheet"))
    for problem in problems:
        print("content: " + problem)
    if check and not problems:
        print("content: Data/ matches its sources")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
