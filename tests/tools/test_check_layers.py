"""scripts/check-layers.py on small trees: READMEs in every folder of code, both forms of "Holds", the include rule,
Base naming nothing of the core, and every README naming its folder's files."""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get("QEN_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(SOURCE, "scripts", "check-layers.py")
LAYERS = ["Base", "Engine", "Platform", "Toolkit", "Support", "tools", "examples", "tests", "API", "API/Demo"]
FULL = "Holds: things.\nMay use: Base.\nMust not: include Toolkit.\nGenerated from: nothing.\n"
# The files the cases write, named by their layers' READMEs.
NAMED = {"Base": "`Thing`, `Tree.h`", "Engine": "Start", "API/Demo": "`Demo.cpp`"}
TABLE = ("May use: Base.\nMust not: include Toolkit.\nGenerated from: nothing.\n\n## Holds\n"
         "| folder or file prefix | concern | key files |\n|---|---|---|\n| `Demo*` | the demo | `Demo.h` |\n\nMore text.\n")


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        for layer in LAYERS:
            self.write(layer + "/README.md", FULL.replace("things", NAMED.get(layer, "things")))
        self.write("API/Demo/Demo.cpp", '#include "Base/Thing.h"\n')

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, text):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as file:
            file.write(text)

    def run_check(self):
        result = subprocess.run([sys.executable, CHECK, self.root], capture_output=True, text=True)
        return result.returncode, result.stdout

    def test_cases(self):
        cases = [
            ("complete tree", {}, 0, []),
            ("a Holds table instead of the line", {"API/Demo/README.md": TABLE}, 0, []),
            ("a Holds heading without a table", {"API/Demo/README.md": TABLE.split("| folder")[0]}, 1,
             ["API/Demo/README.md: no 'Holds:' line"]),
            ("a layer without its Must not line", {"Engine/README.md": "Holds: x.\nMay use: Base.\nGenerated from: x.\n"},
             1, ["Engine/README.md: no 'Must not:' line"]),
            ("a folder of code without a README", {"Toolkit/Owner/Skin.cpp": "int x;\n"}, 1,
             ["Toolkit/Owner: no README.md"]),
            ("a sub-folder README needs only Holds", {"Toolkit/Owner/Skin.cpp": "int x;\n",
                                                      "Toolkit/Owner/README.md": "Holds: `Skin.cpp`.\n"}, 0, []),
            ("a sub-folder README without Holds", {"Toolkit/Owner/Skin.cpp": "int x;\n",
                                                   "Toolkit/Owner/README.md": "May use: Base.\n"}, 1,
             ["Toolkit/Owner/README.md: no 'Holds:' line"]),
            ("scripts without an extension are code", {"tools/deploy/run": "#!/bin/sh\n"}, 0, []),
            ("data folders need none", {"tests/fuzz/corpus/x/seed.cpp": "int x;\n", "tests/Base/data/a.h": "int y;\n",
                                        "tests/fuzz/README.md": "Holds: targets.\n",
                                        "tests/fuzz/Fuzz.cpp": "int z;\n"}, 0, []),
            ("a Base header that declares a class of Root",
             {"Base/Thing.h": "#pragma once\nnamespace Root {\nclass APINode;\n} // namespace Root\n"}, 1,
             ["Base/Thing.h:2 names Root, but Base names nothing of the layers above it"]),
            ("a Base source that names a Root class", {"Base/Thing.cpp": "void F(Root::APINode* node);\n"}, 1,
             ["Base/Thing.cpp:1 names Root, but Base names nothing of the layers above it"]),
            ("Base's own words that only contain Root", {"Base/Tree.h": "XMLTreeElement* Root() const;\n"
                                                         "// RootNode; MyRoot::x\n"}, 0, []),
            ("a layer above Base may name Root", {"Engine/Start.cpp": "namespace Root {\n}\n"}, 0, []),
            ("an include the layer may not use", {"API/Demo/Demo.cpp": '#include "Toolkit/Widget.h"\n'}, 1,
             ["API/Demo/Demo.cpp:1 includes Toolkit/Widget.h, but API/Demo may use only Base"]),
            ("a file its README does not name", {"Engine/Other.cpp": "int x;\n", "Engine/other.py": ""}, 1,
             ["Engine/README.md: names no Other.cpp", "Engine/README.md: names no other.py"]),
            ("a name only inside a longer word names nothing",
             {"Engine/Log.h": "", "Engine/README.md": FULL.replace("things", "LogCore, Logs, `Log_x`")}, 1,
             ["Engine/README.md: names no Log.h"]),
            ("names in prose, backticks or with the extension",
             {"Engine/Log.h": "", "Engine/Run.cpp": "",
              "Engine/README.md": FULL.replace("things", "Log (the log), `Run.cpp`, Start")},
             0, []),
            ("patterns with * and <...> name a family",
             {"Toolkit/SerialXML.cpp": "", "Toolkit/Serial.h": "", "Toolkit/SkinButton.h": "",
              "Toolkit/README.md": FULL.replace("things", "`Serial*` and `Skin<Widget>`")}, 0, []),
            ("a plain backticked word is not a pattern",
             {"Toolkit/SkinButton.h": "", "Toolkit/README.md": FULL.replace("things", "`Skin`")}, 1,
             ["Toolkit/README.md: names no SkinButton.h"]),
            ("a sub-folder README names its own files",
             {"Engine/Lua/State.cpp": "", "Engine/Lua/README.md": "Holds: the state.\n",
              "Engine/README.md": FULL.replace("things", "Start, `Lua/State.cpp`")}, 1,
             ["Engine/Lua/README.md: names no State.cpp"]),
            ("only sources and scripts need a name, and not those of tests, docs or data",
             {"Engine/Notes.txt": "", "Engine/Demo.xml": "", "tests/Base/Case.cpp": "",
              "tests/Base/README.md": "Holds: cases.\n", "docs/make.py": "",
              "docs/README.md": "Holds: pages.\n", "Engine/data/gen.py": ""}, 0, []),
        ]
        for name, files, code, messages in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                for path, text in files.items():
                    self.write(path, text)
                returncode, output = self.run_check()
                self.assertEqual(returncode, code, output)
                for message in messages:
                    self.assertIn("check-layers: " + message, output)
                if code == 0:
                    self.assertEqual(output, "")


if __name__ == "__main__":
    unittest.main()
