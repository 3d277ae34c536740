#!/usr/bin/env python3
"""Lists the functions of the player and its module libraries that a start runs, for the linker to lay out first
(cmake/startup-order/<binary>.order, read by cmake/QenPlayerLink.cmake). A start runs about a quarter of the code
the binaries hold; laid out together, it takes a quarter of the pages it was spread over, each of which the kernel
maps with its neighbours at the first call into it.

Usage: cmake/startup_order.py BUILD [FOLDER...]
       cmake/startup_order.py --check BUILD
  BUILD   a release build (build/rel) with the player, its module libraries and examples/hello built
  FOLDER  a folder with an "app.qen" to start; without any, the two starts the lists are made from: the first-frame
          project of tests/bench/games.py, then BUILD/examples/hello, whose script runs more of the scripter
The starts run under callgrind on copies of the binaries without their debug information, on a display of their own
with a window manager (as the bench's first frame runs, which moves and configures the window); a FOLDER given runs on
the display DISPLAY names. Names that a later change removes are passed over by the linker; the functions a change adds
to a start are spread over the rest of the text until the lists are made again.

--check compares each list with the binary it lays out and fails when more than a few of its names (more than
STALE_SHARE of them, at least STALE_LEAST) are no longer defined there: the lists are then made again with the first
form. The test command runs it on the release build (CTest's startup_order_current)."""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
OURS = re.compile(r"^(qen|libqen-module-\w+\.so)$")
SYMBOL = re.compile(r"^[\w.$]+$")
# Static initializers are numbered in the order of a unit's statics, so a change renumbers them; the linker script
# lays out the one section they all share wherever the list names the first (cmake/order_script.py).
INITIALIZER = re.compile(r"^(__cxx_global_var_init(\.\d+)?|_GLOBAL__sub_I_.*)$")
# How many of a list's names may be gone before it counts as stale: a few per cent of the code a start runs is then
# spread over the rest of the text again.
STALE_SHARE = 0.01
STALE_LEAST = 5
# The interpreter's loop and the calls each resume makes lead the player's list, after the program's entry: laid out
# there, they land at the same place whatever size the code listed before them grows to, and a script's speed no
# longer moves with it (a coroutine pipeline read 1.08x to 1.16x lua5.3 by where the loop fell).
LEADING = {
    "qen": ["luaV_execute", "luaD_precall", "luaD_poscall", "lua_resume", "resume", "luaD_rawrunprotected",
            "luaH_getshortstr", "luaH_getint", "luaH_get", "luaV_finishget", "luaT_gettmbyobj", "luaD_call"],
}


def defined_functions(path):
    """The names of the functions a binary defines, from its symbol table."""
    listing = subprocess.run(["nm", "--defined-only", path], check=True, capture_output=True, text=True).stdout
    return {fields[2] for fields in (line.split() for line in listing.splitlines())
            if len(fields) == 3 and fields[1] in "tTwWiI"}


def executed(profile, defined=None, loaded=None):
    """The functions each binary ran, by binary name, in the order the profile first lists them. Callgrind names the
    binary only of the code in its .text section: what runs from the section the lists lay out before it comes under
    an unknown object ("???"), named all the same. Those functions go to the binaries of ours the start loaded that
    DEFINED ({binary: names}) says define them; a name several of them define (an inline function) goes to each.
    LOADED names the binaries the start loaded; without it, those the profile names as objects (a binary whose list
    holds all it ran is named by none)."""
    objects, names, ran = {}, {}, []
    current = None
    with open(profile) as f:
        lines = f.read().splitlines()
    for line in lines:
        match = re.match(r"^(c?ob)=\((\d+)\)(?: (.*))?$", line)
        if match:
            kind, number, name = match.groups()
            if name:
                objects[number] = name
            if kind == "ob":
                current = objects.get(number)
            continue
        match = re.match(r"^(c?fn)=\((\d+)\)(?: (.*))?$", line)
        if not match:
            continue
        kind, number, name = match.groups()
        if name:
            # A recursion level is written after the name (name'2).
            names[number] = re.sub(r"'\d+$", "", name)
        # Addresses without a name and callgrind's own entries ("(below main)") name no function.
        if kind == "fn" and SYMBOL.match(names[number]) and not names[number].startswith("0x"):
            ran.append((os.path.basename(current or ""), names[number]))
    # The binaries the start loaded, each of which the profile names as an object of its own.
    if loaded is None:
        loaded = {os.path.basename(path) for path in objects.values()}
    loaded = sorted(name for name in (defined or {}) if name in loaded)
    found, seen = {}, set()
    for binary, function in ran:
        if OURS.match(binary):
            binaries = [binary]
        elif binary == "???":
            binaries = [name for name in loaded if function in defined[name]]
        else:
            continue
        for binary in binaries:
            if (binary, function) not in seen:
                seen.add((binary, function))
                found.setdefault(binary, []).append(function)
    return found


def merged(runs):
    """The lists of several starts: each binary's functions in the first start's order, then the functions each later
    start adds in its order."""
    found = {}
    for run in runs:
        for binary, functions in run.items():
            listed = found.setdefault(binary, [])
            known = set(listed)
            listed += [function for function in functions if function not in known]
    return found


