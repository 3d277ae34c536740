#!/usr/bin/env python3
"""Writes the lists of what the player and its module libraries export.

Usage: player_exports.py NM OUTPUT LIBRARY...
       player_exports.py --modules NM OUTPUT --library NAME OBJECT... [--library NAME OBJECT...] [--imports LIBRARY...]

The player's dynamic list (first form): every symbol a library loaded beside it imports, and every data symbol a
library defines too (type information, vtables, template statics, guards), which must stay one copy: the library's
references bind to the player's definition only while the player exports it. Functions a library defines for itself
bind inside it (-Bsymbolic-functions). Lua's interface stays exported for Lua's C modules.

The module libraries' version script (second form), from their objects: a module exports its entry, what any module's
objects or a library named after --imports use without defining it, and every data symbol of vague linkage, which the
loader must still merge into one copy; the rest binds inside the module.

Each file is rewritten only when its content changes."""
import os
import re
import subprocess
import sys

# nm's letters for a defined data symbol: initialised, zero-filled, read-only, weak object, unique, small data.
DATA = set("BDRVuGS")
IMPORTED = set("Uw")


def symbols(nm, library):
    listing = subprocess.run([nm, "-D", library], check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) >= 2 and (fields[-2] in IMPORTED or fields[-2] in DATA):
            # Drop the version of a versioned name: the list names symbols.
            yield fields[-1].split("@")[0]


# Vague linkage data in an object: a weak object or a unique global.
VAGUE_DATA = set("Vu")
NAME = re.compile(r"^[A-Za-z0-9_.$]+$")


def object_symbols(nm, objects):
    """The names the objects use without defining them, and the vague data they define."""
    used, defined, vague = set(), set(), set()
    listing = subprocess.run([nm, "-g"] + objects, check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) < 2 or not NAME.match(fields[-1]):
            continue
        kind, name = fields[-2], fields[-1]
        if kind in IMPORTED:
            used.add(name)
        else:
            defined.add(name)
            if kind in VAGUE_DATA:
                vague.add(name)
    return used - defined, vague


def module_script(nm, arguments):
    # Each group is a module's name and its objects.
    groups, libraries, current = [], [], None
    for argument in arguments:
        if argument == "--library":
            current = []
            groups.append(current)
        elif argument == "--imports":
            current = libraries
        elif current is not None:
            current.append(argument)
    names = set()
    for library in libraries:
        listing = subprocess.run([nm, "-D", "--undefined-only", library], check=True, capture_output=True, text=True)
        names.update(line.split()[-1].split("@")[0] for line in listing.stdout.splitlines() if line.split())
    for group in groups:
        objects = [path for path in group[1:] if path.endswith(".o")]
        if objects:
            used, vague = object_symbols(nm, objects)
            names |= used | vague
    lines = ["{", "  global:", "    QenModule_*;"]
    lines += ["    %s;" % name for name in sorted(names)]
    lines += ["  local: *;", "};"]
    return lines


def write(output, lines):
    text = "\n".join(lines) + "\n"
    if os.path.exists(output) and open(output).read() == text:
        return
    with open(output + ".tmp", "w") as f:
        f.write(text)
    os.replace(output + ".tmp", output)


def main():
    if sys.argv[1] == "--modules":
        write(sys.argv[3], module_script(sys.argv[2], sys.argv[4:]))
        return
    nm, output, libraries = sys.argv[1], sys.argv[2], sys.argv[3:]
    names = set()
    for library in libraries:
        names.update(symbols(nm, library))
    lines = ["{", "  lua_*;", "  luaL_*;", "  luaopen_*;"]
    lines += ["  %s;" % name for name in sorted(names) if not name.startswith("lua")]
    lines.append("};")
    write(output, lines)


if __name__ == "__main__":
    main()
