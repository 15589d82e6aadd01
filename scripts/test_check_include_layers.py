#!/usr/bin/python3
"""The include-layer check on small trees of its own: what it lets through
and each way an include can go the wrong way."""
import importlib.util
import os
import shutil
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("layers", os.path.join(HERE, "check-include-layers.py"))
layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(layers)

LIBRARIES = ["base", "engine", "td"]
TD_LAYERS = [["data"], ["field", "actors"], ["level"]]


class IncludeLayers(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, path, *includes):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write("".join(f'#include "{name}"\n' for name in includes))
            f.write("int x;\n")

    def check(self):
        return layers.check(self.root, LIBRARIES, TD_LAYERS)

    def test_downward_and_sideways_includes_pass(self):
        self.write("base/A.h", "base/B.h", "vector")
        self.write("engine/E.cpp", "engine/E.h", "base/A.h", "angelscript.h")
        self.write("td/data/D.h", "engine/E.h")
        self.write("td/field/Map.cpp", "td/actors/Creep.h", "td/data/D.h")
        self.write("td/actors/Creep.cpp", "td/field/Map.h")
        self.write("td/level/Level.cpp", "td/field/Map.h", "td/actors/Creep.h", "td/level/Level.h")
        self.assertEqual(self.check(), [])

    def test_each_upward_include_is_named_with_its_line(self):
        self.write("td/actors/Creep.cpp", "td/field/Map.h", "td/level/Level.h")
        self.write("td/data/D.h", "td/actors/Creep.h")
        problems = self.check()
        self.assertEqual(len(problems), 2, problems)
        self.assertTrue(any(p.startswith("td/actors/Creep.cpp:2:") and "td/level/Level.h" in p for p in problems))
        self.assertTrue(any(p.startswith("td/data/D.h:1:") for p in problems))

    def test_a_library_including_one_above_it_fails(self):
        self.write("engine/E.cpp", "td/level/Level.h")
        self.write("base/A.h", "engine/E.h")
        self.assertEqual(len(self.check()), 2)

    def test_a_folder_without_a_layer_fails_both_ways(self):
        self.write("td/extra/X.cpp", "td/data/D.h")
        self.write("td/level/Level.cpp", "td/extra/X.h")
        problems = self.check()
        self.assertEqual(len(problems), 2, problems)
        self.assertTrue(any("td/extra/ has no layer" in p for p in problems))

    def test_a_commented_include_is_not_read_and_an_angled_one_is(self):
        self.write("td/data/D.h")
        with open(os.path.join(self.root, "td/data/D.h"), "a", encoding="utf-8") as f:
            f.write('// #include "td/level/Level.h"\n#include <td/level/Level.h>\n')
        problems = self.check()
        self.assertEqual(len(problems), 1, problems)
        self.assertTrue(problems[0].startswith("td/data/D.h:3:"), problems)

    def test_the_game_puts_the_field_below_the_actors_and_the_player_above_them(self):
        self.write("td/player/tools/Zapper.cpp", "td/actors/creeps/Creep.h", "td/field/GameServices.h")
        self.write("td/actors/objects/Gear.cpp", "td/field/Map.h", "td/player/Player.h")
        self.write("td/field/Map.cpp", "td/field/MapActor.h", "td/actors/TDActor.h", "td/player/tools/Zapper.h")
        problems = layers.check(self.root, layers.LIBRARIES, layers.TD_LAYERS)
        self.assertEqual(len(problems), 3, problems)
        self.assertTrue(any(p.startswith("td/actors/objects/Gear.cpp:2:") for p in problems), problems)
        self.assertTrue(any(p.startswith("td/field/Map.cpp:2:") for p in problems), problems)
        self.assertTrue(any(p.startswith("td/field/Map.cpp:3:") for p in problems), problems)


if __name__ == "__main__":
    unittest.main()
