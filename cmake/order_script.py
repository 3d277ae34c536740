#!/usr/bin/env python3
"""Writes a linker script for the system linker that lays out the functions a start runs first in the text, from a
list of cmake/startup-order/ (one symbol a line). That linker takes no list of symbols to order by, but it packs
relative relocations as the C library requires, which LLVM's linker before version 15 cannot.

Usage: order_script.py ORDER OUTPUT

Every function is an input section of its own (-ffunction-sections) named after its symbol. A constructor or
destructor a list names by one of its two entries (complete and base object) may be defined under the other, the one
its section is named after, so both names are listed. The sections make an output section of their own before the
rest of the text, and the default layout stays as it is around it. The file is rewritten only when its content
changes."""
import os
import sys

# The complete-object and base-object names of one constructor or destructor.
ALIASES = (("C1E", "C2E"), ("C2E", "C1E"), ("C1I", "C2I"), ("C2I", "C1I"), ("D1E", "D2E"), ("D2E", "D1E"))


def names(symbol):
    yield symbol
    for one, other in ALIASES:
        if one in symbol:
            yield symbol.replace(one, other, 1)


def script(symbols):
    seen, lines = set(), []
    for symbol in symbols:
        for name in names(symbol):
            if name not in seen:
                seen.add(name)
                lines.append("    *(.text.%s)" % name)
    return "SECTIONS\n{\n  .text.startup_first :\n  {\n%s\n  }\n}\nINSERT BEFORE .text;\n" % "\n".join(lines)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1]) as f:
        text = script(line.strip() for line in f if line.strip())
    if os.path.exists(sys.argv[2]):
        with open(sys.argv[2]) as f:
            if f.read() == text:
                return
    with open(sys.argv[2], "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
