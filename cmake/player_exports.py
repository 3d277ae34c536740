#!/usr/bin/env python3
"""Writes the player's dynamic list: the symbols the libraries loaded beside it resolve against it.

Usage: player_exports.py NM OUTPUT LIBRARY...

That is every symbol a library imports, and every data symbol a library defines too (type information, vtables,
template statics, guards), which must stay one copy: the library's references bind to the player's definition only
while the player exports it. Functions a library defines for itself bind inside it (-Bsymbolic-functions). Lua's
interface stays exported for Lua's C modules. The file is rewritten only when its content changes."""
import os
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


def main():
    nm, output, libraries = sys.argv[1], sys.argv[2], sys.argv[3:]
    names = set()
    for library in libraries:
        names.update(symbols(nm, library))
    lines = ["{", "  lua_*;", "  luaL_*;", "  luaopen_*;"]
    lines += ["  %s;" % name for name in sorted(names) if not name.startswith("lua")]
    lines.append("};")
    text = "\n".join(lines) + "\n"
    if os.path.exists(output) and open(output).read() == text:
        return
    with open(output + ".tmp", "w") as f:
        f.write(text)
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    main()
