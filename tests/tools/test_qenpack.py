"""The package tool's output, decoded here with struct and zlib alone, byte by byte."""

import io
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zlib

SOURCE = os.environ.get("QEN_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
TOOL = os.path.join(SOURCE, "tools", "qenpack.py")


def run_tool(*args):
    return subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True)


def write_files(folder, files):
    for path, data in files.items():
        full = os.path.join(folder, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as handle:
            handle.write(data)


class Cursor:
    """Walks the inflated table and checks each length before it is used."""

    def __init__(self, test, data):
        self.test, self.data, self.at = test, data, 0

    def int32(self):
        value = struct.unpack_from("<i", self.data, self.at)[0]
        self.at += 4
        return value

    def blob(self):
        length = self.int32()
        self.test.assertGreaterEqual(length, 0)
        self.test.assertLessEqual(self.at + length, len(self.data))
        chunk = self.data[self.at:self.at + length]
        self.at += length
        return chunk

    def int64s(self):
        count = self.int32()
        self.test.assertGreaterEqual(count, 0)
        values = struct.unpack_from("<%dq" % count, self.data, self.at)
        self.at += 8 * count
        return list(values)


def decode(test, package):
    (table_offset,) = struct.unpack_from("<i", package, 0)
    inflater = zlib.decompressobj()
    table = inflater.decompress(package[table_offset:])
    test.assertTrue(inflater.eof, "the table is one complete zlib stream")
    test.assertEqual(inflater.unused_data, b"", "nothing follows the table stream")
    cursor = Cursor(test, table)
    entries = []
    for _ in range(cursor.int32()):
        entries.append((cursor.blob().decode("utf-8"), cursor.int64s(), cursor.int64s(), cursor.blob()))
    test.assertEqual(cursor.at, len(table), "the table holds nothing after the last entry")
    return table_offset, table, entries


# A project whose one resource names the fixture's three files in its file list, so that the package holds them.
PROJECT_NAMING_ITS_FILES = (b'<Root Name="T"><Resources><Root.Raw Name="Data"><Formats><Root.RFFilenames>'
                            b'<Files Path="Models/a.bin"/><Files Path="Models/b.bin"/><Files Path="Scripts/main.lua"/>'
                            b'</Root.RFFilenames></Formats></Root.Raw></Resources></Root>')


class PackageLayout(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.folder = os.path.join(self.temp.name, "project")
        self.api = os.path.join(self.temp.name, "API")
        write_files(self.api, {
            "plugins.xml": b'<Root><Plugin Name="Root"/><Plugin Name="Extra"/></Root>',
            "Root/Root.xml": b'<namespace Name="Root"/>',
            "Extra/Extra.xml": b'<namespace Name="Extra"/>',
        })
        write_files(self.folder, {
            "project.xml": PROJECT_NAMING_ITS_FILES,
            "Scripts/main.lua": "print('h\u00e9')\n".encode("utf-8"),
            "Models/a.bin": bytes(range(256)) * 3,
            "Models/b.bin": b"",
        })
        self.package = os.path.join(self.temp.name, "out", "app.qen")

    def tearDown(self):
        self.temp.cleanup()

    def pack(self, *extra):
        result = run_tool(self.folder, "-o", self.package, "--api", self.api, *extra)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.package, "rb") as handle:
            return handle.read()

    def test_plain_package_has_table_right_after_header(self):
        data = self.pack()
        table_offset, table, entries = decode(self, data)
        self.assertEqual(table_offset, 4)
        self.assertEqual(data[4:6][0] & 0x0F, 8, "zlib header names deflate")
        self.assertEqual(table[:4], struct.pack("<i", len(entries)))
        paths = [e[0] for e in entries]
        self.assertEqual(paths, ["Models/a.bin", "Models/b.bin", "Scripts/main.lua", "project.xml",
                                 "API/plugins.xml", "API/Root.xml", "API/Extra.xml"])
        for path, offsets, sizes, payload in entries:
            self.assertEqual((offsets, sizes), ([], []), path)
        byname = {e[0]: e[3] for e in entries}
        self.assertEqual(byname["Models/a.bin"], bytes(range(256)) * 3)
        self.assertEqual(byname["Scripts/main.lua"], "print('h\u00e9')\n".encode("utf-8"))
        self.assertEqual(byname["API/Extra.xml"], b'<namespace Name="Extra"/>')
        # First entry, spelled out: length-prefixed path, two empty int64 arrays, data length.
        first = struct.pack("<i", 12) + b"Models/a.bin" + struct.pack("<ii", 0, 0) + struct.pack("<i", 768)
        self.assertEqual(table[4:4 + len(first)], first)

    def test_split_entry_parts_are_separate_streams(self):
        data = self.pack("--split", "Models/Pair=Models/a.bin,Models/b.bin", "--split", "Scripts/main.lua")
        table_offset, _, entries = decode(self, data)
        byname = {e[0]: e for e in entries}
        self.assertNotIn("Models/a.bin", byname, "a split file is not also stored plain")
        _, offsets, sizes, payload = byname["Models/Pair"]
        self.assertEqual(payload, b"")
        self.assertEqual(len(offsets), 2)
        self.assertEqual(len(sizes), 2)
        self.assertEqual(offsets[0], 4)
        self.assertEqual(offsets[1], offsets[0] + sizes[0], "parts follow each other")
        for offset, size, expected in zip(offsets, sizes, [bytes(range(256)) * 3, b""]):
            inflater = zlib.decompressobj()
            self.assertEqual(inflater.decompress(data[offset:offset + size]), expected)
            self.assertTrue(inflater.eof, "Sizes[i] covers exactly one stream")
        _, offsets2, sizes2, _ = byname["Scripts/main.lua"]
        self.assertEqual(offsets2, [offsets[1] + sizes[1]])
        self.assertEqual(table_offset, offsets2[0] + sizes2[0], "the table follows the last part")

    def test_image_list_entry_holds_the_images_in_the_list_form(self):
        data = self.pack("--image-list", "Sheets/Two=Models/b.bin,Models/a.bin,Scripts/main.lua")
        _, _, entries = decode(self, data)
        byname = {e[0]: e for e in entries}
        for stored in ("Models/a.bin", "Models/b.bin", "Scripts/main.lua"):
            self.assertNotIn(stored, byname, "an image of a list is not also stored plain")
        _, offsets, sizes, payload = byname["Sheets/Two"]
        self.assertEqual((len(offsets), payload), (1, b""))
        listed = zlib.decompress(data[offsets[0]:offsets[0] + sizes[0]])
        images = [b"", bytes(range(256)) * 3, "print('h\u00e9')\n".encode("utf-8")]
        cursor = Cursor(self, listed)
        self.assertEqual(cursor.int32(), 3)
        self.assertEqual([cursor.blob() for _ in images], images)
        self.assertEqual(cursor.at, len(listed), "nothing follows the last image")

    def test_project_brings_its_own_descriptions(self):
        write_files(self.folder, {"API/plugins.xml": b'<Root><Plugin Name="Root"/></Root>',
                                  "API/Root.xml": b"<Root Name='Own'/>"})
        _, _, entries = decode(self, self.pack())
        byname = {e[0]: e[3] for e in entries}
        self.assertEqual(byname["API/Root.xml"], b"<Root Name='Own'/>")
        self.assertNotIn("API/Extra.xml", byname)
        self.assertEqual(sum(1 for e in entries if e[0] == "API/Root.xml"), 1)

    def test_list_prints_kind_size_and_path(self):
        self.pack("--split", "Models/a.bin")
        result = run_tool("--list", self.package)
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = [line.split() for line in result.stdout.splitlines()]
        self.assertIn(["split(1)", "768", "Models/a.bin"], rows)
        self.assertIn(["plain", str(len(PROJECT_NAMING_ITS_FILES)), "project.xml"], rows)

    def test_errors_are_reported_not_raised(self):
        cases = [
            ("no project.xml", lambda: os.remove(os.path.join(self.folder, "project.xml")), []),
            ("missing description", lambda: os.remove(os.path.join(self.api, "Extra", "Extra.xml")), []),
            ("unknown split file", lambda: None, ["--split", "nope.bin"]),
            ("unknown image file", lambda: None, ["--image-list", "Sheet=Models/a.bin,nope.png"]),
        ]
        for name, damage, extra in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                damage()
                result = run_tool(self.folder, "-o", self.package, "--api", self.api, *extra)
                self.assertEqual(result.returncode, 1)
                self.assertTrue(result.stderr.startswith("qenpack: "), result.stderr)
                self.assertFalse(os.path.exists(self.package))

    def test_project_file_that_is_not_well_formed_is_refused_where_it_breaks(self):
        cases = [
            ("mismatched end tag", b'<Root Name="T">\n  <Plugins Plugin="Root">\n  </Plugin>\n</Root>\n',
             "mismatched tag at line 3, column 5"),
            ("unclosed root", b'<Root Name="T">\n<API/>\n', "no element found at line 3, column 1"),
            ("bad attribute", b'<Root Name=T/>', "not well-formed (invalid token) at line 1, column 12"),
            ("empty file", b"", "no element found at line 1, column 1"),
            ("text after the root", b"<Root/>\n<Root/>", "junk after document element at line 2, column 1"),
        ]
        for name, text, where in cases:
            with self.subTest(name):
                write_files(self.folder, {"project.xml": text})
                result = run_tool(self.folder, "-o", self.package, "--api", self.api)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, "qenpack: project.xml is not well-formed XML: %s\n" % where)
                self.assertFalse(os.path.exists(self.package))
        # Well-formed, with a declaration, a comment and an entity, it packs.
        write_files(self.folder, {"project.xml": b'<?xml version="1.0" encoding="UTF-8"?>\n<!-- a -->\n'
                                                 b'<Root Name="T &amp; U"/>\n'})
        self.pack()

    def test_a_file_the_player_cannot_read_as_a_plain_entry_is_refused_naming_it_and_the_bound(self):
        bound = 0x4000000
        cases = [
            ("a 100 MB project file", "project.xml", 100 * 1000 * 1000, False,
             "qenpack: project.xml is 100000000 bytes: the player reads a plain entry of at most 67108864 (64 MiB) "
             "bytes\n"),
            ("a data file one byte over", "Models/big.bin", bound + 1, False,
             "qenpack: Models/big.bin is 67108865 bytes: the player reads a plain entry of at most 67108864 "
             "(64 MiB) bytes\n"),
            ("a data file at the bound", "Models/big.bin", bound, False, None),
            ("a data file over the bound kept as a split entry", "Models/big.bin", bound + 1, True, None),
        ]
        for name, path, size, split, refusal in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                # The project file stays well-formed at any size: the rest is a comment.
                head = b'<Root Name="T"/><!--' if path == "project.xml" else b""
                tail = b"-->" if path == "project.xml" else b""
                write_files(self.folder, {path: head + b"x" * (size - len(head) - len(tail)) + tail})
                if path != "project.xml":
                    write_files(self.folder, {"project.xml": PROJECT_NAMING_ITS_FILES.replace(
                        b"Models/b.bin", path.encode())})
                extra = ["--split", path] if split else []
                result = run_tool(self.folder, "-o", self.package, "--api", self.api, *extra)
                if refusal is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    continue
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, refusal)
                self.assertFalse(os.path.exists(self.package))

    def test_list_refuses_damaged_package(self):
        data = self.pack()
        for name, damaged in [("short", data[:3]), ("bad offset", struct.pack("<i", 99999) + data[4:]),
                              ("truncated table", data[:-8])]:
            with self.subTest(name):
                with open(self.package, "wb") as handle:
                    handle.write(damaged)
                result = run_tool("--list", self.package)
                self.assertEqual(result.returncode, 1)
                self.assertIn("qenpack: ", result.stderr)


