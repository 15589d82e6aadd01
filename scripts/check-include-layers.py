#!/usr/bin/python3
"""Fails on a header included against the direction of the layers.

Two tables, lowest first. The libraries: a library includes its own headers
and those of the libraries before it, never one after it. Inside td/, the
game's folders in layers: a folder includes headers of its own layer and of
the layers below, never of one above. A folder of td/ that no layer names is
reported too, so a new folder gets its place before it gets code.

Run from anywhere: python3 scripts/check-include-layers.py [ROOT]
Prints one line per upward include and exits 1; prints nothing and exits 0
when every include goes down or sideways."""
import os
import re
import sys

LIBRARIES = ["base", "platform", "engine", "gui", "scripting", "game", "td", "program"]

# Keep in step with the comment in td/CMakeLists.txt.
TD_LAYERS = [
    ["data"],
    ["field"],
    ["actors"],
    ["player"],
    ["level"],
    ["script"],
    ["app"],
]

INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')
SOURCES = (".h", ".cpp")


def rank_of_td_folder(layers, folder):
    for rank, folders in enumerate(layers):
        if folder in folders:
            return rank
    return None


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def check(root, libraries=LIBRARIES, td_layers=TD_LAYERS):
    """Every upward include under root, as printable lines."""
    problems = []
    library_rank = {name: rank for rank, name in enumerate(libraries)}
    for library in libraries:
        top = os.path.join(root, library)
        for folder, dirs, files in os.walk(top):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                parts = relative.split("/")
                own_td = None
                if library == "td" and len(parts) > 2:
                    own_td = rank_of_td_folder(td_layers, parts[1])
                    if own_td is None:
                        problems.append(f"{relative}: td/{parts[1]}/ has no layer")
                for number, included in includes(path):
                    target = included.split("/")
                    other = library_rank.get(target[0])
                    if other is None or len(target) < 2:
                        continue
                    where = f"{relative}:{number}"
                    if other > library_rank[library]:
                        problems.append(f"{where}: {library}/ includes {included}, of a library above it")
                        continue
                    if library != "td" or target[0] != "td" or own_td is None or len(target) < 3:
                        continue
                    their_td = rank_of_td_folder(td_layers, target[1])
                    if their_td is None:
                        problems.append(f"{where}: includes {included}, whose folder has no layer")
                    elif their_td > own_td:
                        problems.append(f"{where}: td/{parts[1]}/ includes {included}, of a layer above it")
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check(os.path.abspath(root))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
