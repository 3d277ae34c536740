"""scripts/check-layers.py on small trees: READMEs in every folder of code, both forms of "Holds", the include rule,\nand Base naming nothing of the core."""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get("QEN_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(SOURCE, "scripts", "check-layers.py")
LAYERS = ["Base", "Engine", "Platform", "Toolkit", "Support", "tools", "examples", "tests", "API", "API/Demo"]
FULL = "Holds: things.\nMay use: Base.\nMust not: include Toolkit.\nGenerated from: nothing.\n"
TABLE = ("May use: Base.\nMust not: include Toolkit.\nGenerated from: nothing.\n\n## Holds\n"
         "| folder or file prefix | concern | key files |\n|---|---|---|\n| `Demo*` | the demo | `Demo.h` |\n\nMore text.\n")


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        for layer in LAYERS:
            self.write(layer + "/README.md", FULL)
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
                                                      "Toolkit/Owner/README.md": "Holds: skins.\n"}, 0, []),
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