class Claimed:
    """Stands for a sequence of that length without holding it: the bounds read lengths only."""

    def __init__(self, length):
        self.length = length

    def __len__(self):
        return self.length

    def __iter__(self):
        return iter(())


class PlayerBounds(unittest.TestCase):
    """Every bound of the player's package reader, at the bound and one past it."""

    def setUp(self):
        sys.path.insert(0, os.path.join(SOURCE, "tools"))
        import qenpack
        self.qenpack = qenpack
        sys.path.pop(0)

    def test_each_bound_refuses_one_past_it(self):
        gib = 1 << 30
        # (name, plain entries, split entries, the refusal or None)
        cases = [
            ("entries at the bound", [("e", b"")] * 524288, [], None),
            ("one entry more", [("e", b"")] * 524289, [],
             "the package would hold 524289 entries: the player reads at most 524288"),
            ("a part at the bound", [], [("S", [Claimed(gib)])], None),
            ("a part one byte over", [], [("S", [b"", Claimed(gib + 1)])],
             "part 2 of S is 1073741825 bytes: the player inflates at most 1073741824 (1 GiB) bytes of one part"),
            ("parts at the bound", [], [("S", Claimed(8388608))], None),
            ("one part more", [], [("S", Claimed(8388609))],
             "S has 8388609 parts: the player reads a split entry of at most 8388608 parts"),
            # The count, then 16 entries of a one-byte path, two empty arrays and 64 MiB: 4 + 16 * 17 + 2 ** 30.
            ("a table over the inflation bound", [("a", Claimed(0x4000000))] * 16, [],
             "the entry table would be 1073742100 bytes: the player inflates at most 1073741824 (1 GiB) bytes of it"),
            ("a plain entry over the bound", [("big", Claimed(0x4000001))], [],
             "big is 67108865 bytes: the player reads a plain entry of at most 67108864 (64 MiB) bytes"),
        ]
        for name, plain, split, refusal in cases:
            with self.subTest(name):
                faults = self.qenpack.package_faults(plain, split)
                self.assertEqual(faults, [] if refusal is None else [refusal])

    def test_the_record_size_is_the_players(self):
        # The player's source asserts the size of its entry record; the limit follows from it.
        with open(os.path.join(SOURCE, "API", "Root", "project", "PackageEntry.h")) as handle:
            self.assertIn("sizeof(PackageEntry) == %d" % self.qenpack.ENTRY_RECORD_SIZE, handle.read())
        self.assertEqual(self.qenpack.MAX_ENTRIES * self.qenpack.ENTRY_RECORD_SIZE <= 0x4000000, True)
        self.assertGreater((self.qenpack.MAX_ENTRIES + 1) * self.qenpack.ENTRY_RECORD_SIZE, 0x4000000)


