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

    def source(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def check(self):
        return layers.check(self.root, LIBRARIES, TD_LAYERS)

    def define_the_game_classes(self):
        self.source("td/data/MapData.h", "namespace TD\n{\nstruct SMapData\n{\n    int m_iRows;\n};\n}\n")
        self.source("td/actors/Creep.h", "namespace TD\n{\nclass CCreep : public CActor\n{\n};\n}\n")
        self.source("td/field/Map.h", "namespace TD\n{\nclass CMap final\n{\n};\n}\n")
        self.source("td/level/Level.h", "namespace TD\n{\nclass CLevel\n{\n};\n}\n")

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

    def test_a_forward_declaration_of_a_class_above_is_named_with_its_line(self):
        self.define_the_game_classes()
        cases = [
            ("a namespace block", "namespace TD\n{\nclass CLevel;\n}\n", 3),
            ("one line", "#pragma once\n\nnamespace TD { class CLevel; }\n", 3),
            ("a struct after a class below", "namespace TD\n{\nclass CMap;\nstruct CLevel;\n}\n", 4),
            ("a template", "namespace TD\n{\ntemplate <class T>\nclass CLevel;\n}\n", 4),
            ("inside extern C", 'extern "C" {\nnamespace TD {\nclass CLevel;\n}\n}\n', 3),
        ]
        for label, text, line in cases:
            with self.subTest(label):
                self.source("td/actors/Tower.h", text)
                problems = self.check()
                self.assertEqual(len(problems), 1, problems)
                start = f"td/actors/Tower.h:{line}: td/actors/ declares TD::CLevel"
                self.assertTrue(problems[0].startswith(start), problems)
                self.assertIn("td/level/Level.h, of a layer above it", problems[0])

    def test_declarations_that_name_no_class_above_pass(self):
        self.define_the_game_classes()
        cases = [
            ("down and sideways", "namespace TD\n{\nclass CMap;\nstruct SMapData;\nclass CCreep;\n}\n"),
            ("another namespace", "namespace Other\n{\nclass CLevel;\n}\nclass CLevel;\n"),
            ("nested namespaces", "namespace TD::Inner\n{\nclass CLevel;\n}\n"),
            (
                "inside a class",
                "namespace TD\n{\nclass CTower\n{\n    friend class CLevel;\n    class CLevel;\n};\n}\n",
            ),
            ("inside a function", "namespace TD\n{\nvoid F()\n{\n    struct CLevel;\n}\n}\n"),
            ("an enum", "namespace TD\n{\nenum class CLevel;\n}\n"),
            ("a pointer", "namespace TD\n{\nclass CLevel* g_pLevel;\n}\n"),
            ("comments", "namespace TD\n{\n// class CLevel;\n/* class CLevel;\n */\n}\n"),
            (
                "literals",
                'namespace TD\n{\nconst char* a = "class CLevel;";\nconst char* b = R"x(\n"; class CLevel;\n)x";\n'
                "char c = '\\'';\n}\n",
            ),
            ("a class no header defines", "namespace TD\n{\nclass CSomewhere;\n}\nstruct SDL_Window;\n"),
        ]
        for label, text in cases:
            with self.subTest(label):
                self.source("td/actors/Tower.h", text)
                self.assertEqual(self.check(), [])

    def test_a_declaration_goes_by_the_header_not_by_a_source_that_defines_it(self):
        self.define_the_game_classes()
        self.source("td/level/Level.cpp", "namespace TD\n{\nclass CLocal\n{\n};\n}\n")
        self.source("td/actors/Tower.h", "namespace TD\n{\nclass CLocal;\n}\n")
        self.assertEqual(self.check(), [])
        self.source("td/data/Other.h", "namespace TD\n{\nclass CLevel;\n}\n")
        self.source("td/data/Other.cpp", "namespace TD\n{\nclass CLevel;\n}\n")
        problems = self.check()
        self.assertEqual(len(problems), 2, problems)
        self.assertTrue(all(p.startswith("td/data/Other.") for p in problems), problems)

    def test_a_class_defined_in_several_headers_passes_when_one_of_them_may_be_included(self):
        self.define_the_game_classes()
        specialisation = "namespace TD\n{\ntemplate <>\nstruct SLive<CCreep> : STrue\n{\n};\n}\n"
        self.source("td/level/LevelLive.h", specialisation)
        self.source("td/level/Level.cpp", "namespace TD\n{\ntemplate <class T>\nstruct SLive;\n}\n")
        self.assertEqual(self.check(), [])
        self.source("td/actors/Tower.h", "namespace TD\n{\ntemplate <class T>\nstruct SLive;\n}\n")
        self.assertEqual(len(self.check()), 1)
        self.source("td/actors/CreepLive.h", specialisation.replace("CCreep", "CTower"))
        self.assertEqual(self.check(), [])

    def test_a_library_declaring_a_class_of_one_above_it_fails(self):
        self.define_the_game_classes()
        self.source("engine/E.h", "namespace TD\n{\nclass CMap;\n}\nnamespace Engine\n{\nclass CE;\n}\n")
        self.source("engine/Other.h", "namespace Engine\n{\nclass CE\n{\n};\n}\n")
        self.source("base/A.h", "namespace Engine\n{\nclass CE;\n}\n")
        problems = self.check()
        self.assertEqual(len(problems), 2, problems)
        self.assertTrue(any(p.startswith("engine/E.h:3: engine/ declares TD::CMap") for p in problems), problems)
        self.assertTrue(any(p.startswith("base/A.h:3: base/ declares Engine::CE") for p in problems), problems)
        self.assertTrue(all(p.endswith("of a library above it") for p in problems), problems)

    def test_a_declaration_of_a_class_in_a_folder_without_a_layer_fails(self):
        self.source("td/extra/X.h", "namespace TD\n{\nclass CX\n{\n};\n}\n")
        self.source("td/level/Level.h", "namespace TD\n{\nclass CX;\n}\n")
        problems = self.check()
        self.assertEqual(len(problems), 2, problems)
        self.assertTrue(any(p.startswith("td/level/Level.h:3:") and "no layer" in p for p in problems), problems)

    def test_declarations_follow_whatever_table_is_given(self):
        self.define_the_game_classes()
        self.source("td/field/MapZone.h", "namespace TD\n{\nclass CCreep;\n}\n")
        self.source("td/actors/Tower.h", "namespace TD\n{\nclass CMap;\n}\n")
        tables = [
            ([["data"], ["field", "actors"], ["level"]], []),
            ([["data"], ["field"], ["actors"], ["level"]], ["td/field/MapZone.h:3:"]),
            ([["data"], ["actors"], ["field"], ["level"]], ["td/actors/Tower.h:3:"]),
        ]
        for table, expected in tables:
            with self.subTest(table=table):
                problems = layers.check(self.root, LIBRARIES, table)
                self.assertEqual([p.split(" ")[0] for p in problems], expected, problems)


if __name__ == "__main__":
    unittest.main()
