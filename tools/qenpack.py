#!/usr/bin/env python3
"""Builds an "app.qen" package from a project folder, or lists the entries of one.

Package layout (all integers little-endian):
  0            int32 TableOffset, the absolute position of the entry table stream
  4 ...        the parts of split entries, one zlib stream each
  TableOffset  one zlib stream holding the entry table:
                 int32 Count, then per entry
                   Path    int32 length + UTF-8 bytes
                   Offsets int32 count + int64 values
                   Sizes   int32 count + int64 values
                   Data    int32 length + bytes
A plain entry has no offsets and keeps the whole file in Data. A split entry keeps
its parts outside the table: part i is the zlib stream at Offsets[i], Sizes[i]
bytes long, and its Data is empty.

An image list's entry (--image-list) is a split entry of one part, the list's stored
form: int32 count, then per image an int32 length and the image file's bytes.

Written from the format alone, so that tests of the player's reader are real
cross-checks. Standard library only.
"""

import argparse
import html
import json
import os
import posixpath
import re
import stat
import struct
import sys
import urllib.parse
import xml.etree.ElementTree as ET
import xml.parsers.expat
import zlib

MAX_COUNT = 0x4000000

# The bounds of the player's package reader, which refuses what passes them (and reads nothing of the table after an
# entry it refuses): a text (a path, a plain entry's bytes) of at most MAX_COUNT bytes, at most MAX_COUNT bytes of
# 64-bit values in an array, at most MAX_COUNT bytes of entry records of ENTRY_RECORD_SIZE bytes each (the size of the
# player's record, which its source checks), and at most INFLATE_LIMIT bytes out of one zlib stream: the table, or a
# part of a split entry.
ENTRY_RECORD_SIZE = 128
MAX_ENTRIES = MAX_COUNT // ENTRY_RECORD_SIZE
MAX_PARTS = MAX_COUNT // 8
INFLATE_LIMIT = 1 << 30


class PackError(Exception):
    pass


# ---- writing ---------------------------------------------------------------


def encode_text(data):
    return struct.pack("<i", len(data)) + data


def encode_int64_array(values):
    return struct.pack("<i", len(values)) + b"".join(struct.pack("<q", v) for v in values)


def encode_table(entries):
    out = [struct.pack("<i", len(entries))]
    for entry in entries:
        out.append(encode_text(entry["path"].encode("utf-8")))
        out.append(encode_int64_array(entry["offsets"]))
        out.append(encode_int64_array(entry["sizes"]))
        out.append(encode_text(entry["data"]))
    return b"".join(out)


def size_text(count):
    if count >= 1 << 30 and count % (1 << 30) == 0:
        return "%d (%d GiB)" % (count, count >> 30)
    if count >= 1 << 20 and count % (1 << 20) == 0:
        return "%d (%d MiB)" % (count, count >> 20)
    return "%d" % count


def plain_faults(path, data):
    """What of one plain entry the player would refuse, one line each."""
    faults = []
    if len(path.encode("utf-8")) > MAX_COUNT:
        faults.append("the path %s... is %d bytes: the player reads a path of at most %s bytes"
                      % (path[:40], len(path.encode("utf-8")), size_text(MAX_COUNT)))
    if len(data) > MAX_COUNT:
        faults.append("%s is %d bytes: the player reads a plain entry of at most %s bytes"
                      % (path, len(data), size_text(MAX_COUNT)))
    return faults


def package_faults(plain, split):
    """Every bound of the player's package reader that these entries would pass, one line each."""
    faults = []
    for path, data in plain:
        faults += plain_faults(path, data)
    for path, parts in split:
        faults += plain_faults(path, b"")
        if len(parts) > MAX_PARTS:
            faults.append("%s has %d parts: the player reads a split entry of at most %d parts"
                          % (path, len(parts), MAX_PARTS))
        for index, part in enumerate(parts):
            if len(part) > INFLATE_LIMIT:
                faults.append("part %d of %s is %d bytes: the player inflates at most %s bytes of one part"
                              % (index + 1, path, len(part), size_text(INFLATE_LIMIT)))
    count = len(plain) + len(split)
    if count > MAX_ENTRIES:
        faults.append("the package would hold %d entries: the player reads at most %d" % (count, MAX_ENTRIES))
    table = 4 + sum(16 + len(path.encode("utf-8")) + len(data) for path, data in plain)
    table += sum(16 + len(path.encode("utf-8")) + 16 * len(parts) for path, parts in split)
    if table > INFLATE_LIMIT:
        faults.append("the entry table would be %d bytes: the player inflates at most %s bytes of it"
                      % (table, size_text(INFLATE_LIMIT)))
    return faults


