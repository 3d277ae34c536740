#!/usr/bin/env python3
"""The layout of the code a start runs (cmake/startup_order.py, cmake/order_script.py): the functions a callgrind
profile lists go to the binaries that define them, and the system linker, given the script, lays out every listed
function together in the first text section, whatever section its compiler put it in. With a build folder, the same
holds for the player's own binaries and their lists.

Usage: test_startup_layout.py COMPILER [BUILD]"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "cmake"))
import order_script  # noqa: E402
import startup_order  # noqa: E402

COMPILER = BUILD = None
FIRST = ".text.startup_first"


def sections(binary):
    """{name: (address, size)} of a linked binary's sections."""
    found = {}
    listing = subprocess.run(["readelf", "-SW", binary], check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        match = re.match(r"\s*\[\s*\d+\]\s+(\S+)\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)", line)
        if match:
            found[match.group(1)] = (int(match.group(2), 16), int(match.group(3), 16))
    return found


def function_addresses(binary):
    """{name: [address...]} of the functions a binary defines (a local name may be defined more than once)."""
    found = {}
    listing = subprocess.run(["nm", "--defined-only", binary], check=True, capture_output=True, text=True).stdout
    for fields in (line.split() for line in listing.splitlines()):
        if len(fields) == 3 and fields[1] in "tTwW":
            found.setdefault(fields[2], []).append(int(fields[0], 16))
    return found


def outside_first(binary, names):
    """The names among NAMES the binary defines somewhere outside its first text section."""
    start, size = sections(binary)[FIRST]
    addresses = function_addresses(binary)
    return sorted(name for name in names
                  if any(not start <= address < start + size for address in addresses.get(name, [])))


# A callgrind profile in its compressed form: the player's code after its first executable section comes under the
# unknown object, as do a library's functions of the same names that a binary of ours also defines.
PROFILE = """version: 1
events: Ir
ob=(1) /usr/lib/libc.so.6
fl=(1) ???
fn=(1) memcpy
0 5
ob=(2) /tmp/x/qen
fl=(2) ???
fn=(2) main
0 3
cob=(3) ???
cfn=(3) _ZN3QEN9RunPlayerEv
calls=1 0
0 10
ob=(3)
fn=(3)
0 7
fn=(4) _Z6Tickedv'2
0 2
fn=(5) 0x00000000000a89b0
0 1
fn=(6) _ZNKSt6vectorIiE4sizeEv
0 1
fn=(7) (below main)
0 1
ob=(4) /tmp/x/libqen-module-GUI.so
fl=(2)
fn=(8) _ZN3GUI4ShowEv
0 4
fn=(2)
0 1
ob=(3)
fn=(9) g_object_ref
0 1
"""


class Profile(unittest.TestCase):
    def test_functions_go_to_the_loaded_binaries_that_define_them(self):
        defined = {
            "qen": {"main", "_ZN3QEN9RunPlayerEv", "_Z6Tickedv", "_ZNKSt6vectorIiE4sizeEv"},
            "libqen-module-GUI.so": {"_ZN3GUI4ShowEv", "_ZNKSt6vectorIiE4sizeEv"},
            # Not loaded by this start: its copy of an inline function is not listed.
            "libqen-module-Audio.so": {"_ZNKSt6vectorIiE4sizeEv", "_ZN3QEN9RunPlayerEv"},
        }
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "callgrind.1")
            with open(path, "w") as f:
                f.write(PROFILE)
            found = startup_order.executed(path, defined)
        self.assertEqual(found, {
            "qen": ["main", "_ZN3QEN9RunPlayerEv", "_Z6Tickedv", "_ZNKSt6vectorIiE4sizeEv"],
            # main again, in this binary's object: a name the binary itself does not define is still listed (the
            # linker passes over it).
            "libqen-module-GUI.so": ["_ZNKSt6vectorIiE4sizeEv", "_ZN3GUI4ShowEv", "main"],
        })


    def test_later_starts_add_what_they_ran_after_the_first_start(self):
        first = {"qen": ["main", "Open", "Draw"], "libqen-module-GUI.so": ["Show"]}
        second = {"qen": ["main", "RunScript", "Open", "Parse"], "libqen-module-Game.so": ["Tick"]}
        self.assertEqual(startup_order.merged([first, second]), {
            "qen": ["main", "Open", "Draw", "RunScript", "Parse"],
            "libqen-module-GUI.so": ["Show"],
            "libqen-module-Game.so": ["Tick"],
        })


# Functions of our own objects, each in a section of its own; the Lua-like archive below has no such sections.
OWN = r"""
#include <cstdio>
struct Shape { Shape(int sides); ~Shape(); int sides; };
Shape::Shape(int s) : sides(s) { std::puts("made"); }
Shape::~Shape() { std::puts("gone"); }
__attribute__((noinline)) int Listed(int x) { return x * 3 + 1; }
__attribute__((noinline)) int Unlisted(int x) { return x * 5 + 2; }
__attribute__((noinline, cold)) int ListedCold(int x) { return x * 7 + 3; }
template <typename T> __attribute__((noinline)) T Twice(T x) { return x + x; }
volatile int g_seed = 2;
static int Initialized = Listed(g_seed);
int ArchivedRun(int);
int main(int argc, char**) {
    Shape shape(argc);
    return Listed(argc) + Twice(argc) + ListedCold(argc) + ArchivedRun(argc) + Initialized + shape.sides;
}
"""
ARCHIVED_RUN = r"""
static int Helper(int x) { return x * 11; }
int ArchivedRun(int x) { return Helper(x) + 1; }
int ArchivedNeighbour(int x) { return x - 1; }
"""
ARCHIVED_IDLE = r"""
int ArchivedIdle(int x) { return x * 13; }
int ArchivedIdleToo(int x) { return x * 17; }
"""


