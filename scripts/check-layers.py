#!/usr/bin/env python3
"""Checks that every folder of code has its README, that every layer's README has the four fields, and that a
layer includes only the layers its "May use:" line names. "Holds" is a line ("Holds: ...") or, where it is long, a
"## Holds" heading over a table (folder or file prefix, concern, key files). Base, the bottom layer, also names none of
the core's names: a Base file that says `Root::` or `namespace Root` fails, declared or included alike. Every
folder's README names each of the folder's sources and scripts: the file's name without its extension written as a
word, or matched by a backticked pattern with `*` or `<...>` in it (`Serial*`, `Skin<Widget>`); tests/ and docs/ say
what they hold in their own way."""

import fnmatch
import os
import re
import sys

# The tree to check: the repository, or the folder given as the one argument.
ROOT = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOP = ["Base", "Engine", "Platform", "Toolkit", "Support", "tools", "examples", "tests"]
CODE_LAYERS = ["Base", "Engine", "Platform", "Toolkit", "Support"]
KEYS = ("Holds:", "May use:", "Must not:", "Generated from:")
# One library built from two folders: each may include the other.
CORE = {"Engine", "API/Root"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
HOLDS_HEADING = re.compile(r"^#+\s*Holds\s*$")
CODE_FILE = re.compile(r"(\.(h|hpp|c|cpp|py|sh|cmake)|^CMakeLists\.txt)$")
# Folders of data (seeds, expected outputs, fixtures): what they hold is said by the README above them.
DATA_FOLDERS = {"corpus", "golden", "golden-glue", "fixtures", "data"}
NAMES_ROOT = re.compile(r"\bRoot::|\bnamespace\s+Root\b")
NAMED_FILE = re.compile(r"\.(h|hpp|c|cpp|py|sh)$")
# Their READMEs describe them as a whole, not file by file.
UNNAMED_TOP = {"tests", "docs"}
BACKTICKED = re.compile(r"`([^`]+)`")


def modules():
    api = os.path.join(ROOT, "API")
    return sorted(d for d in os.listdir(api) if os.path.isdir(os.path.join(api, d)))


def readme_fields(folder):
    path = os.path.join(ROOT, folder, "README.md")
    if not os.path.isfile(path):
        return None
    fields = {}
    table = None
    for line in open(path, encoding="utf-8"):
        if table is not None:
            if line.startswith("|"):
                table.append(line.strip())
                continue
            if table or line.strip():
                fields["Holds:"] = " ".join(table)
                table = None
        if HOLDS_HEADING.match(line):
            table = []
            continue
        for key in KEYS:
            if line.startswith(key):
                fields[key] = line[len(key):].strip()
    if table:
        fields["Holds:"] = " ".join(table)
    return fields


def code_folders():
    """Every folder under the root that holds a source, script or build file, data folders and hidden ones aside."""
    found = []
    for base, dirs, files in os.walk(ROOT):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not d.startswith("build") and d not in DATA_FOLDERS)
        if base == ROOT:
            continue
        if any(CODE_FILE.search(name) or (os.path.basename(base) == "scripts" and "." not in name) for name in files):
            found.append(os.path.relpath(base, ROOT))
    return found


def unnamed_files():
    """(folder, file) for each source or script that its folder's README neither names nor matches by a pattern."""
    found = []
    for base, dirs, files in os.walk(ROOT):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not d.startswith("build")
                         and d not in DATA_FOLDERS and not (base == ROOT and d in UNNAMED_TOP))
        if "README.md" not in files:
            continue
        text = open(os.path.join(base, "README.md"), encoding="utf-8").read()
        patterns = [re.sub(r"<[^>]+>", "*", p) for p in BACKTICKED.findall(text) if "*" in p or "<" in p]
        for name in sorted(files):
            if not NAMED_FILE.search(name):
                continue
            stem = name.rsplit(".", 1)[0]
            if re.search(r"(?<![A-Za-z0-9_])" + re.escape(stem) + r"(?![A-Za-z0-9_])", text):
                continue
            if any(fnmatch.fnmatchcase(name, p) or fnmatch.fnmatchcase(stem, p)
                   or fnmatch.fnmatchcase(name, p.split("/")[-1]) for p in patterns):
                continue
            found.append((os.path.relpath(base, ROOT), name))
    return found


def layer_of(include, module_names):
    parts = include.split("/")
    if parts[0] in CODE_LAYERS:
        return parts[0]
    if parts[0] == "API" and len(parts) > 2 and parts[1] in module_names:
        return "API/" + parts[1]
    return None


def allowed_layers(text, module_names):
    words = set(re.findall(r"[A-Za-z0-9/]+", text))
    allowed = {w for w in words if w in CODE_LAYERS}
    for name in module_names:
        if name in words or "API/" + name in words:
            allowed.add("API/" + name)
    return allowed


def main():
    problems = []
    module_names = modules()
    layers = TOP + ["API"] + ["API/" + m for m in module_names]
    for folder in layers + [f for f in code_folders() if f not in layers]:
        fields = readme_fields(folder)
        if fields is None:
            problems.append("%s: no README.md" % folder)
            continue
        for key in KEYS if folder in layers else KEYS[:1]:
            if not fields.get(key):
                problems.append("%s/README.md: no '%s' line" % (folder, key))

    for folder in CODE_LAYERS + ["API/" + m for m in module_names]:
        fields = readme_fields(folder) or {}
        allowed = allowed_layers(fields.get("May use:", ""), module_names) | {folder}
        if folder in CORE:
            allowed |= CORE
        for base, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in files:
                if not name.endswith((".h", ".cpp", ".hpp", ".c")):
                    continue
                path = os.path.join(base, name)
                relative = os.path.relpath(path, ROOT).replace(os.sep, "/")
                for number, line in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
                    if folder == "Base" and NAMES_ROOT.search(line):
                        problems.append("%s:%d names Root, but Base names nothing of the layers above it" % (
                            relative, number))
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    layer = layer_of(match.group(1), module_names)
                    if layer and layer not in allowed:
                        problems.append("%s:%d includes %s, but %s may use only %s" % (
                            os.path.relpath(path, ROOT), number, match.group(1), folder,
                            ", ".join(sorted(allowed - {folder})) or "nothing"))
    for folder, name in unnamed_files():
        problems.append("%s/README.md: names no %s (add it to the line or row of what it holds)" % (folder, name))
    for problem in problems:
        print("check-layers: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
