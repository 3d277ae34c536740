#!/usr/bin/env python3
"""Every enumeration of every module against its name table: the constants E_<name>, in declaration order,
must be the table's entries in the same order, with value i (enum) or 1 << i (flag set), and a flag set of more
than 32 constants must be 64 bits wide. Reads API/<Module>/*Enums.h, the repository headers they include, and the .cpp that defines the tables."""

import re
import sys
from pathlib import Path

ENUM = re.compile(r"enum class Enum_(\w+) : (enum_int64|enum_int) \{(.*?)\};", re.S)
CONSTANT = re.compile(r"E_([\w$]+) = ([^,]+),")
TABLE = re.compile(r"const QEN::StringArray (?:\w+::)?EnumNames_(\w+) \{(.*?)\};", re.S)
NAME = re.compile(r'"([^"]*)"')


def value_of(text):
    text = text.strip()
    shift = re.fullmatch(r"1 << (\d+)", text)
    if shift:
        return 1 << int(shift.group(1))
    cast = re.fullmatch(r"static_cast<enum_int>\((0x[0-9a-fA-F]+)u\)", text)
    if cast:
        return int(cast.group(1), 16)
    return int(text, 0)


INCLUDE = re.compile(r'#include "([^"]+)"')


def declarations(header, root, seen):
    """The enumerations of the header and of the repository headers it includes."""
    if header in seen:
        return {}
    seen.add(header)
    text = header.read_text()
    enums = {}
    for included in INCLUDE.findall(text):
        path = root / included
        if path.exists():
            enums.update(declarations(path, root, seen))
    for name, width, body in ENUM.findall(text):
        enums[name] = (width, CONSTANT.findall(body))
    return enums


def check_module(header, source, root, problems):
    own = {name for name, _, _ in ENUM.findall(header.read_text())}
    enums = declarations(header, root, set())
    tables = {name: NAME.findall(body) for name, body in TABLE.findall(source.read_text())}
    if not enums:
        problems.append(f"{header}: no enumerations found")
    for name, (width, constants) in enums.items():
        if name not in tables and name not in own:
            continue
        if name not in tables:
            problems.append(f"{header}: Enum_{name} has no EnumNames_{name} in {source.name}")
            continue
        names = tables[name]
        declared = [c for c, _ in constants]
        if declared != names:
            problems.append(f"{header}: Enum_{name} constants {declared} differ from its table {names}")
            continue
        values = [value_of(v) for _, v in constants]
        flags = len(values) > 1 and values[1] == 2 or (len(values) == 1 and "<<" in constants[0][1])
        expected = [1 << i for i in range(len(values))] if flags else list(range(len(values)))
        if values != expected:
            problems.append(f"{header}: Enum_{name} values {values} are not {'bits' if flags else 'positions'}")
        if flags and (len(values) > 32) != (width == "enum_int64"):
            problems.append(f"{header}: Enum_{name} has {len(values)} flags but underlying type {width}")
    for name in tables:
        if name not in enums:
            problems.append(f"{source}: EnumNames_{name} has no Enum_{name} in {header.name}")
    return len(tables)


def main():
    api = Path(sys.argv[1])
    problems = []
    count = 0
    for header in sorted(api.glob("*/*Enums.h")):
        source = header.with_suffix(".cpp")
        if header.name in ("APINodeEnums.h", "GeometryEnums.h"):
            continue
        if not source.exists():
            problems.append(f"{header}: no {source.name}")
            continue
        count += check_module(header, source, api.parent, problems)
    for problem in problems:
        print(problem)
    print(f"{count} enumerations checked")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
