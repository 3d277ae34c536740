#!/usr/bin/env python3
"""Lists the functions of the player and its module libraries that a start runs, for the linker to lay out first
(cmake/startup-order/<binary>.order, read by cmake/QenPlayerLink.cmake). A start runs about a quarter of the code
the binaries hold; laid out together, it takes a quarter of the pages it was spread over, each of which the kernel
maps with its neighbours at the first call into it.

Usage: cmake/startup_order.py BUILD FOLDER...
  BUILD   a release build (build/rel)
  FOLDER  a folder with an "app.qen" to start: the first-frame project of tests/bench/games.py first, then for
          example build/rel/examples/hello, whose script runs more of the scripter
The start runs under callgrind on copies of the binaries without their debug information, on the display DISPLAY
names. Names that a later change removes are passed over by the linker; the functions a change adds to a start are
spread over the rest of the text until the lists are made again (tests/test_startup_layout.py checks that most names
of each list still match)."""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OURS = re.compile(r"^(qen|libqen-module-\w+\.so)$")
SYMBOL = re.compile(r"^[\w.$]+$")


def defined_functions(path):
    """The names of the functions a binary defines, from its symbol table."""
    listing = subprocess.run(["nm", "--defined-only", path], check=True, capture_output=True, text=True).stdout
    return {fields[2] for fields in (line.split() for line in listing.splitlines())
            if len(fields) == 3 and fields[1] in "tTwWiI"}


def executed(profile, defined=None):
    """The functions each binary ran, by binary name, in the order the profile first lists them. Callgrind gives an
    object of its own only to code in a binary's first executable section: what runs from the sections after the one
    the lists lay out first comes under an unknown object ("???"), named all the same. Those functions go to the
    binaries of ours the start loaded that DEFINED ({binary: names}) says define them; a name several of them define
    (an inline function) goes to each."""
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
    loaded = sorted(name for name in (defined or {}) if name in {os.path.basename(path) for path in objects.values()})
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


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    folders = [os.path.abspath(argument) for argument in sys.argv[2:]]
    with tempfile.TemporaryDirectory(prefix="qen-startup-order-") as work:
        defined = {}
        for name in os.listdir(build):
            if OURS.match(name):
                subprocess.run(["objcopy", "--strip-debug", os.path.join(build, name), os.path.join(work, name)],
                               check=True)
                defined[name] = defined_functions(os.path.join(work, name))
        environment = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", QEN_DIALOG_ANSWERS="/dev/null")
        runs = []
        for number, folder in enumerate(folders):
            profiles = os.path.join(work, "profiles-%d" % number)
            os.mkdir(profiles)
            subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no", "--child-silent-after-fork=yes",
                            "--callgrind-out-file=" + os.path.join(profiles, "callgrind.%p"),
                            os.path.join(work, "qen")],
                           cwd=folder, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           check=True)
            # The library probes' child writes a profile of its own: the start's is the largest.
            profile = max((os.path.join(profiles, name) for name in os.listdir(profiles)), key=os.path.getsize)
            runs.append(executed(profile, defined))
        lists = merged(runs)
        # The program's entry and what a binary's load runs first come before the profile's first function, and the
        # profile does not name them.
        for binary, functions in lists.items():
            first = (["_start"] if binary == "qen" else []) + ["frame_dummy"]
            functions[:0] = [name for name in first if name not in functions]
        for binary, functions in sorted(lists.items()):
            with open(os.path.join(HERE, "startup-order", binary + ".order"), "w") as out:
                out.write("\n".join(functions) + "\n")
            print("%s: %d functions" % (binary, len(functions)))


if __name__ == "__main__":
    main()
