#!/usr/bin/env python3
"""Stands in for a terminal program in slave mode: "-S<slave path>/<fd>" names the pseudo-terminal whose master
the program inherited as fd. It checks that, answers with a window-id line as xterm does, types the text of
FAKE_TERMINAL_TYPE and records what the console writes into FAKE_TERMINAL_RECORD until the slave closes."""
import fcntl
import os
import struct
import sys

# Linux ioctl: the number of the pseudo-terminal behind a master.
TIOCGPTN = 0x80045430

record = os.environ["FAKE_TERMINAL_RECORD"]
lines = []
argument = sys.argv[1] if len(sys.argv) == 2 else ""
path, _, fd_text = argument[2:].rpartition("/")
fd = int(fd_text) if argument.startswith("-S") and fd_text.isdigit() else -1
try:
    number = struct.unpack("I", fcntl.ioctl(fd, TIOCGPTN, b"\0\0\0\0"))[0]
    lines.append("argument ok" if path == "/dev/pts/%d" % number else "argument names another terminal: " + argument)
except OSError as error:
    lines.append("argument has no master: %s (%s)" % (argument, error))
output = b""
if fd >= 0:
    os.write(fd, b"1a2b3c\n")
    os.write(fd, os.environ.get("FAKE_TERMINAL_TYPE", "").encode())
    while True:
        try:
            data = os.read(fd, 4096)
        except OSError:
            break
        if not data:
            break
        output += data
with open(record, "w") as file:
    file.write("\n".join(lines) + "\n" + output.hex() + "\n")
