#!/usr/bin/env python3
"""The marking of one-copy data (cmake/unique_data.py) on libraries the build's compiler makes, against GCC's own
marking of the same source: the same symbols come out of unique binding, the compiler's read-only data keeps its
binding, and a second run changes nothing.

Usage: test_unique_data.py MARKER COMPILER GCC"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

MARKER = COMPILER = GCC = None

# One definition of each kind of vague data, and a class whose vtable and type information are vague too.
SOURCE = r"""
struct Counted { Counted(); int value = 7; };
inline Counted g_inline;
template <class T> struct Holder { static inline int s_count = 0; };
template <class T> int g_templated = sizeof(T);
inline constexpr int k_limit = 5;
struct Table { static constexpr double s_row[2] = { 1.5, 2.5 }; };
inline int& Tally() { static int tally = 0; return tally; }
inline Counted& Lazy() { static Counted lazy; return lazy; }
struct Shape { virtual ~Shape() = default; virtual int Sides() const { return 3; } };
Counted::Counted() {}
extern "C" const void* Address(int which)
{
    switch (which) {
    case 0: return &g_inline;
    case 1: return &Holder<int>::s_count;
    case 2: return &g_templated<long>;
    case 3: return &k_limit;
    case 4: return &Table::s_row;
    case 5: return &Tally();
    case 6: return &Lazy();
    default: return new Shape;
    }
}
"""


def defined(library):
    """Each defined dynamic data symbol's nm letter, by name."""
    listing = subprocess.run(["nm", "-D", "--defined-only", library], check=True, capture_output=True, text=True)
    letters = {}
    for line in listing.stdout.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "uVBDR":
            letters[fields[2]] = fields[1]
    return letters


class UniqueData(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="unique-data-")
        self.addCleanup(shutil.rmtree, self.folder)
        with open(os.path.join(self.folder, "vague.cpp"), "w", encoding="utf-8") as file:
            file.write(SOURCE)

    def library(self, compiler, name):
        path = os.path.join(self.folder, name)
        subprocess.run([compiler, "-std=c++20", "-O2", "-fPIC", "-shared", os.path.join(self.folder, "vague.cpp"),
                        "-o", path], check=True)
        return path

    def mark(self, path):
        done = subprocess.run([sys.executable, MARKER, path], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_marked_like_gcc_marks_its_own(self):
        ours = self.library(COMPILER, "libours.so")
        self.mark(ours)
        marked, oracle = defined(ours), defined(self.library(GCC, "libgcc.so"))
        # Only what both compilers emitted: one may fold a constant the other keeps.
        both = sorted(set(marked) & set(oracle))
        self.assertIn("g_inline", both)
        self.assertIn("_ZTV5Shape", both)
        for name in both:
            with self.subTest(name):
                self.assertEqual(marked[name] == "u", oracle[name] == "u")
        for name in ("_ZTV5Shape", "_ZTI5Shape", "_ZTS5Shape"):
            with self.subTest(name):
                self.assertEqual(marked[name], "V", "equal copies that are compared by content stay weak")

    def test_a_second_run_changes_nothing(self):
        ours = self.library(COMPILER, "libours.so")
        self.mark(ours)
        with open(ours, "rb") as file:
            once = file.read()
        before = os.stat(ours).st_mtime_ns
        self.mark(ours)
        with open(ours, "rb") as file:
            self.assertEqual(file.read(), once)
        self.assertEqual(os.stat(ours).st_mtime_ns, before, "nothing to change, so the file is not rewritten")

    def test_a_library_without_vague_data_is_left_alone(self):
        path = os.path.join(self.folder, "plain.cpp")
        with open(path, "w", encoding="utf-8") as file:
            file.write('int g_plain = 3;\nextern "C" int* Plain() { return &g_plain; }\n')
        library = os.path.join(self.folder, "libplain.so")
        subprocess.run([COMPILER, "-fPIC", "-shared", path, "-o", library], check=True)
        with open(library, "rb") as file:
            original = file.read()
        self.mark(library)
        with open(library, "rb") as file:
            self.assertEqual(file.read(), original)


if __name__ == "__main__":
    MARKER, COMPILER, GCC = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    unittest.main(argv=sys.argv[:1])