def build_package(plain, split):
    """plain: list of (path, bytes); split: list of (path, [bytes per part]). Returns the file bytes.

    Refuses entries the player could not read, naming each bound they pass."""
    faults = package_faults(plain, split)
    if faults:
        raise PackError(*faults)
    body = bytearray(b"\0\0\0\0")
    entries = []
    for path, data in plain:
        entries.append({"path": path, "offsets": [], "sizes": [], "data": data})
    for path, parts in split:
        offsets, sizes = [], []
        for part in parts:
            stream = zlib.compress(part)
            offsets.append(len(body))
            sizes.append(len(stream))
            body += stream
        entries.append({"path": path, "offsets": offsets, "sizes": sizes, "data": b""})
    table_offset = len(body)
    if table_offset > 0x7FFFFFFF:
        raise PackError("package too large: the entry table must start below 2 GiB")
    body[0:4] = struct.pack("<i", table_offset)
    body += zlib.compress(encode_table(entries))
    return bytes(body)


# ---- reading the project folder ------------------------------------------------------


FILE_KINDS = [(stat.S_ISFIFO, "a FIFO"), (stat.S_ISSOCK, "a socket"), (stat.S_ISCHR, "a character device"),
              (stat.S_ISBLK, "a block device"), (stat.S_ISDIR, "a folder")]


def kind_text(mode):
    for test, text in FILE_KINDS:
        if test(mode):
            return text
    return "not a file"


class ProjectFolder:
    """Reads the project's files by their package paths: only regular files inside the folder, each opened without
    waiting (a FIFO is refused, never read), a link followed only while it stays inside the folder."""

    def __init__(self, folder):
        self.folder = folder
        self.real = os.path.realpath(folder)
        self._names = None

    def locate(self, rel):
        """The real path of a package path, or raises PackError naming what it is instead of a file inside."""
        full = os.path.join(self.folder, *rel.split("/"))
        real = os.path.realpath(full)
        if os.path.commonpath([self.real, real]) != self.real:
            raise PackError("%s leads out of the project folder (to %s)" % (rel, real))
        return real

    def exists(self, rel):
        return os.path.lexists(os.path.join(self.folder, *rel.split("/")))

    def read(self, rel, bound=None, refusal=None):
        """The bytes of a regular file; one over the bound is refused (refusal(rel, size) words it) unread."""
        real = self.locate(rel)
        try:
            descriptor = os.open(real, os.O_RDONLY | os.O_NONBLOCK | getattr(os, "O_CLOEXEC", 0))
        except OSError as error:
            try:
                mode = os.stat(real).st_mode
            except OSError:
                mode = stat.S_IFREG
            if not stat.S_ISREG(mode):
                raise PackError("%s is not a regular file (%s)" % (rel, kind_text(mode)))
            raise PackError("%s cannot be read: %s" % (rel, error.strerror))
        with os.fdopen(descriptor, "rb") as handle:
            info = os.fstat(descriptor)
            if not stat.S_ISREG(info.st_mode):
                raise PackError("%s is not a regular file (%s)" % (rel, kind_text(info.st_mode)))
            if bound is not None and info.st_size > bound:
                raise PackError(refusal(rel, info.st_size))
            return handle.read()

    def walk(self, top=""):
        """Every entry below top that is not a folder, as package paths, sorted; links are not followed. Iterative."""
        found = []
        pending = [top]
        while pending:
            rel = pending.pop()
            path = os.path.join(self.folder, *rel.split("/")) if rel else self.folder
            try:
                with os.scandir(path) as entries:
                    listed = sorted(entries, key=lambda entry: entry.name)
            except OSError:
                continue
            for entry in listed:
                child = rel + "/" + entry.name if rel else entry.name
                if entry.is_dir(follow_symlinks=False):
                    pending.append(child)
                else:
                    found.append(child)
        return sorted(found)

    def names(self):
        """The package paths of the folder's files, read once (for suggestions and the list of what is left out)."""
        if self._names is None:
            self._names = self.walk()
        return self._names


def plain_limit(rel, size):
    return "%s is %d bytes: the player reads a plain entry of at most %s bytes" % (rel, size, size_text(MAX_COUNT))


