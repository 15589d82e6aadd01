"""The sound step of the content script (tools/content/content.py sound).

Reads content/sound/sounds.txt (its header says the line format) and makes
every sound with sox, in repeatable mode so noise comes out the same each
run; Ogg files are encoded by oggenc with a fixed serial number. Needs
Debian's sox and vorbis-tools.
"""
import os
import shlex
import subprocess

Outputs = None  # set by the content script that loads this step
RATE = "22050"


def parse(path):
    sounds = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            head, _, recipe = line.partition(":")
            words = head.split()
            if len(words) != 3 or words[1] not in ("wav", "ogg") or not recipe.strip():
                raise SystemExit("content: %s:%d: expected NAME wav|ogg GAIN: PART | ..." % (path, number))
            parts = [[[segment.split() for segment in chain.split(" ; ")] for chain in part.split(" + ")]
                     for part in recipe.split("|")]
            sounds.append((words[0], words[1], float(words[2]), parts))
    return sounds


def sox(*args):
    subprocess.run(["sox", "-R", "-V1"] + [str(arg) for arg in args], check=True)


def make(name, parts, gain, scratch):
    pieces = []
    for index, part in enumerate(parts):
        chains = []
        for chain_index, chain in enumerate(part):
            segments = []
            for segment_index, segment in enumerate(chain):
                out = os.path.join(scratch, "%s_%d_%d_%d.wav" % (name, index, chain_index, segment_index))
                sox("-n", "-r", RATE, "-c", "1", "-b", "16", out, *segment)
                segments.append(out)
            out = os.path.join(scratch, "%s_%d_%d.wav" % (name, index, chain_index))
            sox(*segments, out) if len(segments) > 1 else os.replace(segments[0], out)
            chains.append(out)
        if len(chains) > 1:
            mixed = os.path.join(scratch, "%s_%d.wav" % (name, index))
            sox("-m", *chains, mixed)
            chains = [mixed]
        pieces.append(chains[0])
    result = os.path.join(scratch, name + ".wav")
    sox(*pieces, "-b", "16", result, "gain", "-n", gain)
    return result


def outputs(content_folder, scratch):
    result = Outputs()
    source = os.path.join(content_folder, "sound", "sounds.txt")
    for name, kind, gain, parts in parse(source):
        wave = make(name, parts, gain, scratch)
        if kind == "ogg":
            encoded = os.path.join(scratch, name + ".ogg")
            subprocess.run(["oggenc", "--quiet", "--serial", "7", "-q", "4", "-o", encoded, wave], check=True)
            wave = encoded
        with open(wave, "rb") as f:
            result.add("Sounds/%s.%s" % (name, kind), f.read())
    return result