FIXTURE = os.path.join(SOURCE, "tests", "tools", "data", "missing-entries")
FIXTURE_ENTRIES = ["--split", "Badge=badge.png", "--split", "HeroSprite:Hero:Box=box.obj"]
SPRITE_MODEL = '<Game.Sprite Name="S"><Object><Game.SpriteData Name="Hero"/></Object></Game.Sprite>'



class WhatIsMissing(unittest.TestCase):
    """The pack names what the player would not find: entries, declared files, XML that does not parse."""

    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.folder = os.path.join(self.temp.name, "project")
        shutil.copytree(FIXTURE, self.folder)
        self.package = os.path.join(self.temp.name, "app.qen")

    def tearDown(self):
        self.temp.cleanup()

    def run_pack(self, *extra):
        return run_tool(self.folder, "-o", self.package, *extra)

    def test_each_resource_without_its_entry_is_named_with_the_option_that_adds_it(self):
        result = self.run_pack()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr.splitlines(), [
            "qenpack: warning: Root.Image Badge has no package entry; add --split Badge=badge.png",
            "qenpack: warning: Root.Model Box has no package entry; add --split Box=box.obj, "
            "or once a script adds it to a sprite, --split HeroSprite:Hero:Box=box.obj",
        ])
        result = self.run_pack(*FIXTURE_ENTRIES)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        with open(self.package, "rb") as handle:
            _, _, entries = decode(self, handle.read())
        byname = {e[0]: e for e in entries}
        self.assertEqual(len(byname["HeroSprite:Hero:Box"][1]), 1, "the model is one split part")

    def test_the_suggestion_fits_the_resource(self):
        cases = [
            ("image list", '<Root.ImageList Name="Sheet"><Formats><Root.RFPackageEntry/></Formats></Root.ImageList>',
             {}, [], "Root.ImageList Sheet has no package entry; add --image-list Sheet=FILE[,FILE...]"),
            ("in a folder", '<Root.Audio Name="Tone" FolderPath="Sounds"><Formats><Root.RFPackageEntry/>'
             '</Formats></Root.Audio>', {"Sounds/tone.wav": b"RIFF", "tone.wav": b"RIFF"}, [],
             "Root.Audio Sounds/Tone has no package entry; add --split Sounds/Tone=Sounds/tone.wav"),
            ("two candidates", '<Root.Model Name="Ship"><Formats><Root.RFPackageEntry/></Formats></Root.Model>',
             {"ship.gltf": b"{}", "ship.bin": b""}, [], "Root.Model Ship has no package entry; add --split Ship=FILE[,FILE...]"),
            ("two sprites", '<Root.Model Name="Ship"><Formats><Root.RFPackageEntry/></Formats></Root.Model>'
             + SPRITE_MODEL + '<Game.Sprite Name="T" FolderPath="F"><Object><Game.SpriteData Name="U"/></Object>'
             '</Game.Sprite>', {"ship.obj": b"v 0 0 0"}, [],
             "Root.Model Ship has no package entry; add --split Ship=ship.obj, or once a script adds it to a sprite, "
             "--split S:Hero:Ship=ship.obj or --split F/T:U:Ship=ship.obj"),
            ("declared in a sprite", '<Game.Sprite Name="S"><Object><Game.SpriteData Name="Hero"><Models Name="M">'
             '<Formats><Root.RFPackageEntry/></Formats></Models></Game.SpriteData></Object></Game.Sprite>', {}, [],
             "Root.Model S:Hero:M has no package entry; add --split S:Hero:M=FILE[,FILE...]"),
            ("given under a sprite", '<Root.Model Name="Ship"><Formats><Root.RFPackageEntry/></Formats></Root.Model>',
             {"ship.obj": b"v 0 0 0"}, ["--split", "S:S:Ship=ship.obj"], None),
            ("a file already used", '<Root.Image Name="Logo"><Formats><Root.RFPackageEntry/></Formats></Root.Image>',
             {"logo.png": b"png"}, ["--split", "Other=logo.png"],
             "Root.Image Logo has no package entry; add --split Logo=FILE[,FILE...]"),
        ]
        for name, resource, files, extra, expected in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                write_files(self.folder, dict(files, **{"project.xml": (
                    '<Root Name="T"><Resources>%s</Resources></Root>' % resource).encode()}))
                result = self.run_pack(*extra)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "qenpack: warning: %s\n" % expected if expected else "")

    def test_a_declared_file_that_is_missing_is_refused_naming_resource_and_file(self):
        os.remove(os.path.join(self.folder, "box.obj"))
        result = self.run_pack(*FIXTURE_ENTRIES)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr,
                         "qenpack: split file not in the project folder: box.obj (for the entry HeroSprite:Hero:Box)\n")
        self.assertFalse(os.path.exists(self.package))
        # A file list names its files itself; each one missing is one line.
        write_files(self.folder, {"box.obj": b"v 0 0 0", "project.xml": (
            b'<Root Name="T"><Resources><Root.Audio Name="Tone" FolderPath="Sounds"><Formats><Root.RFFilenames>'
            b'<Files Path="Sounds/tone.wav"/><Files Path="./box.obj"/><Files Path="Sounds/echo.ogg"/>'
            b'</Root.RFFilenames></Formats></Root.Audio></Resources></Root>')})
        result = self.run_pack()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.splitlines(), [
            "qenpack: Root.Audio Sounds/Tone names the file Sounds/tone.wav, which is not in the project folder",
            "qenpack: Root.Audio Sounds/Tone names the file Sounds/echo.ogg, which is not in the project folder",
        ])
        self.assertFalse(os.path.exists(self.package))

    def test_every_xml_file_it_packs_is_checked_with_one_wording_and_columns_from_one(self):
        with open(os.path.join(self.folder, "project.xml"), "rb") as handle:
            project = handle.read()
        write_files(self.folder, {
            "Windows/main.xml": "<GUI.Window Name=\"Main\">\n\t<Caption>\u00e9t\u00e9</Captoin>\n".encode(),
            "API/plugins.xml": b'<Root><Plugin Name="Root"/>\n<Plugin Name=Game/></Root>',
            "Data/notes.XML": b"<a>\xe4\xb8\xad<</a>",
            # Named by nothing, so neither packed nor read.
            "Data/left.xml": b"<a>",
            "project.xml": project.replace(b"</Resources>", b'<Root.Raw Name="Notes"><Formats><Root.RFFilenames>'
                                           b'<Files Path="Data/notes.XML"/><Files Path="Windows/main.xml"/>'
                                           b'</Root.RFFilenames></Formats></Root.Raw></Resources>'),
        })
        result = self.run_pack(*FIXTURE_ENTRIES)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.splitlines(), [
            "qenpack: API/plugins.xml is not well-formed XML: not well-formed (invalid token) at line 2, column 14",
            "qenpack: Data/notes.XML is not well-formed XML: not well-formed (invalid token) at line 1, column 6",
            "qenpack: Windows/main.xml is not well-formed XML: mismatched tag at line 2, column 16",
        ])
        self.assertFalse(os.path.exists(self.package))


