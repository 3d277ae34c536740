#!/usr/bin/env python3
"""Writes a linker script for the system linker that lays out the functions a start runs first in the text, from a
list of cmake/startup-order/ (one symbol a line). That linker takes no list of symbols to order by, but it packs
relative relocations as the C library requires, which LLVM's linker before version 15 cannot.

Usage: order_script.py ORDER OUTPUT [ARCHIVE...]

A function of our own objects is an input section of its own (-ffunction-sections) named after its symbol, with the
compiler's prefix for hot and cold code. A constructor or destructor a list names by one of its two entries (complete
and base object) may be defined under the other, the one its section is named after, so both names are listed. The
cold part a compiler splits off a function (name.cold) lies in the cold section of the function. Static
initializers (clang's __cxx_global_var_init.N and _GLOBAL__sub_I_*) all share a section name, .text.startup: every
one of them runs at a start, so that name is laid out whole where the list first names one. The program's entry and
the functions a binary's load and unload run first are the text of the C runtime's start files.

An ARCHIVE is a static library built without a section per function (a system Lua): each function the list names in
it takes the whole text section of its member, laid out where the list first names a function of that member.

The sections make an output section of their own before the rest of the text, and the default layout stays as it is
around it. The file is rewritten only when its content changes."""
import os
import re
import subprocess
import sys

# The complete-object and base-object names of one constructor or destructor.
ALIASES = (("C1E", "C2E"), ("C2E", "C1E"), ("C1I", "C2I"), ("C2I", "C1I"), ("D1E", "D2E"), ("D2E", "D1E"))
# The prefixes a compiler gives a function's section by what it knows of how often it runs.
PREFIXES = (".text.", ".text.hot.", ".text.unlikely.")
INITIALIZER = re.compile(r"^(__cxx_global_var_init(\.\d+)?|_GLOBAL__sub_I_.*)$")
STARTUP = "*(.text.startup .text.startup.*)"
# The C runtime's start files: the program's entry (Scrt1.o for a position-independent program), and what a binary's
# own constructors and destructors run first and last (crtbeginS.o).
RUNTIME = {"_start": "*crt1.o(.text)", "frame_dummy": "*crtbegin*.o(.text)",
           "__do_global_dtors_aux": "*crtbegin*.o(.text)"}


def names(symbol):
    yield symbol
    for one, other in ALIASES:
        if one in symbol:
            yield symbol.replace(one, other, 1)


def patterns(symbol):
    """The input-section patterns that hold a function of our own objects."""
    if symbol.endswith(".cold"):
        return ["*(.text.unlikely.%s)" % symbol[: -len(".cold")]]
    sections = []
    for name in names(symbol):
        sections += [prefix + name for prefix in PREFIXES]
    return ["*(%s)" % " ".join(sections)]


def archive_sections(archive, objdump="objdump"):
    """For each function an archive defines, the pattern of its member's section: {symbol: pattern}."""
    found = {}
    listing = subprocess.run([objdump, "-t", archive], check=True, capture_output=True, text=True).stdout
    member = None
    base = os.path.basename(archive)
    for line in listing.splitlines():
        match = re.match(r"^(\S+):\s+file format ", line)
        if match:
            member = match.group(1)
            continue
        # address, flags (one column of seven characters), section, size, name
        match = re.match(r"^[0-9a-f]+ (.{7}) (\S+)\s+[0-9a-f]+\s+(?:\.hidden )?(\S+)$", line)
        if member and match and "F" in match.group(1) and match.group(2) != "*UND*":
            found.setdefault(match.group(3), "*%s:%s(%s)" % (base, member, match.group(2)))
    return found


def script(symbols, archived=None):
    archived = archived or {}
    seen, lines = set(), []
    for symbol in symbols:
        if symbol in archived:
            chosen = [archived[symbol]]
        elif symbol in RUNTIME:
            chosen = [RUNTIME[symbol]]
        elif INITIALIZER.match(symbol):
            chosen = [STARTUP]
        else:
            chosen = patterns(symbol)
        for line in chosen:
            if line not in seen:
                seen.add(line)
                lines.append("    " + line)
    return "SECTIONS\n{\n  .text.startup_first :\n  {\n%s\n  }\n}\nINSERT BEFORE .text;\n" % "\n".join(lines)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    archived = {}
    for archive in sys.argv[3:]:
        for symbol, pattern in archive_sections(archive).items():
            archived.setdefault(symbol, pattern)
    with open(sys.argv[1]) as f:
        text = script((line.strip() for line in f if line.strip()), archived)
    if os.path.exists(sys.argv[2]):
        with open(sys.argv[2]) as f:
            if f.read() == text:
                return
    with open(sys.argv[2], "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