def part_limit(rel, size):
    return "%s is %d bytes: the player inflates at most %s bytes of one part" % (rel, size, size_text(INFLATE_LIMIT))


# ---- a model's side files ----------------------------------------------------------------

MODEL_TEXT_LIMIT = MAX_COUNT
MTL_MAPS = ("map_ka", "map_kd", "map_ks", "map_ke", "map_ns", "map_d", "map_bump", "bump", "disp", "decal", "refl",
            "norm", "map_pr", "map_pm", "map_ps", "map_kn", "map_tr", "map_ao")


def gltf_uris(document):
    """The files a glTF document names for its buffers and images (embedded data left out), each as written and as
    the file name it stands for."""
    uris = []
    if not isinstance(document, dict):
        return uris
    for key in ("buffers", "images"):
        items = document.get(key)
        for item in items if isinstance(items, list) else []:
            uri = item.get("uri") if isinstance(item, dict) else None
            if isinstance(uri, str) and uri and not uri.startswith("data:"):
                uris.append((uri, urllib.parse.unquote(uri)))
    return uris


def glb_json(data):
    """The JSON chunk of a binary glTF, or None."""
    if len(data) < 20 or data[:4] != b"glTF":
        return None
    length, kind = struct.unpack_from("<II", data, 12)
    if kind != 0x4E4F534A or 20 + length > len(data):
        return None
    return data[20:20 + length]


def line_names(data, keys):
    """The names after the keys that start lines of an OBJ or MTL text: the rest of an mtllib line, the last word of
    a texture map's (its options come first)."""
    names = []
    for raw in data.splitlines():
        words = raw.decode("utf-8", "replace").strip().split()
        if len(words) < 2 or words[0].lower() not in keys:
            continue
        if words[0].lower() == "mtllib":
            names.append(" ".join(words[1:]))
        else:
            names.append(words[-1])
    return names


def side_names(rel, data):
    """The side files a model's own text (or a material library's) names, relative to it: each name as the text
    writes it, which the model reader asks for, and as the file name it stands for."""
    extension = os.path.splitext(rel)[1].lower()
    if extension in (".gltf", ".glb"):
        text = glb_json(data) if extension == ".glb" else data
        if text is None or len(text) > MODEL_TEXT_LIMIT:
            return []
        try:
            document = json.loads(text.decode("utf-8"))
        except (ValueError, UnicodeDecodeError):
            return []
        return gltf_uris(document)
    if extension == ".obj":
        return [(name, name) for name in line_names(data, ("mtllib",))]
    if extension == ".mtl":
        return [(name, name) for name in line_names(data, MTL_MAPS)]
    return []


def side_file(folder, model, name):
    """The package path of a file a model names, as the model reader looks for it (beside the model, by its path,
    then by its name alone), or None when the folder has none."""
    name = name.replace("\\", "/")
    base = posixpath.dirname(model)
    candidates = [posixpath.normpath(posixpath.join(base, name)),
                  posixpath.normpath(posixpath.join(base, posixpath.basename(name)))]
    for candidate in candidates:
        if not candidate.startswith("../") and candidate != ".." and not os.path.isabs(candidate) \
                and folder.exists(candidate):
            return candidate
    return None


# ---- a packed model's entry ---------------------------------------------------------------
#
# A model kept as a package entry finds the files it names by its AuxPaths alone: one name for each file of its entry,
# in the entry's order, the model's own file first, matched by file name. The entry of a model whose project gives
# no AuxPaths, or one for each file the command packs for it, gets the side files its files name as further files, and
# the names as its next AuxPaths in the packed project.xml (those of the command's files first when the project gives
# none), as a model read from the disk records them. The project folder's own project.xml is never changed.

AUX_PATHS = re.compile(r"AuxPaths(\d+)$")


def given_aux_paths(element):
    """The AuxPaths a project's model element gives, as the player reads them (AuxPaths0, AuxPaths1, ... up to the
    first one missing), or None when it numbers others too."""
    names = []
    while "AuxPaths%d" % len(names) in element.attrib:
        names.append(element.get("AuxPaths%d" % len(names)))
    numbered = [key for key in element.attrib if AUX_PATHS.match(key)]
    return names if len(numbered) == len(names) else None