class WhatThePackerReads(unittest.TestCase):
    """The packer reads project.xml, API/ and the files the project names, never another file of the folder: what
    it would pack must be a regular file inside the folder, refused with one line naming it otherwise."""

    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.folder = os.path.join(self.temp.name, "project")
        self.outside = os.path.join(self.temp.name, "outside.txt")
        write_files(self.temp.name, {"outside.txt": b"not the project's", "elsewhere/x.png": b"png"})
        write_files(self.folder, {"project.xml": PROJECT_NAMING_ITS_FILES, "Models/a.bin": b"a", "Models/b.bin": b"b",
                                  "Scripts/main.lua": b"-- main"})

    def tearDown(self):
        self.temp.cleanup()

    def run_pack(self, *extra, output=None):
        # A pack that blocks (in an open of a FIFO) fails here instead of holding the test run.
        output = output or os.path.join(self.temp.name, "app.qen")
        return subprocess.run([sys.executable, TOOL, self.folder, "-o", output, *extra], capture_output=True,
                              text=True, timeout=60)

    def entries(self, package=None):
        with open(package or os.path.join(self.temp.name, "app.qen"), "rb") as handle:
            return {e[0]: e for e in decode(self, handle.read())[2]}

    def name_in_file_list(self, path):
        write_files(self.folder, {"project.xml": PROJECT_NAMING_ITS_FILES.replace(b"Models/b.bin", path.encode())})

    def test_what_is_not_a_file_inside_the_folder_is_refused_when_named_and_never_read_otherwise(self):
        fifo_refusal = "qenpack: %s is not a regular file (a FIFO)\n"
        out_refusal = "qenpack: %s leads out of the project folder (to {outside})\n"
        # (name, make the folder's oddity, the package path it has, how the project names it, the refusal or None)
        cases = [
            ("a FIFO nothing names", lambda p: os.mkfifo(p), "stray.fifo", None, None),
            ("a FIFO a file list names", lambda p: os.mkfifo(p), "Data/pipe", "list", fifo_refusal),
            ("a FIFO a split names", lambda p: os.mkfifo(p), "pipe.png", "split", fifo_refusal),
            ("a FIFO in API/", lambda p: os.mkfifo(p), "API/Extra.xml", None, fifo_refusal),
            ("a socket a file list names", "socket", "Data/socket", "list",
             "qenpack: %s is not a regular file (a socket)\n"),
            ("a link out nothing names", lambda p: os.symlink(self.outside, p), "link.txt", None, None),
            ("a link out a file list names", lambda p: os.symlink(self.outside, p), "link.txt", "list", out_refusal),
            ("a link out an image list names", lambda p: os.symlink(self.outside, p), "link.png", "images",
             out_refusal),
            ("a folder linked out, a file in it named", lambda p: os.symlink(os.path.dirname(self.outside), p),
             "Out/outside.txt", "list", out_refusal),
            ("a link out in API/", lambda p: os.symlink(self.outside, p), "API/plugins.xml", None, out_refusal),
        ]
        for name, make, rel, named_by, refusal in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                full = os.path.join(self.folder, *rel.split("/"))
                linked_folder = name.startswith("a folder linked out")
                os.makedirs(os.path.dirname(os.path.dirname(full) if linked_folder else full), exist_ok=True)
                if linked_folder:
                    make(os.path.dirname(full))
                elif make == "socket":
                    listener = socket.socket(socket.AF_UNIX)
                    self.addCleanup(listener.close)
                    listener.bind(full)
                else:
                    make(full)
                extra = []
                if named_by == "list":
                    self.name_in_file_list(rel)
                elif named_by == "split":
                    extra = ["--split", "Picture=" + rel]
                elif named_by == "images":
                    extra = ["--image-list", "Pictures=" + rel]
                result = self.run_pack(*extra)
                if refusal is None:
                    self.assertEqual((result.returncode, result.stderr), (0, ""))
                    self.assertNotIn(rel, self.entries())
                    continue
                expected = refusal.replace("{outside}", os.path.realpath(self.outside)) % rel
                self.assertEqual((result.returncode, result.stderr), (1, expected))
                self.assertFalse(os.path.exists(os.path.join(self.temp.name, "app.qen")))

    def test_a_link_that_stays_inside_the_folder_packs_what_it_leads_to(self):
        os.symlink("a.bin", os.path.join(self.folder, "Models", "alias.bin"))
        os.symlink("Models", os.path.join(self.folder, "Again"))
        self.name_in_file_list("Models/alias.bin")
        result = self.run_pack("--split", "Twice=Again/a.bin")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        entries = self.entries()
        self.assertEqual(entries["Models/alias.bin"][3], b"a")
        self.assertEqual(len(entries["Twice"][1]), 1)

    def test_packing_into_the_folder_and_running_there_packs_the_same_package_again(self):
        # The guide's loop: pack into the folder, run there (a log and screenshots appear), pack again.
        package = os.path.join(self.folder, "app.qen")
        result = self.run_pack(output=package)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        with open(package, "rb") as handle:
            first = handle.read()
        write_files(self.folder, {"Logs/App.2024-01-01_00-00-00.log": b"x" * (70 << 20), "shot.png": b"png",
                                  "notes.xml": b"<not closed"})
        for _ in range(2):
            result = self.run_pack(output=package)
            self.assertEqual((result.returncode, result.stderr), (0, ""))
            with open(package, "rb") as handle:
                self.assertEqual(handle.read(), first)
        self.assertEqual(sorted(path for path in self.entries(package) if not path.startswith("API/")),
                         ["Models/a.bin", "Models/b.bin", "Scripts/main.lua", "project.xml"])
        # Asked, it names each file it leaves out (the FIFO only by its name: it is not opened).
        os.mkfifo(os.path.join(self.folder, "stray.fifo"))
        result = self.run_pack("--list-unused", output=package)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr.splitlines(), ["qenpack: warning: not packed: %s" % rel for rel in (
            "Logs/App.2024-01-01_00-00-00.log", "app.qen", "notes.xml", "shot.png", "stray.fifo")])

    def test_the_logo_and_what_a_stylesheet_names_are_packed_when_the_folder_has_them(self):
        # The player reads these from the package by their paths; the twin in the other of PNG and SVG is its next try.
        style = b"GUI.Button { Picture: url('Res/ok.png') } GUI.Label { Picture: url(Res/gone.png) }"
        write_files(self.folder, {
            "project.xml": PROJECT_NAMING_ITS_FILES.replace(b"</Resources>", b'<Root.Stylesheet Name="S" Text="'
                                                            b"GUI.Panel { Back: url(&quot;Res/back.bmp&quot;) }"
                                                            b'"/></Resources>').replace(
                b"Models/b.bin", b"Styles/main.css"),
            "Styles/main.css": style, "Res/ok.png": b"ok", "Res/ok.svg": b"<svg/>", "Res/back.bmp": b"BM",
            "Res/unused.png": b"x", "Editor/Res/General/logo.png": b"logo"})
        result = self.run_pack()
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        packed = sorted(path for path in self.entries() if not path.startswith("API/"))
        self.assertEqual(packed, ["Editor/Res/General/logo.png", "Models/a.bin", "Res/back.bmp", "Res/ok.png",
                                  "Res/ok.svg", "Scripts/main.lua", "Styles/main.css", "project.xml"])

    def test_a_models_side_files_are_packed_as_its_text_names_them(self):
        gltf = json.dumps({"buffers": [{"uri": "ship%20data.bin"}, {"uri": "data:application/octet-stream;base64,AA=="}],
                           "images": [{"uri": "Textures/hull.png"}, {"uri": "missing.png"}]}).encode()
        obj = b"v 0 0 0\nmtllib box.mtl\nusemtl a\n"
        mtl = b"newmtl a\nmap_Kd -s 1 1 1 Textures/wood.png\nbump crate-normal.png\n"
        write_files(self.folder, {"Models/ship.gltf": gltf, "Models/ship data.bin": b"\0" * 8,
                                  "Models/Textures/hull.png": b"hull", "Box/box.obj": obj, "Box/box.mtl": mtl,
                                  "Box/Textures/wood.png": b"wood", "Box/crate-normal.png": b"normal",
                                  "Models/unnamed.png": b"left out"})
        self.name_in_file_list("Models/ship.gltf")
        result = self.run_pack("--split", "Box=Box/box.obj")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr,
                         "qenpack: warning: the model Models/ship.gltf names the file missing.png, which is not in "
                         "the project folder\n")
        entries = self.entries()
        for rel, data in [("Models/ship data.bin", b"\0" * 8), ("Models/Textures/hull.png", b"hull"),
                          ("Box/box.mtl", mtl), ("Box/Textures/wood.png", b"wood"),
                          ("Box/crate-normal.png", b"normal")]:
            self.assertEqual(entries[rel][3], data, rel)
        self.assertNotIn("Models/unnamed.png", entries)
        # A binary glTF names its files in its JSON chunk; a side file that leads out is refused.
        chunk = json.dumps({"buffers": [{"uri": "../../outside.txt"}], "images": [{"uri": "pic.png"}]}).encode()
        chunk += b" " * (-len(chunk) % 4)
        glb = b"glTF" + struct.pack("<II", 2, 20 + len(chunk)) + struct.pack("<II", len(chunk), 0x4E4F534A) + chunk
        os.symlink(os.path.join(self.temp.name, "elsewhere", "x.png"), os.path.join(self.folder, "Models", "pic.png"))
        write_files(self.folder, {"Models/ship.glb": glb})
        self.name_in_file_list("Models/ship.glb")
        result = self.run_pack()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, "qenpack: Models/pic.png leads out of the project folder (to %s)\n"
                         % os.path.realpath(os.path.join(self.temp.name, "elsewhere", "x.png")))