def led(binary, functions):
    """The list with the binary's leading functions right after the program's entry."""
    leading = LEADING.get(binary, [])
    rest = [function for function in functions if function not in leading]
    entry = rest.index("frame_dummy") + 1 if "frame_dummy" in rest else 0
    return rest[:entry] + leading + rest[entry:]


def stale(listed, defined):
    """The names of a list that the binary no longer defines, initializers left out."""
    return [name for name in listed if name not in defined and not INITIALIZER.match(name)]


def allowed(listed):
    """How many names of a list may be gone before the list is made again."""
    return max(STALE_LEAST, int(len(listed) * STALE_SHARE))


def check(build):
    """Prints each list's names that its binary no longer defines; false when a list has more than allowed."""
    folder = os.path.join(HERE, "startup-order")
    current = True
    for name in sorted(entry for entry in os.listdir(folder) if entry.endswith(".order")):
        binary = os.path.join(build, name[: -len(".order")])
        with open(os.path.join(folder, name)) as f:
            listed = [line.strip() for line in f if line.strip()]
        if not os.path.isfile(binary):
            print("%s: %s is not built" % (name, binary))
            current = False
            continue
        gone = stale(listed, defined_functions(binary))
        limit = allowed(listed)
        print("%s: %d of %d names no longer defined (at most %d may be)" % (name, len(gone), len(listed), limit))
        for symbol in gone:
            print("  " + symbol)
        if len(gone) > limit:
            current = False
    if not current:
        print("The start-up lists are stale: make them again with cmake/startup_order.py build/rel (after building "
              "the release build's qen, module libraries and example_hello), and commit cmake/startup-order/.")
    return current


def standard_starts(build, work):
    """The folders of the starts the lists are made from, and the environment to run them in: the bench's first frame
    (tests/bench/games.py) and the hello example, on a display of their own with its window manager. Returns the
    folders, the environment and the display to close."""
    sys.path.insert(0, os.path.join(SOURCE, "tests", "bench"))
    import games  # noqa: E402
    hello = os.path.join(build, "examples", "hello")
    if not os.path.isfile(os.path.join(hello, "app.qen")):
        sys.exit("startup_order: %s has no app.qen: build the example_hello target first" % hello)
    runs = games.Games(build, work, None)
    first = os.path.dirname(runs.package("first", games.canvas_project(games.FIRST_DRAW), disc=True))
    return [first, hello], runs.environment(), runs


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        sys.exit(0 if check(os.path.abspath(sys.argv[2])) else 1)
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    folders = [os.path.abspath(argument) for argument in sys.argv[2:]]
    with tempfile.TemporaryDirectory(prefix="qen-startup-order-") as work:
        display = None
        environment = dict(os.environ)
        if not folders:
            folders, environment, display = standard_starts(build, work)
        try:
            lists = profiled_lists(build, folders, environment, work)
        finally:
            if display:
                display.close()
        for binary, functions in sorted(lists.items()):
            with open(os.path.join(HERE, "startup-order", binary + ".order"), "w") as out:
                out.write("\n".join(led(binary, functions)) + "\n")
            print("%s: %d functions" % (binary, len(functions)))


def profiled_lists(build, folders, environment, work):
    """Each binary's functions that the starts in the folders ran, by binary name, in the order they first ran."""
    defined = {}
    for name in os.listdir(build):
        if OURS.match(name):
            subprocess.run(["objcopy", "--strip-debug", os.path.join(build, name), os.path.join(work, name)],
                           check=True)
            defined[name] = defined_functions(os.path.join(work, name))
    environment = dict(environment, LIBGL_ALWAYS_SOFTWARE="1", QEN_DIALOG_ANSWERS="/dev/null")
    runs = []
    for number, folder in enumerate(folders):
        profiles = os.path.join(work, "profiles-%d" % number)
        os.mkdir(profiles)
        # The verbose log names every binary whose symbols the start read, that is every binary it loaded.
        subprocess.run(["valgrind", "-v", "--tool=callgrind", "--demangle=no", "--child-silent-after-fork=yes",
                        "--callgrind-out-file=" + os.path.join(profiles, "callgrind.%p"),
                        "--log-file=" + os.path.join(profiles, "log.%p"), os.path.join(work, "qen")],
                       cwd=folder, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True)
        # The library probes' child writes a profile of its own: the start's is the largest.
        profile = max((os.path.join(profiles, name) for name in os.listdir(profiles) if name.startswith("callgrind.")),
                      key=os.path.getsize)
        with open(os.path.join(profiles, "log." + profile.rsplit(".", 1)[1]), errors="replace") as log:
            loaded = {os.path.basename(path) for path in re.findall(r"Reading syms from (\S+)", log.read())}
        runs.append(executed(profile, defined, loaded))
    lists = merged(runs)
    # The program's entry and what a binary's load runs first come before the profile's first function, and the
    # profile does not name them.
    for binary, functions in lists.items():
        first = (["_start"] if binary == "qen" else []) + ["frame_dummy"]
        functions[:0] = [name for name in first if name not in functions]
    return lists


if __name__ == "__main__":
    main()