def entry_aux_paths(model, entry, parts, warnings):
    """The AuxPaths of a model's entry of these files, and whether the project gives them: the project's when they
    name the files one for one, else the files' own paths when it gives none. None, with a warning, when the project's
    do not fit the entry."""
    given = given_aux_paths(model["element"])
    if given == []:
        return parts, False
    if given is not None and len(given) == len(parts):
        return given, True
    if given is None:
        text = "numbers its AuxPaths with a gap (the player reads them up to the first one missing)"
    else:
        text = "names %d files in its AuxPaths and its entry %s holds %d" % (len(given), entry, len(parts))
    warnings.append("warning: the model %s %s: its side files are not added to its entry; write one AuxPaths for "
                    "each file of the entry, or none" % (model["uri"], text))
    return None


def same_file_name(a, b):
    """Whether the player takes the two names for one file: the same file name with extension, in any case."""
    return posixpath.basename(a.replace("\\", "/")).lower() == posixpath.basename(b.replace("\\", "/")).lower()


def packed_model(uri, models):
    """The model resource an entry of this name is read for: the model of that URI, or one a script adds to a sprite,
    read under the sprite's name for it."""
    if uri in models:
        return models[uri]
    return next((model for name, model in models.items() if uri.endswith(":" + name)), None)


def model_side_files(folder, files, take, warnings):
    """The files a model entry's files name in turn, as (name, package path): files is its (AuxPaths name, package
    path, bytes) so far. Each file is added once; one the folder lacks, or one the player would take for another of
    the same file name, is a warning."""
    known = [(name, rel) for name, rel, _ in files]
    pending = [(rel, data) for _, rel, data in files]
    added = []
    while pending:
        rel, data = pending.pop(0)
        for name, lookup in side_names(rel, data):
            side = side_file(folder, rel, lookup)
            if side is None:
                warnings.append("warning: the model %s names the file %s, which is not in the project folder"
                                % (rel, lookup))
                continue
            if any(side == path for _, path in known):
                continue
            clash = next((path for other, path in known if same_file_name(other, name)), None)
            if clash is not None:
                warnings.append("warning: the model %s names the file %s, which a packed model cannot tell from %s "
                                "(it finds its files by their names alone); it is left out" % (rel, side, clash))
                continue
            known.append((name, side))
            side_data = take(side, INFLATE_LIMIT, part_limit)
            if side_data is not None:
                added.append((name, side))
                pending.append((side, side_data))
    return added


def start_tag_offsets(data):
    """The byte position of each element's start tag, in document order."""
    offsets = []
    parser = xml.parsers.expat.ParserCreate()
    parser.StartElementHandler = lambda name, attributes: offsets.append(parser.CurrentByteIndex)
    parser.Parse(data, True)
    return offsets


def start_tag_end(data, at):
    """Where attributes may be added to the start tag at this position: before its "/>" or ">"."""
    quote = None
    for index in range(at + 1, len(data)):
        byte = data[index:index + 1]
        if quote is not None:
            if byte == quote:
                quote = None
        elif byte in (b'"', b"'"):
            quote = byte
        elif byte == b">":
            return index - 1 if data[index - 1:index] == b"/" else index
    raise PackError("project.xml: a start tag does not end")


def attribute_text(value):
    """A value as an XML attribute's text, in any encoding that keeps ASCII."""
    return "".join("&#%d;" % ord(c) if c in "&<>\"'" or not " " <= c <= "~" else c for c in value).encode("ascii")


def with_aux_paths(project, root, additions):
    """project.xml with these AuxPaths added: additions maps an element of root, the tree parsed from it, to its
    first new index and the names."""
    elements = list(root.iter())
    offsets = start_tag_offsets(project)
    if len(offsets) != len(elements):
        raise PackError("project.xml: its elements could not be placed to add a model's AuxPaths")
    places = []
    for element, offset in zip(elements, offsets):
        if id(element) in additions:
            # An element an entity's text makes has no start tag of its own in the file.
            if not project.startswith(b"<" + element.tag.encode("utf-8"), offset):
                raise PackError("project.xml: the start tag of a model's element could not be found to add its "
                                "AuxPaths")
            first, names = additions[id(element)]
            text = b"".join(b' AuxPaths%d="%s"' % (first + i, attribute_text(name)) for i, name in enumerate(names))
            places.append((start_tag_end(project, offset), text))
    out = project
    for position, text in sorted(places, reverse=True):
        out = out[:position] + text + out[position:]
    return out


# ---- descriptions and entries ----------------------------------------------------------


