#!/usr/bin/python3
"""The text step of the content script on a small content and data folder of
its own: what it writes is what the engine accepts, and its check finds each
way the data can drift from its sources."""
import importlib.util
import os
import shutil
import tempfile
import unittest
import unittest.mock
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("content", os.path.join(HERE, "content.py"))
content = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(content)

PARAMS = b"ROOT\n{\n\tTileSize 77\n}\n"
SCRIPT = b"void InitScripts()\n{\n}\n"


class TextStep(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.content = os.path.join(self.folder, "content")
        self.data = os.path.join(self.folder, "Data")
        self.write(os.path.join(self.content, "text", "Params.ahsgameparams"), PARAMS)
        # Scripts have no source: they are edited where they are.
        self.write(os.path.join(self.data, "Scripts", "TYX.zrass"), SCRIPT)
        # A file no source makes: the font generator's, say.
        self.write(os.path.join(self.data, "Fonts", "Sans.png"), b"\x89PNG not really")
        self.assertEqual(content.run("text", False, self.content, self.data), [])

    def tearDown(self):
        shutil.rmtree(self.folder)

    @staticmethod
    def write(path, data):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    def read(self, relative):
        with open(os.path.join(self.data, relative), "rb") as f:
            return f.read()

    def check(self):
        return content.run("text", True, self.content, self.data)

    def test_outputs_carry_the_header_the_engine_checks(self):
        params = self.read("Params.ahsgameparams")
        lines = params.split(b"\r\n", 8)
        self.assertEqual(lines[:4], [b"ZRA", b"ahs", b"gameparams", b"1 1"])
        self.assertEqual(int(lines[5]), len(PARAMS))
        self.assertEqual(int(lines[6]), zlib.crc32(PARAMS))
        self.assertEqual(lines[8], PARAMS)
        # Files outside the ahs family are copied as they are.
        self.assertEqual(self.read("Scripts/TYX.zrass"), SCRIPT)
        self.assertEqual(self.check(), [])

    def test_master_file_lists_every_file_with_the_crc_the_game_checks(self):
        entries = dict(content.masterfile.list_entries(self.data))
        self.assertEqual(len(entries), 3)
        key = zlib.crc32(b"Data\\Params.ahsgameparams")
        self.assertEqual(entries[key], zlib.crc32(PARAMS))
        self.assertEqual(entries[zlib.crc32(b"Data\\Scripts\\TYX.zrass")], zlib.crc32(SCRIPT))

    def test_check_finds_each_kind_of_drift(self):
        def edit_output_body():
            self.write(os.path.join(self.data, "Params.ahsgameparams"),
                       self.read("Params.ahsgameparams").replace(b"77", b"78"))

        def edit_source():
            self.write(os.path.join(self.content, "text", "Params.ahsgameparams"), PARAMS.replace(b"77", b"76"))

        def remove_output():
            os.remove(os.path.join(self.data, "Params.ahsgameparams"))

        def edit_script():
            self.write(os.path.join(self.data, "Scripts", "TYX.zrass"), SCRIPT + b"// more\n")

        def script_beyond_ascii():
            self.write(os.path.join(self.data, "Scripts", "TYX.zrass"), SCRIPT + "// caf\u00e9\n".encode())

        def add_unlisted_file():
            self.write(os.path.join(self.data, "Sounds", "New.wav"), b"RIFF")

        def stale_header_without_source():
            headed = content.with_header("Extra.ahsmaterial", b"ROOT\n{\n}\n")
            self.write(os.path.join(self.data, "Extra.ahsmaterial"), headed + b"\tUV 0 0 1 1\n")

        cases = [
            # The master file lists the CRC the header records, so only the
            # header check sees a body edited by hand.
            (edit_output_body, ["Data/Params.ahsgameparams no longer matches",
                                "Data/Params.ahsgameparams has a stale header"]),
            (edit_source, ["Data/Params.ahsgameparams no longer matches"]),
            (remove_output, ["Data/Params.ahsgameparams is missing", "does not list"]),
            (edit_script, ["does not list"]),
            (script_beyond_ascii, ["Data/Scripts/TYX.zrass: line 4 holds more than plain ASCII", "does not list"]),
            (add_unlisted_file, ["does not list"]),
            (stale_header_without_source, ["Data/Extra.ahsmaterial has a stale header", "does not list"]),
        ]
        for change, expected in cases:
            with self.subTest(change.__name__):
                self.tearDown()
                self.setUp()
                change()
                problems = self.check()
                self.assertEqual(len(problems), len(expected), problems)
                for problem, text in zip(problems, expected):
                    self.assertIn(text, problem)
                # Making again mends everything but a file no source makes
                # and a script only its author can mend.
                content.run("text", False, self.content, self.data)
                remaining = self.check()
                if change in (stale_header_without_source, script_beyond_ascii):
                    self.assertEqual(len(remaining), 1)
                else:
                    self.assertEqual(remaining, [])

    def test_text_check_covers_the_rigs_text_files(self):
        art = os.path.join(self.content, "art")
        rig = ('RIGS = {"Box": {"folder": "box", "joints": [("Body", 0, -5)], "parts": [("box", "Body", (0, 0))],\n'
               '                "animations": {"Idle": (0.2, lambda t, n: {"Body": (0, t * 15)})}}}\n'
               'PICTURES = {}\nMAPS = {}\n')
        self.write(os.path.join(art, "rigs.py"), rig.encode())
        self.write(os.path.join(art, "box", "box.svg"),
                   b'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 6"><rect width="10" height="6"/></svg>')
        # The text files of the art step alone, as a developer without the
        # renderer would make them.
        with tempfile.TemporaryDirectory() as scratch:
            content.write_outputs(content.steps()["art"](self.content, scratch, render=False), self.data)
        content.write_master_file(self.data)
        self.assertEqual(self.check(), [])

        skin = self.read("Skins/Box.ahsskin").split(b"\r\n", 8)[8].decode()
        self.assertIn("\tJoints Root/Body,Root/Body,Root/Body,Root/Body\n", skin)
        self.assertIn("Root/Pivot ", skin)
        self.assertIn("\tDiffuse Data/Materials/Actors/Box.ahsmaterial\n", skin)
        # The 10 x 6 piece centred on its joint.
        self.assertIn("\tVertices -5 -3 0;", skin)
        animation = self.read("Anims/Box/Idle.ahsanimation").split(b"\r\n", 8)[8].decode()
        # Three frames at 15 a second; the joints that do not move are keyed
        # once, at the start, the moving one at every frame.
        times = [line.split()[1] for line in animation.splitlines() if line.strip().startswith("Time")]
        self.assertEqual(times, ["0", "0", "0", "0.0667", "0.1333"])
        self.assertIn("Transformation 1 0 0 0 0 1 0 0 0 0 1 0 0 -4 0 1", animation)

        self.write(os.path.join(art, "rigs.py"), rig.replace('("Body", 0, -5)', '("Body", 0, -6)').encode())
        problems = self.check()
        self.assertTrue(problems)
        self.assertIn("Data/Anims/Box/Idle.ahsanimation no longer matches its source (run tools/content/content.py art)",
                      problems[0])
        self.assertTrue(any("Data/Skins/Box.ahsskin no longer matches" in problem for problem in problems))

    def test_a_shared_piece_makes_what_the_rigs_own_copy_made(self):
        art = os.path.join(self.content, "art")
        dot = b'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><circle cx="2" cy="2" r="2"/></svg>'
        pin = b'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><rect width="4" height="4"/></svg>'
        self.write(os.path.join(art, "box", "pin.svg"), pin)
        self.write(os.path.join(art, "box", "dot.svg"), dot)
        self.write(os.path.join(art, "shared", "dot.svg"), dot)
        rig = ('RIGS = {"Box": {"folder": "box", "joints": [("Body", 0, -5)], '
               '"parts": [("%s", "Body", (0, 0)), ("pin", "Body", (1, 0))], "animations": {}}}\n'
               'PICTURES = {}\nMAPS = {}\n')

        def made(piece):
            self.write(os.path.join(art, "rigs.py"), (rig % piece).encode())
            with tempfile.TemporaryDirectory() as scratch:
                return content.steps()["art"](self.content, scratch, render=False).files

        # On the page a shared piece goes by its file name, so the page keeps
        # its layout when a rig's own copy gives way to the shared one.
        self.assertEqual(made("shared/dot"), made("dot"))
        rig = rig.replace('("pin", "Body", (1, 0))', '("dot", "Body", (1, 0))')
        with self.assertRaises(SystemExit) as refused:
            made("shared/dot")
        self.assertIn("two pieces named dot", str(refused.exception))

    def test_maps_give_each_further_entrance_its_path(self):
        art = os.path.join(self.content, "art")
        piece = b'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 77 77"><rect width="77" height="77"/></svg>'
        for name in ("grass", "path", "pasture", "fence"):
            self.write(os.path.join(art, "tiles", name + ".svg"), piece)
        # Two roads, the second from the top edge, onto a pasture that
        # touches the bottom edge.
        layout = "G Q G\nE P X\nG G C\n"
        spec = ('{"layout": %r, "tiles": {"G": "grass", "E": "path", "Q": "path", "P": "path", "X": "path", '
                '"C": "pasture"}, "path_kinds": "EQPX", "pasture_kinds": "C", '
                '"flags": {"G": "Buildable", "E": "Path|MainEntrance", "Q": "Path|SecondaryEntrance", "P": "Path", '
                '"X": "Path|GrabPoint", "C": "Pasture|CowSpawn"}, '
                '"path": [(1, 0), (1, 1), (1, 2)], "secondary_paths": [[(0, 1), (1, 1), (1, 2)]], '
                '"position": (0, 0), "background_size": (231, 231), "border": "#000000"}' % layout)
        self.write(os.path.join(art, "rigs.py"), ("RIGS = {}\nPICTURES = {}\nMAPS = {\"Field\": %s}\n" % spec).encode())
        with tempfile.TemporaryDirectory() as scratch:
            content.write_outputs(content.steps()["art"](self.content, scratch, render=False), self.data)
        field = self.read("Maps/Field.ahsmap").split(b"\r\n", 8)[8].decode()
        # The entrance on row 0, column 1 of a 3-column grid is number 1.
        self.assertIn("\t\t\tFromSecondaryEntrance 1\n\t\t\t{\n\t\t\t\tWaypoints 115.5 38.5,115.5 115.5,192.5 115.5\n",
                      field)
        self.assertIn("\t\tFromMainEntrance 38.5 115.5,115.5 115.5,192.5 115.5\n", field)

    def test_files_no_source_makes_are_named(self):
        made = {"Params.ahsgameparams"}
        # The font's files come from a tool of their own, the scripts from
        # their authors.
        self.assertEqual(content.orphans(made, self.data), [])
        for relative in ("Anims/Old.ahsanimation", "Fonts/Old.png"):
            self.write(os.path.join(self.data, relative), b"left behind")
        self.assertEqual(content.orphans(made, self.data),
                         ["Data/Anims/Old.ahsanimation is made by no source any more (remove it, or restore its source)",
                          "Data/Fonts/Old.png is made by no source any more (remove it, or restore its source)"])

    def test_a_script_source_is_refused(self):
        self.write(os.path.join(self.content, "text", "Scripts", "Menu.zrass"), SCRIPT)
        with self.assertRaises(SystemExit) as refused:
            self.check()
        self.assertIn("edit Data/Scripts/Menu.zrass itself", str(refused.exception))

    def test_header_problems(self):
        good = content.with_header("A.ahsmaterial", b"ROOT\n{\n}\n")
        cases = [
            (good, None),
            (b"ROOT\n{\n}\n", None),
            (good[:12], "cut short"),
            (good.replace(b"1 1", b"1 x", 1), "version"),
            (good.replace(b"material", b"materiel", 1), "header says"),
        ]
        for data, expected in cases:
            with self.subTest(data=data[:20]):
                why = content.header_problem(data)
                if expected is None:
                    self.assertIsNone(why)
                else:
                    self.assertIn(expected, why)


HAS_TOOLS = all(shutil.which(tool) for tool in ("rsvg-convert", "sox", "oggenc"))
BOX = b'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 6"><rect width="10" height="6" fill="#c04020"/></svg>'
SOUNDS = b"Ping wav -9: synth 0.05 sine 880\nTune ogg -6: synth 0.2 triangle 440 | synth 0.2 triangle 660\n"


@unittest.skipUnless(HAS_TOOLS, "needs librsvg2-bin, sox and vorbis-tools")
class AllSteps(unittest.TestCase):
    """Pictures and sounds are checked byte for byte: rendering them again
    makes the same bytes, and every kind of drift is found."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.content = os.path.join(self.folder, "content")
        self.data = os.path.join(self.folder, "Data")
        TextStep.write(os.path.join(self.content, "text", "Params.ahsgameparams"), PARAMS)
        TextStep.write(os.path.join(self.content, "art", "rigs.py"),
                       b'RIGS = {}\nPICTURES = {"GUI/Box": ("gui", "box", None)}\nMAPS = {}\n')
        TextStep.write(os.path.join(self.content, "art", "gui", "box.svg"), BOX)
        TextStep.write(os.path.join(self.content, "sound", "sounds.txt"), SOUNDS)
        os.makedirs(self.data)
        self.assertEqual(content.run("all", False, self.content, self.data), [])

    def tearDown(self):
        shutil.rmtree(self.folder)

    def test_making_again_writes_nothing(self):
        for name in ("Textures/GUI/Box.png", "Sounds/Ping.wav", "Sounds/Tune.ogg"):
            self.assertTrue(os.path.exists(os.path.join(self.data, name)), name)
        with unittest.mock.patch("builtins.print") as printed:
            self.assertEqual(content.run("all", False, self.content, self.data), [])
        self.assertEqual(printed.call_args_list, [])
        self.assertEqual(content.run("all", True, self.content, self.data), [])

    def test_check_finds_stale_pictures_and_sounds_and_orphans(self):
        def write(relative, data):
            return lambda: TextStep.write(os.path.join(self.folder, relative), data)

        cases = [
            (write("content/art/gui/box.svg", BOX.replace(b"#c04020", b"#c04021")),
             "Data/Textures/GUI/Box.png no longer matches its source (run tools/content/content.py art)"),
            (write("content/sound/sounds.txt", SOUNDS.replace(b"660", b"670")),
             "Data/Sounds/Tune.ogg no longer matches its source (run tools/content/content.py sound)"),
            (write("content/sound/sounds.txt", SOUNDS.replace(b"-9:", b"-10:")),
             "Data/Sounds/Ping.wav no longer matches its source (run tools/content/content.py sound)"),
            (write("Data/Textures/GUI/Old.png", b"\x89PNG left behind"),
             "Data/Textures/GUI/Old.png is made by no source any more"),
        ]
        for change, expected in cases:
            with self.subTest(expected):
                self.tearDown()
                self.setUp()
                change()
                problems = content.run("all", True, self.content, self.data)
                self.assertTrue(any(problem.startswith(expected) for problem in problems), problems)
                # The text step alone never renders.
                self.assertFalse(any(expected in problem for problem in content.run("text", True, self.content,
                                                                                     self.data)))


if __name__ == "__main__":
    unittest.main()
