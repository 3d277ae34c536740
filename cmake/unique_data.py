#!/usr/bin/env python3
"""Marks a shared library's exported data of vague linkage as one copy per process (STB_GNU_UNIQUE).

Usage: unique_data.py LIBRARY...

Template statics, inline variables, function-local statics of inline functions and their guards are defined by every
library whose code uses them. The dynamic loader keeps one copy of a symbol of unique binding, whichever library
defined it first, even between libraries loaded with RTLD_LOCAL; a weak one it merges only through the global scope.
GCC marks these symbols so itself; clang does not, and this rewrites their binding in the library's dynamic symbol
table after the link, by GCC's rule: every weak data object except the compiler's own read-only ones (vtables, type
information, the temporaries bound to constant references), whose copies are equal and compared by content. Each file
is rewritten only when a binding changes, so a second run changes nothing."""
import struct
import sys

STB_WEAK = 2
STB_GNU_UNIQUE = 10
STT_OBJECT = 1
SHT_DYNSYM = 11
SHF_WRITE = 0x1
PT_GNU_RELRO = 0x6474E552
ELFOSABI_NONE = 0
ELFOSABI_GNU = 3


class Elf:
    def __init__(self, data):
        if data[:4] != b"\x7fELF":
            raise ValueError("not an ELF file")
        self.wide = data[4] == 2
        self.order = "<" if data[5] == 1 else ">"
        self.data = data
        if self.wide:
            (self.phoff, self.shoff) = self.unpack("QQ", 0x20)
            (self.phentsize, self.phnum, self.shentsize, self.shnum) = self.unpack("HHHH", 0x36)
        else:
            (self.phoff, self.shoff) = self.unpack("II", 0x1C)
            (self.phentsize, self.phnum, self.shentsize, self.shnum) = self.unpack("HHHH", 0x2A)

    def unpack(self, fields, offset):
        return struct.unpack_from(self.order + fields, self.data, offset)

    def sections(self):
        """(type, flags, offset, size, entry size, linked section) of each section header."""
        for index in range(self.shnum):
            at = self.shoff + index * self.shentsize
            if self.wide:
                _, kind, flags, _, offset, size, link, _, _, entry = self.unpack("IIQQQQIIQQ", at)
            else:
                _, kind, flags, _, offset, size, link, _, _, entry = self.unpack("IIIIIIIIII", at)
            yield kind, flags, offset, size, entry, link

    def relro(self):
        """The address ranges the loader makes read-only after relocating."""
        for index in range(self.phnum):
            at = self.phoff + index * self.phentsize
            if self.wide:
                kind, _, _, address, _, _, size, _ = self.unpack("IIQQQQQQ", at)
            else:
                kind, _, address, _, _, size, _, _ = self.unpack("IIIIIIII", at)
            if kind == PT_GNU_RELRO:
                yield address, address + size

    def name(self, strings, offset):
        start = strings + offset
        return self.data[start:self.data.index(b"\0", start)].decode("ascii", "replace")


def one_copy(name, writable):
    # Vtables, VTTs, construction vtables, type information and its names.
    if name.startswith("_ZT"):
        return False
    # A temporary a reference is bound to: one copy only when it can change.
    if name.startswith("_ZGR"):
        return writable
    return True


def vague_data(elf):
    """The offsets of the info bytes of the dynamic symbols to rewrite."""
    headers = list(elf.sections())
    relro = list(elf.relro())
    found = []
    for kind, _, offset, size, entry, link in headers:
        if kind != SHT_DYNSYM or not entry or link >= len(headers):
            continue
        strings = headers[link][2]
        for at in range(offset, offset + size, entry):
            if elf.wide:
                name, info, _, section, value, _ = elf.unpack("IBBHQQ", at)
                info_at = at + 4
            else:
                name, value, _, info, _, section = elf.unpack("IIIBBH", at)
                info_at = at + 12
            if info >> 4 != STB_WEAK or info & 0xF != STT_OBJECT or section == 0 or section >= len(headers):
                continue
            writable = headers[section][1] & SHF_WRITE and not any(start <= value < end for start, end in relro)
            if one_copy(elf.name(strings, name), writable):
                found.append(info_at)
    return found


def mark(path):
    with open(path, "rb") as f:
        data = bytearray(f.read())
    offsets = vague_data(Elf(data))
    if not offsets:
        return 0
    for at in offsets:
        data[at] = STB_GNU_UNIQUE << 4 | STT_OBJECT
    # Unique binding is a GNU extension of the ABI; the GNU linker marks the objects that use one so.
    if data[7] == ELFOSABI_NONE:
        data[7] = ELFOSABI_GNU
    with open(path, "r+b") as f:
        f.write(data)
    return len(offsets)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for path in sys.argv[1:]:
        mark(path)


if __name__ == "__main__":
    main()