def plugin_names(plugins_xml):
    root = ET.fromstring(plugins_xml)
    names = []
    for element in root.findall("Plugin"):
        name = element.get("Name")
        if name is None:
            child = element.find("Name")
            name = child.text if child is not None else None
        if not name:
            raise PackError("API/plugins.xml: a Plugin without a Name")
        names.append(name)
    return names


def xml_fault(path, data):
    """Where a file the player reads as XML stops being well-formed, or None. Columns count characters from 1."""
    try:
        ET.fromstring(data)
    except ET.ParseError as error:
        line, column = error.position
        reason = str(error).split(": line ")[0]
        return "%s is not well-formed XML: %s at line %d, column %d" % (path, reason, line, column + 1)
    return None


def check_well_formed(path, data):
    fault = xml_fault(path, data)
    if fault:
        raise PackError(fault)


def api_entries(api_folder, present):
    """The plug-in list and one description per plug-in, unless the project brings its own."""
    added = []
    plugins_path = "API/plugins.xml"
    if plugins_path in present:
        plugins = present[plugins_path]
    else:
        source = os.path.join(api_folder, "plugins.xml")
        with open(source, "rb") as handle:
            plugins = handle.read()
        check_well_formed(source, plugins)
        added.append((plugins_path, plugins))
    for name in plugin_names(plugins):
        path = "API/%s.xml" % name
        if path in present:
            continue
        source = os.path.join(api_folder, name, name + ".xml")
        if not os.path.isfile(source):
            raise PackError("no description for plug-in %s: %s is missing" % (name, source))
        with open(source, "rb") as handle:
            data = handle.read()
        check_well_formed(source, data)
        added.append((path, data))
    return added


def parse_split(spec):
    """"URI=a,b" stores files a and b as the parts of one split entry named URI; "a" names it a."""
    if "=" in spec:
        path, files = spec.split("=", 1)
        return path, [f for f in files.split(",") if f]
    return spec, [spec]


def image_list(datas):
    """The stored form of an image list holding the images in this order."""
    return struct.pack("<i", len(datas)) + b"".join(encode_text(data) for data in datas)


# ---- the project's resources ---------------------------------------------------


# The class of a resource held in an object's member, which its element names only by the member.
MEMBER_CLASSES = {"Models": "Root.Model"}


def format_tags(element):
    formats = element.find("Formats")
    return [] if formats is None else [child.tag for child in formats]


def declared_resources(root):
    """Every resource the project declares, outermost first, as dicts with uri, tag, name, formats and element.

    A resource's package entry is named by its URI: FolderPath/Name, and for a resource held inside another
    resource's object (a model of a sprite) the owner's URI, the holding object's name and its own, joined by ":".
    """
    found = []
    resources = root.find("Resources")
    if resources is None:
        return found
    # Each stack item: element, the URI of the resource whose object holds it, the nearest named object in it.
    stack = [(child, None, None) for child in reversed(list(resources))]
    while stack:
        element, owner, holder = stack.pop()
        name = element.get("Name", "")
        tags = format_tags(element)
        is_resource = bool(tags) or owner is None
        if is_resource:
            folder = element.get("FolderPath", "")
            base = folder + "/" + name if folder else name
            if owner is None:
                uri = base
            elif holder is not None:
                uri = "%s:%s:%s" % (owner, holder, base)
            else:
                uri = "%s:%s" % (owner, base)
            found.append({"uri": uri, "tag": element.tag, "name": name, "folder": folder, "formats": tags,
                          "element": element, "nested": owner is not None})
            owner, holder = uri, None
        elif name:
            holder = name
        for child in reversed(list(element)):
            if child.tag not in ("Formats", "LinkedFormats"):
                stack.append((child, owner, holder))
    return found


def declared_files(resource):
    """The project paths a resource's file-list format names."""
    paths = []
    formats = resource["element"].find("Formats")
    for listing in formats.findall("Root.RFFilenames") if formats is not None else []:
        paths += [entry.get("Path") for entry in listing.findall("Files") if entry.get("Path")]
    return paths


def guess_files(resource, files, taken):
    """The project file named like the resource, when exactly one is, else a placeholder. files() lists the
    folder."""
    name = resource["name"].lower()
    matches = []
    for rel in files():
        if rel in taken or rel == "project.xml" or rel.startswith("API/"):
            continue
        folder, base = os.path.split(rel)
        if os.path.splitext(base)[0].lower() == name and folder == resource["folder"]:
            matches.append(rel)
    return matches[0] if len(matches) == 1 else "FILE[,FILE...]"