def file_name(path):
    """A path's file name as the player compares it: after the last slash or backslash, in any case."""
    return path.replace("\\", "/").rsplit("/", 1)[-1].lower()


class PackedModelEntries(unittest.TestCase):
    """A model kept as a package entry finds the files it names through its AuxPaths alone: name i, matched by file
    name in any case, is file i of its entry. Packed from its own file, the entry gets each file the model's text
    names, and the packed project.xml the names; what the project gives itself is kept."""

    OBJ = b"mtllib box.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1\n"
    MTL = b"newmtl a\nKd 1 1 1\nmap_Kd -s 1 1 1 Textures/Wood.png\nbump normal.png\n"
    GLTF = json.dumps({"buffers": [{"uri": "ship%20data.bin"}, {"uri": "data:application/octet-stream;base64,AA=="}],
                       "images": [{"uri": "hull%20%26%20deck.png"}]}).encode()
    FILES = {"Box/box.obj": OBJ, "Box/box.mtl": MTL, "Box/Textures/Wood.png": b"wood", "Box/normal.png": b"normal",
             "Ship/ship.gltf": GLTF, "Ship/ship data.bin": b"\0" * 8, "Ship/hull & deck.png": b"hull",
             "tri.obj": b"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"}
    BOX_NAMES = ["box.obj", "box.mtl", "wood.png", "normal.png"]
    BOX_BYTES = [OBJ, MTL, b"wood", b"normal"]

    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.folder = os.path.join(self.temp.name, "project")
        self.package = os.path.join(self.temp.name, "app.qen")

    def tearDown(self):
        self.temp.cleanup()

    def pack(self, models, extra, files=None):
        """Packs a project of these model elements; gives the stderr, the folder's and the packed project.xml and the
        entries by path, each with its parts inflated."""
        project = ('<?xml version="1.0" encoding="UTF-8"?>\n<Root Name="T">\n  <Resources>\n%s\n  </Resources>\n'
                   '</Root>\n' % models).encode()
        write_files(self.folder, dict(files or self.FILES, **{"project.xml": project}))
        result = run_tool(self.folder, "-o", self.package, *extra)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.package, "rb") as handle:
            package = handle.read()
        entries = {}
        for path, offsets, sizes, data in decode(self, package)[2]:
            parts = [zlib.decompress(package[o:o + n]) for o, n in zip(offsets, sizes)]
            entries[path] = (parts, data)
        with open(os.path.join(self.folder, "project.xml"), "rb") as handle:
            self.assertEqual(handle.read(), project, "the folder's project.xml is not changed")
        return result.stderr, project, entries["project.xml"][1], entries

    def aux_paths(self, packed, name):
        element = next(e for e in ET.fromstring(packed).iter() if e.get("Name") == name)
        paths = []
        while element.get("AuxPaths%d" % len(paths)) is not None:
            paths.append(element.get("AuxPaths%d" % len(paths)))
        return paths

    def found(self, packed, entries, model, entry, names):
        """The bytes the player finds for each name, as it looks for them: the first AuxPaths of the same file name
        gives the file of the entry."""
        paths = [file_name(path) for path in self.aux_paths(packed, model)]
        parts = entries[entry][0]
        self.assertEqual(len(paths), len(parts), "one AuxPaths for each file of the entry")
        return [parts[paths.index(file_name(name))] if file_name(name) in paths else None for name in names]

    def test_a_model_packed_from_its_own_file_gets_the_files_its_text_names_in_its_entry(self):
        # (case, model elements, pack arguments, entry, model name, the project's AuxPaths kept as they are)
        box = '<Root.Model Name="Box"%s><Formats><Root.RFPackageEntry/></Formats></Root.Model>'
        cases = [
            ("an OBJ, its material library and the pictures it names", box % "", ["--split", "Box=Box/box.obj"],
             "Box", "Box", []),
            ("the model's own name given", box % ' AuxPaths0="BOX.OBJ"', ["--split", "Box=Box/box.obj"], "Box", "Box",
             ["BOX.OBJ"]),
            ("files listed without names", box % "", ["--split", "Box=Box/box.obj,Box/normal.png"], "Box", "Box", []),
            ("added to a sprite", box % "", ["--split", "S:Hero:Box=Box/box.obj"], "S:Hero:Box", "Box", []),
            ("a member model, on several lines",
             '<Game.Sprite Name="S"><Object><Game.SpriteData Name="Hero">\n<Models\n Name="Box" >\n<Formats>'
             '<Root.RFPackageEntry/></Formats></Models>\n</Game.SpriteData></Object></Game.Sprite>',
             ["--split", "S:Hero:Box=Box/box.obj"], "S:Hero:Box", "Box", []),
        ]
        for name, models, extra, entry, model, kept in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                stderr, project, packed, entries = self.pack(models, extra)
                self.assertEqual(stderr, "")
                self.assertEqual(self.found(packed, entries, model, entry, self.BOX_NAMES), self.BOX_BYTES)
                self.assertEqual(self.aux_paths(packed, model)[:len(kept)], kept)
                # The side files are in the entry only, and nothing else of the project changed.
                self.assertFalse(set(entries) & {"Box/box.mtl", "Box/Textures/Wood.png", "Box/normal.png"})
                stripped = re.sub(rb' AuxPaths[1-9]="[^"]*"' if kept else rb' AuxPaths\d+="[^"]*"', b"", packed)
                self.assertEqual(stripped, project)

    def test_a_gltf_gets_its_buffers_and_images_by_the_names_it_writes(self):
        ship = '<Root.Model Name="Ship"><Formats><Root.RFPackageEntry/></Formats></Root.Model>'
        stderr, project, packed, entries = self.pack(ship, ["--split", "Ship=Ship/ship.gltf"])
        self.assertEqual(stderr, "")
        self.assertEqual(self.aux_paths(packed, "Ship"),
                         ["Ship/ship.gltf", "ship%20data.bin", "hull%20%26%20deck.png"])
        self.assertEqual(entries["Ship"][0], [self.GLTF, b"\0" * 8, b"hull"])
        self.assertIn(b'AuxPaths2="hull%20%26%20deck.png"', packed)
        # Asked what it leaves out, it names no file of the entry.
        result = run_tool(self.folder, "-o", self.package, "--split", "Ship=Ship/ship.gltf", "--list-unused")
        self.assertEqual(result.stderr.splitlines(), ["qenpack: warning: not packed: %s" % rel for rel in (
            "Box/Textures/Wood.png", "Box/box.mtl", "Box/box.obj", "Box/normal.png", "tri.obj")])

    def test_what_the_project_gives_itself_is_kept_and_what_does_not_fit_is_named(self):
        all_named = ('<Root.Model Name="Box" AuxPaths0="box.obj" AuxPaths1="box.mtl" AuxPaths2="Wood.png" '
                     'AuxPaths3="normal.png"><Formats><Root.RFPackageEntry/></Formats></Root.Model>')
        all_files = ["--split", "Box=Box/box.obj,Box/box.mtl,Box/Textures/Wood.png,Box/normal.png"]
        tri = '<Root.Model Name="Tri"><Formats><Root.RFPackageEntry/></Formats></Root.Model>'
        fit = "its side files are not added to its entry; write one AuxPaths for each file of the entry, or none"
        # (case, model elements, pack arguments, the warnings, whether the side files are packed as files of their own)
        cases = [
            ("the guide's long form: every file named and packed", all_named, all_files, [], False),
            ("a model that names no file", tri, ["--split", "Tri=tri.obj"], [], False),
            ("fewer names than files", all_named.replace(' AuxPaths3="normal.png"', ""), all_files,
             ["the model Box names 3 files in its AuxPaths and its entry Box holds 4: " + fit], False),
            ("one model packed twice with other files", tri.replace("Tri", "Box"),
             ["--split", "Box=Box/box.obj", "--split", "S:Hero:Box=Box/box.obj,Box/normal.png"],
             ["the model Box is packed twice with other files (Box/box.obj and Box/box.obj,Box/normal.png): its "
              "AuxPaths name the first entry's files"], None),
            ("a gap in the names", all_named.replace('AuxPaths1="box.mtl" ', ""), ["--split", "Box=Box/box.obj"],
             ["the model Box numbers its AuxPaths with a gap (the player reads them up to the first one missing): "
              + fit], True),
        ]
        for name, models, extra, warnings, plain in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                stderr, project, packed, entries = self.pack(models, extra)
                self.assertEqual(stderr.splitlines(), ["qenpack: warning: " + line for line in warnings])
                if plain is None:
                    continue
                self.assertEqual(packed, project, "the project's AuxPaths are kept as they are")
                self.assertEqual("Box/box.mtl" in entries, plain)
        self.assertEqual(entries["Box/Textures/Wood.png"][1], b"wood")

    def test_a_model_element_without_a_start_tag_of_its_own_is_refused_not_written_elsewhere(self):
        write_files(self.folder, dict(self.FILES, **{"project.xml": (
            b'<?xml version="1.0"?>\n<!DOCTYPE Root [<!ENTITY m "<Root.Model Name=\'Box\'><Formats>'
            b'<Root.RFPackageEntry/></Formats></Root.Model>">]>\n<Root Name="T"><Resources>&m;</Resources></Root>\n')}))
        result = run_tool(self.folder, "-o", self.package, "--split", "Box=Box/box.obj")
        self.assertEqual((result.returncode, result.stderr), (1, "qenpack: project.xml: the start tag of a model's "
                                                              "element could not be found to add its AuxPaths\n"))
        self.assertFalse(os.path.exists(self.package))

    def test_a_file_the_entry_cannot_tell_from_another_or_the_folder_lacks_is_named_and_left_out(self):
        files = dict(self.FILES)
        files["Box/box.mtl"] = self.MTL + b"map_Ks wood.png\nmap_d gone.png\n"
        files["Box/wood.png"] = b"other wood"
        box = '<Root.Model Name="Box"><Formats><Root.RFPackageEntry/></Formats></Root.Model>'
        stderr, project, packed, entries = self.pack(box, ["--split", "Box=Box/box.obj"], files)
        self.assertEqual(stderr.splitlines(), [
            "qenpack: warning: the model Box/box.mtl names the file Box/wood.png, which a packed model cannot tell "
            "from Box/Textures/Wood.png (it finds its files by their names alone); it is left out",
            "qenpack: warning: the model Box/box.mtl names the file gone.png, which is not in the project folder"])
        self.assertEqual(self.found(packed, entries, "Box", "Box", self.BOX_NAMES),
                         [self.OBJ, files["Box/box.mtl"], b"wood", b"normal"])


class RepositoryPackage(unittest.TestCase):
    def test_example_package_lists_project_and_descriptions(self):
        with tempfile.TemporaryDirectory() as temp:
            package = os.path.join(temp, "app.qen")
            result = run_tool(os.path.join(SOURCE, "examples", "hello"), "-o", package)
            self.assertEqual(result.returncode, 0, result.stderr)
            listed = [line.split()[-1] for line in run_tool("--list", package).stdout.splitlines()]
            self.assertIn("project.xml", listed)
            self.assertIn("API/plugins.xml", listed)
            self.assertIn("API/Root.xml", listed)


if __name__ == "__main__":
    unittest.main()
