#!/usr/bin/env python3
"""The precompiled headers' launcher (cmake/pch_launcher.py) on real compiles: the digest beside a header is the same
for two clones of one tree in different folders, and changes with any file the header read or any option it was
built with; a failed compile leaves no digest behind.

Usage: test_pch_launcher.py LAUNCHER COMPILER"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

LAUNCHER = COMPILER = None


class Clone:
    """A source folder with a build folder inside it, as the build lays them out."""

    def __init__(self, root, name):
        self.source = os.path.join(root, name)
        self.build = os.path.join(self.source, "build")
        os.makedirs(os.path.join(self.source, "lib"))
        os.makedirs(os.path.join(self.build, "pch"))
        self.write("lib/Shape.h", "#pragma once\nstruct Shape { int sides = 3; };\n")
        self.write("lib/Colour.h", "#pragma once\nenum class Colour { Red, Green };\n")
        self.write("build/pch/all.hxx", '#include <string>\n#include "lib/Shape.h"\n#include "lib/Colour.h"\n')

    def write(self, relative, text):
        with open(os.path.join(self.source, relative), "w", encoding="utf-8") as file:
            file.write(text)

    def compile(self, *options, output="pch/all.hxx.pch"):
        # The command the build's generator gives: absolute source and include folders, relative outputs.
        command = [sys.executable, LAUNCHER, "", self.source, self.build, COMPILER, "-std=c++17", f"-I{self.source}",
            *options, "-x", "c++-header", "-MD", "-MT", output, "-MF", output + ".d", "-o", output, "-c",
            os.path.join(self.build, "pch/all.hxx")]
        done = subprocess.run(command, cwd=self.build, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return done.returncode, done.stdout

    def digest(self, output="pch/all.hxx.pch"):
        path = os.path.join(self.build, output + ".sum")
        if not os.path.exists(path):
            return None
        with open(path, encoding="ascii") as file:
            return file.read()


class PchLauncher(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="pch-launcher-")
        self.addCleanup(shutil.rmtree, self.root)
        self.first = Clone(self.root, "first")
        self.second = Clone(self.root, "second-clone")

    def built(self, clone, *options):
        status, output = clone.compile(*options)
        self.assertEqual(status, 0, output)
        self.assertTrue(os.path.exists(os.path.join(clone.build, "pch/all.hxx.pch")))
        digest = clone.digest()
        self.assertIsNotNone(digest)
        return digest

    def test_two_clones_in_different_folders_get_one_digest(self):
        self.assertEqual(self.built(self.first), self.built(self.second))
        # The header itself differs: it names each clone's own files.
        with open(os.path.join(self.first.build, "pch/all.hxx.pch"), "rb") as one, \
                open(os.path.join(self.second.build, "pch/all.hxx.pch"), "rb") as two:
            self.assertNotEqual(one.read(), two.read())

    def test_any_input_or_option_changes_the_digest(self):
        base = self.built(self.first)
        self.assertEqual(self.built(self.first), base, "the same inputs give the same digest")
        cases = [
            ("a header the precompiled one includes", lambda c: c.write("lib/Shape.h",
                "#pragma once\nstruct Shape { int sides = 4; };\n"), ()),
            ("the header's own list", lambda c: c.write("build/pch/all.hxx", '#include "lib/Shape.h"\n'), ()),
            ("a macro on the command line", lambda c: None, ("-DQEN_PROBE=2",)),
            ("a code option", lambda c: None, ("-fPIC",)),
        ]
        seen = {base}
        for name, change, options in cases:
            with self.subTest(name):
                clone = Clone(self.root, "case-" + str(len(seen)))
                change(clone)
                digest = self.built(clone, *options)
                self.assertNotIn(digest, seen, name)
                seen.add(digest)

    def test_a_failed_compile_leaves_no_digest(self):
        self.built(self.first)
        self.first.write("lib/Colour.h", "#pragma once\nenum class Colour { Red, Green\n")
        status, _ = self.first.compile()
        self.assertNotEqual(status, 0)
        self.assertIsNone(self.first.digest(), "a digest of the last good header would name a header not there")

    def test_other_units_compile_as_given(self):
        self.first.write("lib/unit.cpp", '#include "lib/Shape.h"\nint Sides() { return Shape().sides; }\n')
        command = [sys.executable, LAUNCHER, "", self.first.source, self.first.build, COMPILER, f"-I{self.first.source}",
            "-c", os.path.join(self.first.source, "lib/unit.cpp"), "-o", "unit.o"]
        done = subprocess.run(command, cwd=self.first.build, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertTrue(os.path.exists(os.path.join(self.first.build, "unit.o")))
        self.assertFalse(os.path.exists(os.path.join(self.first.build, "unit.o.sum")))


if __name__ == "__main__":
    LAUNCHER, COMPILER = os.path.abspath(sys.argv[1]), sys.argv[2]
    unittest.main(argv=sys.argv[:1])
