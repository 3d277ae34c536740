"""scripts/check-gcc on small compile databases written the way the clang build writes them."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get("QEN_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(SOURCE, "scripts", "check-gcc")

# A member named like its type after a use of the type: clang lets it pass, GCC refuses the class.
CHANGES_MEANING = "struct Notebook {};\nstruct Tab {\n    Notebook* Get();\n    Notebook* Notebook;\n};\n"
# Compiles only with the precompiled header's content in front of it.
USES_HEADER = "int Twice() { return Base * 2; }\n"


class CheckGcc(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        with open(os.path.join(self.root, "pch.hxx"), "w") as file:
            file.write("#pragma clang system_header\nconstexpr int Base = 21;\n")

    def tearDown(self):
        self.folder.cleanup()

    def unit(self, name, text):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as file:
            file.write(text)
        header = os.path.join(self.root, "pch.hxx")
        command = (f"/usr/bin/clang++ -DQEN_X=1 -I{self.root} -O2 -std=c++20 -Winvalid-pch -Xclang -include-pch "
                   f"-Xclang {header}.pch -Xclang -include -Xclang {header} -o {name}.o -c {path}")
        return {"directory": self.root, "file": path, "command": command}

    def check(self, entries, *options):
        with open(os.path.join(self.root, "compile_commands.json"), "w") as file:
            json.dump(entries, file)
        return subprocess.run([sys.executable, CHECK, *options, self.root], capture_output=True, text=True)

    def test_a_unit_gcc_refuses_fails_the_check_and_is_named(self):
        # The build's own compiler takes the unit: only the GCC check finds it.
        bad = self.unit("Bad.cpp", CHANGES_MEANING)
        clang = subprocess.run(["clang++", "-std=c++20", "-fsyntax-only", bad["file"]], capture_output=True, text=True)
        self.assertEqual(clang.returncode, 0, clang.stderr)
        run = self.check([self.unit("Good.cpp", USES_HEADER), bad])
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("g++ rejects " + os.path.join(self.root, "Bad.cpp"), run.stderr)
        self.assertIn("changes meaning", run.stderr)
        self.assertNotIn("Good.cpp", run.stderr)
        self.assertIn("1 of 2 units accepted", run.stdout)

    def test_the_precompiled_headers_content_reaches_every_unit(self):
        run = self.check([self.unit("A.cpp", USES_HEADER), self.unit("B.cpp", "int Thrice() { return Base * 3; }\n")])
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("2 of 2 units accepted", run.stdout)

    def test_test_units_are_checked_only_when_asked(self):
        entries = [self.unit("Good.cpp", USES_HEADER), self.unit("tests/BadTest.cpp", CHANGES_MEANING)]
        self.assertEqual(self.check(entries).returncode, 0)
        self.assertEqual(self.check(entries, "--tests").returncode, 1)


if __name__ == "__main__":
    unittest.main()