def sprite_names(resources):
    """Each sprite's name for a model added to it: the sprite resource's URI and its object's name."""
    names = []
    for resource in resources:
        if resource["tag"] == "Game.Sprite" and not resource["nested"]:
            data = resource["element"].find("Object/Game.SpriteData")
            if data is not None:
                names.append("%s:%s" % (resource["uri"], data.get("Name", "")))
    return names


def missing_entries(resources, entry_names, files, taken):
    """One warning per resource kept as a package entry that the package will lack, with the option that adds it."""
    warnings = []
    sprites = sprite_names(resources)
    for resource in resources:
        if "Root.RFPackageEntry" not in resource["formats"]:
            continue
        uri = resource["uri"]
        is_model = resource["tag"] == "Root.Model" or resource["tag"] == "Models"
        # A model a script adds to a sprite is read under the sprite's name for it.
        if uri in entry_names or (is_model and any(n.endswith(":" + uri) for n in entry_names)):
            continue
        option = "--image-list" if resource["tag"] == "Root.ImageList" else "--split"
        kind = resource["tag"] if "." in resource["tag"] else MEMBER_CLASSES.get(resource["tag"], "resource")
        files_text = guess_files(resource, files, taken)
        line = "warning: %s %s has no package entry; add %s %s=%s" % (kind, uri, option, uri, files_text)
        if is_model and not resource["nested"] and sprites:
            line += ", or once a script adds it to a sprite, " + " or ".join(
                "--split %s:%s=%s" % (sprite, uri, files_text) for sprite in sprites)
        warnings.append(line)
    return warnings


# ---- packing -------------------------------------------------------------------


# The branding logo, which the player reads from the package under this name (or the same name as SVG).
PLAYER_FILES = ("Editor/Res/General/logo.png", "Editor/Res/General/logo.svg")
STYLESHEET_URL = re.compile(r"""url\(\s*(?:"([^"]*)"|'([^']*)'|([^)\s]*))\s*\)""", re.IGNORECASE)


def stylesheet_urls(data):
    """The paths a stylesheet's url() values name, each with its PNG or SVG twin, which the player tries next. A
    project file's stylesheet stands in an attribute, its quotes as references."""
    urls = []
    for match in STYLESHEET_URL.finditer(html.unescape(data.decode("utf-8", "replace"))):
        url = next(group for group in match.groups() if group is not None)
        if not url:
            continue
        urls.append(url)
        stem, extension = posixpath.splitext(url)
        if extension.lower() in (".png", ".svg"):
            urls.append(stem + (".svg" if extension.lower() == ".png" else ".png"))
    return urls


def project_path(path):
    """A path a project file names, as a package path, or None when it leads out of the folder."""
    relative = posixpath.normpath(path.replace("\\", "/"))
    if relative == ".." or relative.startswith("../") or posixpath.isabs(relative):
        return None
    return relative