class Link(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="qen-startup-layout-")

    def tearDown(self):
        subprocess.run(["rm", "-rf", self.work], check=True)

    def path(self, name):
        return os.path.join(self.work, name)

    def compile(self, name, text, *options):
        with open(self.path(name + ".cpp"), "w") as f:
            f.write(text)
        subprocess.run([COMPILER, "-O2", "-fPIE", "-c", *options, "-o", self.path(name + ".o"),
                        self.path(name + ".cpp")], check=True)
        return self.path(name + ".o")

    def link(self, listed):
        own = self.compile("own", OWN, "-ffunction-sections")
        run = self.compile("run", ARCHIVED_RUN)
        idle = self.compile("idle", ARCHIVED_IDLE)
        archive = self.path("libarchived.a")
        subprocess.run(["ar", "rcs", archive, run, idle], check=True)
        order = self.path("program.order")
        with open(order, "w") as f:
            f.write("\n".join(listed) + "\n")
        script = self.path("program.order.ld")
        subprocess.run([sys.executable, os.path.join(os.path.dirname(HERE), "cmake", "order_script.py"), order,
                        script, archive], check=True)
        program = self.path("program")
        subprocess.run([COMPILER, "-fuse-ld=bfd", "-pie", "-Wl,-T," + script, "-o", program, own,
                        "-Wl,--whole-archive", archive, "-Wl,--no-whole-archive"], check=True)
        self.assertEqual(subprocess.run([program], capture_output=True, text=True).stdout, "made\ngone\n")
        return program

    def test_every_listed_function_lies_in_the_first_section(self):
        listed = [
            "_Z6Listedi",
            # The base-object constructor names the one the compiler defines under the complete-object name, or
            # the other way round; the destructor alike.
            "_ZN5ShapeC2Ei", "_ZN5ShapeD1Ev",
            # A cold function is in the compiler's cold section.
            "_Z10ListedColdi",
            # A template instantiation, in a section of its group.
            "_Z5TwiceIiET_S0_",
            # A static initializer, in the section all of them share.
            "__cxx_global_var_init", "_GLOBAL__sub_I_own.cpp", "main",
            # The entry, and what the program's load runs first, in the C runtime's start files.
            "_start", "frame_dummy",
            # A function of the archive without sections of its own, and a static one of the same member.
            "_Z11ArchivedRuni", "_ZL6Helperi",
            # Removed by a later change: matches nothing.
            "_Z4Gonev",
        ]
        program = self.link(listed)
        addresses = function_addresses(program)
        initializers = [name for name in addresses if re.match(r"_GLOBAL__sub_I_|__cxx_global_var_init", name)]
        self.assertTrue(initializers)
        inside = listed[:-1] + initializers + ["_ZN5ShapeC1Ei", "_ZN5ShapeD2Ev", "_Z17ArchivedNeighbouri"]
        present = [name for name in inside if name in addresses]
        # Every kind of name above is in the program: none of the checks passes by a name the compiler left out.
        for name in ("_Z6Listedi", "_Z10ListedColdi", "_Z5TwiceIiET_S0_", "_Z11ArchivedRuni", "main", "_start",
                     "frame_dummy"):
            self.assertIn(name, present)
        self.assertTrue({"_ZN5ShapeC1Ei", "_ZN5ShapeC2Ei"} & set(present))
        self.assertEqual(outside_first(program, present), [])
        # What the list does not name stays in the rest of the text: the archive's member that ran nothing, and
        # our own function that ran nothing.
        self.assertEqual(outside_first(program, ["_Z8Unlistedi", "_Z12ArchivedIdlei", "_Z15ArchivedIdleTooi"]),
                         ["_Z12ArchivedIdlei", "_Z15ArchivedIdleTooi", "_Z8Unlistedi"])

    def test_the_first_section_keeps_the_order_of_the_list(self):
        program = self.link(["_Z5TwiceIiET_S0_", "_Z11ArchivedRuni", "_Z6Listedi"])
        addresses = function_addresses(program)
        twice, archived, listed = (addresses[name][0] for name in
                                   ("_Z5TwiceIiET_S0_", "_Z11ArchivedRuni", "_Z6Listedi"))
        self.assertLess(twice, archived)
        self.assertLess(archived, listed)


class Player(unittest.TestCase):
    """The player's binaries as the build linked them, against the lists they were laid out by."""

    # Functions of objects the build does not compile, other than the entry: the C runtime's start files and its
    # static part.
    RUNTIME = {"atexit", "_init", "_fini"}

    def test_every_listed_function_the_binary_defines_is_laid_out_first(self):
        if BUILD is None:
            self.fail("the build folder was not given")
        folder = os.path.join(os.path.dirname(HERE), "cmake", "startup-order")
        lists = sorted(name for name in os.listdir(folder) if name.endswith(".order"))
        self.assertIn("qen.order", lists)
        for name in lists:
            binary = os.path.join(BUILD, name[: -len(".order")])
            with self.subTest(binary=os.path.basename(binary)):
                with open(os.path.join(folder, name)) as f:
                    listed = [line.strip() for line in f if line.strip()]
                defined = function_addresses(binary)
                present = [symbol for symbol in listed if symbol in defined and symbol not in self.RUNTIME]
                # A list most of whose names the binary no longer defines is stale: regenerate it.
                self.assertGreater(len(present), len(listed) // 2)
                self.assertEqual(outside_first(binary, present), [])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    COMPILER = sys.argv[1]
    BUILD = sys.argv[2] if len(sys.argv) > 2 else None
    if BUILD is None:
        # Without a build folder the player's own binaries are not checked.
        sys.argv = [sys.argv[0], "Profile", "Link"]
    else:
        sys.argv = sys.argv[:1]
    unittest.main()
