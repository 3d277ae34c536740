#!/usr/bin/env python3
"""Checks that every layer has its README and includes only the layers its "May use:" line names."""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOP = ["Base", "Engine", "Platform", "Toolkit", "Support", "tools", "examples", "tests"]
CODE_LAYERS = ["Base", "Engine", "Platform", "Toolkit", "Support"]
KEYS = ("Holds:", "May use:", "Must not:", "Generated from:")
# One library built from two folders: each may include the other.
CORE = {"Engine", "API/Root"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def modules():
    api = os.path.join(ROOT, "API")
    return sorted(d for d in os.listdir(api) if os.path.isdir(os.path.join(api, d)))


def readme_fields(folder):
    path = os.path.join(ROOT, folder, "README.md")
    if not os.path.isfile(path):
        return None
    fields = {}
    for line in open(path, encoding="utf-8"):
        for key in KEYS:
            if line.startswith(key):
                fields[key] = line[len(key):].strip()
    return fields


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
    folders = TOP + ["API"] + ["API/" + m for m in module_names]
    for folder in folders:
        fields = readme_fields(folder)
        if fields is None:
            problems.append("%s: no README.md" % folder)
            continue
        for key in KEYS:
            if key not in fields:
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
                for number, line in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    layer = layer_of(match.group(1), module_names)
                    if layer and layer not in allowed:
                        problems.append("%s:%d includes %s, but %s may use only %s" % (
                            os.path.relpath(path, ROOT), number, match.group(1), folder,
                            ", ".join(sorted(allowed - {folder})) or "nothing"))
    for problem in problems:
        print("check-layers: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