def pack(folder_path, output, api_folder, split_specs, image_list_specs=(), list_unused=False):
    """Packs project.xml, the project's API/ folder and the files the project names: its file lists' files, the
    --split and --image-list files and the side files of the models among them. Nothing else in the folder is read.

    The side files of a model kept as a package entry join its entry, their names its AuxPaths in the packed
    project.xml, when the project gives the model no AuxPaths or one for each file of its --split; the side files of
    other models are packed as files of their own."""
    if not os.path.isdir(folder_path):
        raise PackError("not a project folder: %s" % folder_path)
    folder = ProjectFolder(folder_path)
    if not folder.exists("project.xml"):
        raise PackError("the project folder has no project.xml: %s" % folder_path)
    contents = {}
    refused = []

    def take(rel, bound, refusal):
        """A file's bytes, read once; None when it is refused (the reason joins the refusals)."""
        if rel not in contents:
            try:
                contents[rel] = folder.read(rel, bound, refusal)
            except PackError as error:
                refused.extend(error.args)
                contents[rel] = None
        return contents[rel]

    specs = [(spec, False) for spec in split_specs] + [(spec, True) for spec in image_list_specs]
    split_names = {part for spec, _ in specs for part in parse_split(spec)[1]}
    project = take("project.xml", MAX_COUNT, plain_limit)
    if project is None:
        raise PackError(*refused)

    errors = []
    resources = []
    root = None
    if xml_fault("project.xml", project) is None:
        root = ET.fromstring(project)
        resources = declared_resources(root)
    named = ["project.xml"]
    if folder.exists("API"):
        try:
            folder.locate("API")
            named += folder.walk("API")
        except PackError as error:
            refused.extend(error.args)
    # The logo, and files the project reaches through a stylesheet's url(), are packed when the folder has them: the
    # player goes on without them, or reads them from the disk.
    for path in list(PLAYER_FILES) + stylesheet_urls(project):
        relative = project_path(path)
        if relative is not None and folder.exists(relative) and relative not in named:
            named.append(relative)
    for resource in resources:
        for path in declared_files(resource):
            relative = project_path(path)
            if relative is not None and folder.exists(relative):
                named.append(relative)
            elif not (os.path.isabs(path) and os.path.isfile(path)):
                errors.append("%s %s names the file %s, which is not in the project folder"
                              % (resource["tag"], resource["uri"], path))

    split = []
    in_split = set()
    parts_read = []
    side_warnings = []
    models = {resource["uri"]: resource for resource in resources if resource["tag"] in ("Root.Model", "Models")
              and "Root.RFPackageEntry" in resource["formats"]}
    # Per model element: the files the command gave its entry, their AuxPaths, whether the project gave those, and
    # the side files added.
    completed = {}
    in_entries = set()
    for spec, as_image_list in specs:
        path, parts = parse_split(spec)
        datas = []
        for part in parts:
            if not folder.exists(part):
                errors.append("split file not in the project folder: %s (for the entry %s)" % (part, path))
                continue
            data = take(part, INFLATE_LIMIT, part_limit)
            if data is not None:
                datas.append(data)
            in_split.add(part)
        model = None if as_image_list or not parts or len(datas) != len(parts) else packed_model(path, models)
        names = None if model is None else entry_aux_paths(model, path, parts, side_warnings)
        if names is not None:
            key = id(model["element"])
            if key not in completed:
                added = model_side_files(folder, list(zip(names[0], parts, datas)), take, side_warnings)
                completed[key] = (parts, names[0], names[1], added)
            if completed[key][0] == parts:
                added = completed[key][3]
                datas += [contents[rel] for _, rel in added]
                in_entries.update(rel for _, rel in added)
                split.append((path, datas))
                continue
            side_warnings.append("warning: the model %s is packed twice with other files (%s and %s): its AuxPaths "
                                 "name the first entry's files" % (model["uri"], ",".join(completed[key][0]),
                                                                   ",".join(parts)))
        parts_read += [(part, contents[part]) for part in parts if contents.get(part) is not None]
        split.append((path, [image_list(datas)] if as_image_list else datas))

    # What the packed files name in turn: a stylesheet's url() targets, a model's side files, a material library's
    # textures. Each file is read once, so a loop of names ends.
    plain_names = []
    pending = [rel for rel in named if rel not in in_split]

    def follow(rel, data):
        if rel.lower().endswith((".css", ".xml")):
            for path in stylesheet_urls(data):
                relative = project_path(path)
                if relative is not None and folder.exists(relative):
                    pending.append(relative)
        for _, name in side_names(rel, data):
            side = side_file(folder, rel, name)
            if side is None:
                side_warnings.append("warning: the model %s names the file %s, which is not in the project folder"
                                     % (rel, name))
            else:
                pending.append(side)

    for part, data in parts_read:
        follow(part, data)
    while pending:
        rel = pending.pop(0)
        if rel in in_split or rel in plain_names:
            continue
        plain_names.append(rel)
        data = take(rel, MAX_COUNT, plain_limit)
        if data is not None and rel != "project.xml":
            follow(rel, data)
    if refused:
        raise PackError(*refused)

    xml_errors = [fault for fault in (xml_fault(rel, contents[rel]) for rel in sorted(set(plain_names) | in_split)
                                      if rel.lower().endswith(".xml")) if fault]
    if xml_errors or errors:
        raise PackError(*(xml_errors + errors))
    additions = {}
    for key, (parts, names, given, added) in completed.items():
        # A model's file alone, named by nothing, is found as the entry's first file: it is left as the project has it.
        new = ([] if given else names if added or len(parts) > 1 else []) + [name for name, _ in added]
        if new:
            additions[key] = (len(names) if given else 0, new)
    if additions:
        contents["project.xml"] = with_aux_paths(project, root, additions)
        check_well_formed("project.xml", contents["project.xml"])

    for line in side_warnings:
        sys.stderr.write("qenpack: %s\n" % line)
    for line in missing_entries(resources, {path for path, _ in split}, folder.names, in_split):
        sys.stderr.write("qenpack: %s\n" % line)

    plain = [(rel, contents[rel]) for rel in sorted(plain_names)]
    plain += api_entries(api_folder, dict(plain))

    data = build_package(plain, split)
    if list_unused:
        packed = set(plain_names) | in_split | in_entries
        for rel in folder.names():
            if rel not in packed:
                sys.stderr.write("qenpack: warning: not packed: %s\n" % rel)
    parent = os.path.dirname(os.path.abspath(output))
    os.makedirs(parent, exist_ok=True)
    temporary = output + ".tmp"
    with open(temporary, "wb") as handle:
        handle.write(data)
    os.replace(temporary, output)


