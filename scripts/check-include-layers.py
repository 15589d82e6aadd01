#!/usr/bin/python3
"""Fails on a header included, or a class declared ahead, against the
direction of the layers.

Two tables, lowest first. The libraries: a library includes its own headers
and those of the libraries before it, never one after it. Inside td/, the
game's folders in layers: a folder includes headers of its own layer and of
the layers below, never of one above. A folder of td/ that no layer names is
reported too, so a new folder gets its place before it gets code.

A forward declaration (`class CX;` or `struct CX;` at namespace scope) names
a class as surely as an include of its header does, so it is held to the
same direction: it counts as an include of the header that defines the class
(the class found by its namespace and name among the headers of the
libraries). A declaration of a class that no header defines (one of another
library's, or one defined only in a source file) is not read.

Run from anywhere: python3 scripts/check-include-layers.py [ROOT]
Prints one line per upward include or declaration and exits 1; prints
nothing and exits 0 when everything goes down or sideways."""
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


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def includes(text):
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1)


# Comments and preprocessor lines (with their continuations) are skipped;
# literals are read as one token each (a text as ""), so nothing inside them
# counts; the rest as identifiers, "::" and single characters.
TOKEN = re.compile(
    r"(?P<skip>//[^\n]*|/\*.*?\*/|^[ \t]*#(?:\\\n|[^\n])*)"
    r'|(?P<text>(?:u8|u|U|L)?R"(?P<delimiter>[^(\s]*)\(.*?\)(?P=delimiter)"|(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")'
    r"|(?P<number>\.?\d(?:[\w.]|'(?=\w))*)|(?P<character>'(?:\\.|[^'\\\n])*')"
    r"|(?P<word>[A-Za-z_]\w*)|(?P<scope>::)|(?P<newline>\n)|(?P<other>\S)",
    re.S | re.M,
)


def tokens(text):
    """(line, token) pairs of the text."""
    line = 1
    for match in TOKEN.finditer(text):
        kind = match.lastgroup
        if kind == "newline":
            line += 1
        elif kind in ("skip", "text"):
            if kind == "text":
                yield line, '""'
            line += match.group().count("\n")
        else:
            yield line, match.group()


def class_names(text):
    """The classes and structs the text declares ahead and defines at
    namespace scope: two lists of (line, qualified name)."""
    declared, defined = [], []
    words = list(tokens(text))
    # One entry per open brace: the namespace it opens, "" for a block that
    # keeps namespace scope (extern "C"), None for any other block.
    scopes = []
    i = 0
    while i < len(words):
        line, word = words[i]
        at_namespace_scope = all(scope is not None for scope in scopes)
        if word == "namespace":
            names, j = [], i + 1
            while j < len(words) and words[j][1] not in ("{", ";", "="):
                if words[j][1] not in ("::", "inline"):
                    names.append(words[j][1])
                j += 1
            if j < len(words) and words[j][1] == "{":
                scopes.append("::".join(names) if names else "(anonymous)")
                i = j + 1
                continue
        elif word == "extern" and i + 2 < len(words) and words[i + 1][1] == '""' and words[i + 2][1] == "{":
            scopes.append("")
            i += 3
            continue
        elif word == "{":
            scopes.append(None)
        elif word == "}":
            if scopes:
                scopes.pop()
        elif (
            word in ("class", "struct")
            and at_namespace_scope
            and (i == 0 or words[i - 1][1] != "enum")
            and i + 2 < len(words)
            and re.match(r"[A-Za-z_]", words[i + 1][1])
        ):
            name = "::".join([scope for scope in scopes if scope] + [words[i + 1][1]])
            after = words[i + 2][1]
            if after == "<":
                # A specialisation defines the class (template) as well.
                depth, j = 0, i + 2
                while j < len(words):
                    depth += {"<": 1, ">": -1}.get(words[j][1], 0)
                    j += 1
                    if depth == 0:
                        break
                after = words[j][1] if j < len(words) and words[j][1] in ("{", ":") else ""
            if after == ";":
                declared.append((line, name))
            elif after in ("{", ":", "final"):
                defined.append((line, name))
        i += 1
    return declared, defined


def sources(root, libraries):
    """(path relative to root, its text) of every source of the libraries."""
    for library in libraries:
        top = os.path.join(root, library)
        for folder, dirs, files in os.walk(top):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCES):
                    path = os.path.join(folder, name)
                    yield os.path.relpath(path, root).replace(os.sep, "/"), read(path)


def check(root, libraries=LIBRARIES, td_layers=TD_LAYERS):
    """Every upward include or forward declaration under root, as printable
    lines."""
    problems = []
    library_rank = {name: rank for rank, name in enumerate(libraries)}
    files = list(sources(root, libraries))

    # Where each class is defined: qualified name -> the headers.
    definitions = {}
    names = {}
    for relative, text in files:
        names[relative] = class_names(text)
        if relative.endswith(".h"):
            for _, name in names[relative][1]:
                definitions.setdefault(name, []).append(relative)

    def against_the_layers(relative, target):
        """Why a file may not use the header target (a path as written in an
        include), or None when it may."""
        parts = relative.split("/")
        library = parts[0]
        wanted = target.split("/")
        other = library_rank.get(wanted[0])
        if other is None or len(wanted) < 2:
            return None
        if other > library_rank[library]:
            return "of a library above it"
        own_td = rank_of_td_folder(td_layers, parts[1]) if library == "td" and len(parts) > 2 else None
        if library != "td" or wanted[0] != "td" or own_td is None or len(wanted) < 3:
            return None
        their_td = rank_of_td_folder(td_layers, wanted[1])
        if their_td is None:
            return "whose folder has no layer"
        if their_td > own_td:
            return "of a layer above it"
        return None

    def who(relative):
        parts = relative.split("/")
        return f"td/{parts[1]}/" if parts[0] == "td" and len(parts) > 2 else f"{parts[0]}/"

    for relative, text in files:
        parts = relative.split("/")
        if parts[0] == "td" and len(parts) > 2 and rank_of_td_folder(td_layers, parts[1]) is None:
            problems.append(f"{relative}: td/{parts[1]}/ has no layer")
        for number, included in includes(text):
            reason = against_the_layers(relative, included)
            if reason == "whose folder has no layer":
                problems.append(f"{relative}:{number}: includes {included}, {reason}")
            elif reason:
                problems.append(f"{relative}:{number}: {who(relative)} includes {included}, {reason}")
        for number, name in names[relative][0]:
            headers = definitions.get(name, [])
            if relative in headers:
                continue
            reasons = [against_the_layers(relative, header) for header in headers]
            if headers and all(reasons):
                problems.append(
                    f"{relative}:{number}: {who(relative)} declares {name} of {headers[0]}, {reasons[0]}"
                )
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check(os.path.abspath(root))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
