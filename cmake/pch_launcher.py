#!/usr/bin/env python3
"""Compiler launcher of the precompiled headers.

A precompiled header holds the absolute paths of the folder it was built in, so ccache, which hashes it into every
unit built on it, would find nothing of a second clone of the same commit in its cache. This launcher compiles the
header and writes beside it NAME.sum, a digest of what the header was made from: the command, with the source and
build folders written as names, and every file the compiler read, by content. With ccache's pch_external_checksum
the units hash that digest in place of the header: a clone of a commit already built reuses the cached objects, and
a change in any file the header read still changes the digest. The header itself always compiles here, so that it
names this folder's own files. Any other unit goes through ccache as usual.

Usage: pch_launcher.py CCACHE SOURCE_DIR BUILD_DIR COMPILER ARGS...  (CCACHE may be empty)
"""
import hashlib
import os
import re
import subprocess
import sys


def option_value(args, name):
    for i, arg in enumerate(args[:-1]):
        if arg == name:
            return args[i + 1]
    return None


def depfile_inputs(path):
    with open(path, encoding="utf-8", errors="surrogateescape") as file:
        text = file.read().replace("\\\r\n", " ").replace("\\\n", " ")
    # The first rule's prerequisites: "target: dep dep ...", a space inside a name written as "\ ".
    rule = text.split("\n", 1)[0]
    match = re.search(r":(\s|$)", rule)
    if not match:
        raise ValueError(f"{path}: no rule")
    names = re.split(r"(?<!\\)\s+", rule[match.end():].strip())
    return [name.replace("\\ ", " ") for name in names if name]


def digest(compiler, args, source_dir, build_dir, inputs):
    # The build folder lies inside the source folder in the usual layout: it is named first.
    folders = [(os.path.normpath(build_dir), "<build>"), (os.path.normpath(source_dir), "<source>")]

    def named(text):
        for folder, name in folders:
            if text == folder or text.startswith(folder + os.sep):
                return name + text[len(folder):]
        return text

    def named_in(text):
        for folder, name in folders:
            text = text.replace(folder, name)
        return text

    hasher = hashlib.sha256()
    hasher.update(b"compiler\0" + named(compiler).encode() + b"\0")
    for arg in args:
        hasher.update(b"arg\0" + named_in(arg).encode("utf-8", "surrogateescape") + b"\0")
    for name in sorted(set(os.path.normpath(os.path.join(os.getcwd(), name)) for name in inputs)):
        with open(name, "rb") as file:
            content = hashlib.sha256(file.read()).hexdigest()
        hasher.update(b"input\0" + named(name).encode("utf-8", "surrogateescape") + b"\0" + content.encode() + b"\0")
    return hasher.hexdigest()


def main():
    if len(sys.argv) < 5:
        sys.stderr.write("usage: pch_launcher.py CCACHE SOURCE_DIR BUILD_DIR COMPILER ARGS...\n")
        return 2
    ccache, source_dir, build_dir, compiler = sys.argv[1:5]
    args = sys.argv[5:]
    output = option_value(args, "-o") or ""
    if not output.endswith((".pch", ".gch")):
        command = ([ccache] if ccache else []) + [compiler] + args
        return subprocess.call(command)

    checksum = output + ".sum"
    # A digest left from an earlier header must not outlive a failed compile of this one.
    if os.path.exists(checksum):
        os.remove(checksum)
    status = subprocess.call([compiler] + args)
    if status != 0:
        return status
    depfile = option_value(args, "-MF")
    if depfile is None:
        # Without the list of inputs there is no sound digest: ccache then hashes the header itself.
        return 0
    text = digest(compiler, args, source_dir, build_dir, depfile_inputs(depfile)) + "\n"
    with open(checksum + ".tmp", "w", encoding="ascii") as file:
        file.write(text)
    os.replace(checksum + ".tmp", checksum)
    return 0


if __name__ == "__main__":
    sys.exit(main())