# ---- reading ---------------------------------------------------------------


class Reader:
    def __init__(self, data):
        self.data = data
        self.position = 0

    def take(self, count):
        if count < 0 or self.position + count > len(self.data):
            raise PackError("entry table ends early at byte %d" % self.position)
        chunk = self.data[self.position:self.position + count]
        self.position += count
        return chunk

    def int32(self):
        return struct.unpack("<i", self.take(4))[0]

    def count(self, what, limit):
        value = self.int32()
        if value < 0 or value > limit:
            raise PackError("invalid count value for %s: %d" % (what, value))
        return value

    def text(self, what):
        return self.take(self.count(what, MAX_COUNT))

    def int64_array(self, what):
        count = self.count(what, MAX_COUNT // 8)
        return list(struct.unpack("<%dq" % count, self.take(8 * count)))


def read_package(data):
    """Returns the entries of a package as dicts with path, offsets, sizes, data and parts."""
    if len(data) < 4:
        raise PackError("file shorter than 4 bytes")
    table_offset = struct.unpack("<i", data[:4])[0]
    if table_offset < 4 or table_offset >= len(data):
        raise PackError("bad TableOffset %d" % table_offset)
    table = zlib.decompressobj().decompress(data[table_offset:])
    reader = Reader(table)
    entries = []
    for _ in range(reader.count("Entries", MAX_COUNT)):
        entry = {
            "path": reader.text("Path").decode("utf-8", "replace"),
            "offsets": reader.int64_array("Offsets"),
            "sizes": reader.int64_array("Sizes"),
            "data": reader.text("Data"),
        }
        entry["parts"] = [zlib.decompressobj().decompress(data[o:]) for o in entry["offsets"]]
        entries.append(entry)
    return entries


def list_package(path, out):
    with open(path, "rb") as handle:
        entries = read_package(handle.read())
    for entry in entries:
        if entry["offsets"]:
            size = sum(len(part) for part in entry["parts"])
            kind = "split(%d)" % len(entry["offsets"])
        else:
            size = len(entry["data"])
            kind = "plain"
        out.write("%-10s %10d  %s\n" % (kind, size, entry["path"]))


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Build or list an app.qen package.")
    parser.add_argument("folder", nargs="?", help="project folder to pack (must hold project.xml)")
    parser.add_argument("-o", "--output", help="package file to write")
    parser.add_argument("--api", default=os.path.join(here, "..", "API"),
                        help="folder with plugins.xml and <Module>/<Module>.xml (default: the repository's API/)")
    parser.add_argument("--split", action="append", default=[], metavar="FILE|URI=FILE[,FILE...]",
                        help="store files as one split entry, one zlib stream per file")
    parser.add_argument("--image-list", action="append", default=[], metavar="URI=FILE[,FILE...]",
                        help="store image files as the one part of an image list's entry, in the list's form")
    parser.add_argument("--list-unused", action="store_true",
                        help="name each file under the folder that the package leaves out, as a warning")
    parser.add_argument("--list", metavar="PACKAGE", help="print the entries of a package: kind, size, path")
    args = parser.parse_args(argv)
    try:
        if args.list:
            list_package(args.list, sys.stdout)
            return 0
        if not args.folder or not args.output:
            parser.error("give a project folder and -o PACKAGE, or --list PACKAGE")
        pack(args.folder, args.output, args.api, args.split, args.image_list, args.list_unused)
        return 0
    except PackError as error:
        for line in error.args:
            sys.stderr.write("qenpack: %s\n" % line)
        return 1
    except (OSError, zlib.error) as error:
        sys.stderr.write("qenpack: %s\n" % error)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
