#!/usr/bin/python3
"""Writes the bundled data's master file, Data/MasterFile.bhsmasterfile.

For every file under the data folder it records the CRC-32 of the file's
name, in the form the game asks for it ("Data\\Scripts\\TYX.zrass"), and the
CRC-32 the game checks the file's data against: the data CRC of the file's
own header when it has one, otherwise the CRC-32 of the whole file. With its
file checks on, the game refuses a bundled file that differs from it.

Run it again after changing anything under Data/:
    python3 tools/masterfile/masterfile.py [data folder]
"""
import importlib.util
import os
import struct
import sys
import zlib

# The resource header and bhs chunk writers the fuzz seeds use.
_SEEDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "make-fuzz-seeds.py")
_spec = importlib.util.spec_from_file_location("make_fuzz_seeds", _SEEDS)
seeds = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(seeds)

MASTER_NAME = "MasterFile.bhsmasterfile"
# Texts beside the data that the game never loads.
SKIPPED = (".txt",)


def header_data_crc(data):
    """The data CRC a resource header records, or None without a header."""
    if data.startswith(b"ZRA\r\n"):
        lines = data.split(b"\r\n", 8)
        return int(lines[6])
    if data.startswith(b"ZRB"):
        # Magic, signature (4), name (32), version, flags, data length, data CRC.
        return struct.unpack_from("<I", data, 3 + 4 + 32 + 12)[0]
    return None


def master_file(entries):
    crcs = b"".join(struct.pack("<II", key, crc) for key, crc in entries)
    tree = seeds.bhs_chunk(b"Root", children=(seeds.bhs_chunk(b"CRCS", crcs),))
    return b"ZRB" + seeds.resource_header(True, b"bhs", b"masterfile", 0, 0, tree) + tree


def list_entries(data_folder):
    """(name key, data CRC) of every file the master file lists, sorted."""
    entries = []
    for root, _, files in os.walk(data_folder):
        for name in sorted(files):
            if name == MASTER_NAME or name.endswith(SKIPPED):
                continue
            path = os.path.join(root, name)
            relative = os.path.relpath(path, data_folder).replace(os.sep, "\\")
            with open(path, "rb") as f:
                data = f.read()
            crc = header_data_crc(data)
            if crc is None:
                crc = zlib.crc32(data)
            entries.append((zlib.crc32(("Data\\" + relative).encode("cp1252")), crc))
    entries.sort()
    return entries


def main():
    data_folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "Data")
    entries = list_entries(data_folder)
    with open(os.path.join(data_folder, MASTER_NAME), "wb") as f:
        f.write(master_file(entries))
    print("%d files listed in %s" % (len(entries), os.path.join(data_folder, MASTER_NAME)))


if __name__ == "__main__":
    main()
