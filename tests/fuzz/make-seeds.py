#!/usr/bin/env python3
"""Writes the seed inputs of every fuzz target into corpus/<target>/seed-*, from the project's own fixtures and
examples. Crash inputs found later are added beside them by hand (named after the fault), never by this script."""
import io
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
import zlib

here = os.path.dirname(os.path.abspath(__file__))
source = os.path.abspath(os.path.join(here, "..", ".."))
sys.path.insert(0, os.path.join(source, "tools"))
import qenpack  # noqa: E402


def put(target, name, data):
    folder = os.path.join(here, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, "seed-" + name), "wb") as out:
        out.write(data)


def i32(value):
    return struct.pack("<i", value)


def text(value):
    value = value.encode("utf-8") if isinstance(value, str) else value
    return i32(len(value)) + value


def read(path):
    with open(os.path.join(source, path), "rb") as handle:
        return handle.read()


project = read("examples/hello/project.xml")

# package: plain and split entries, an empty part, and a table that names a part outside the file.
put("package", "plain", qenpack.build_package([("project.xml", project), ("Texts/greeting.txt", b"Hello")], []))
put("package", "split", qenpack.build_package([("a", b"x")], [("Data/parts", [b"first part", b"", b"third"])]))
broken = bytearray(qenpack.build_package([], [("s", [b"abc"])]))
put("package", "short", bytes(broken[:-3]))
put("package", "outside", b"\x04\0\0\0" + zlib.compress(i32(1) + text("p") + i32(1) + struct.pack("<q", 1 << 40)
                                                      + i32(1) + struct.pack("<q", 5) + text("")))

# stream: each step is a byte choosing the read (see StreamFuzz.cpp), then the bytes that read takes.
put("stream", "object", b"\0" + b"\x00" + text("Root.RFFilenames") + i32(1) + text("Data/a.png") + text("image/png"))
put("stream", "swizzled", b"\x01" + b"\x01" + i32(0) + b"\x01" + i32(0) + b"\x04" + i32(2) + i32(0) + i32(1))
put("stream", "arrays", b"\0" + b"\x05" + i32(2) + text("a") + text("bc") + b"\x09" + i32(3) + i32(1) + i32(2)
    + i32(3) + b"\x0c" + i32(1) + struct.pack("<d", 1.5) + b"\x06" + i32(2) + b"\x01\x00")
put("stream", "variant", b"\0" + b"\x02" + text("int") + i32(7) + b"\x02" + text("String") + text("x"))
put("stream", "counts", b"\0" + b"\x09" + i32(-1) + b"\x0f" + i32(0x7FFFFFFF) + b"\x05" + i32(0x4000001))
put("stream", "compressed", b"\0" + b"\x10" + i32(-1) + zlib.compress(b"inflated " * 20))
put("stream", "inner", b"\0" + b"\x0e" + text(text("nested")) + b"\x13" + i32(0) + b"\x0d" + text("again"))

# xml: the first byte is 2 * type index + polymorphic (see XmlFuzz.cpp); 38 is "project.xml".
put("xml", "project", bytes([38]) + project)
put("xml", "filenames", bytes([8]) + b'<Root><Files Path="Data/a.png" ContentType="image/png"/></Root>')
put("xml", "polymorphic", bytes([7]) + b'<Root><Object Type="Root.RFFilenames"><Files Path="x"/></Object></Root>')
put("xml", "script", bytes([16]) + b'<Root Language="Lua" Code="return 1"/>')
put("xml", "broken", bytes([38]) + b"<Root><Resources><Root.Resource Name=\"A\"><Formats>")

# binary: the first byte chooses the class (see kSerializedClasses), then its members in the binary layout.
put("binary", "filenames", bytes([4]) + i32(1) + text("Data/a.png") + text("image/png") + i32(0) * 4)
put("binary", "project", bytes([0]) + text("Hello") + i32(1) + text("Root.Resource") + text("Greeting") + i32(0) * 8)
put("binary", "resource", bytes([1]) + text("Root.Instance") + i32(0) * 12)
put("binary", "script", bytes([8]) + text("return 1") + i32(3) + i32(0) * 6)
put("binary", "zeros", bytes([10]) + bytes(64))

# json
for name, value in [("object", '{"a": 1, "b": [1, 2.5, "x"], "c": {"d": null, "e": true}}'),
                    ("nested", "[" * 40 + "]" * 40), ("escapes", '{"t": "\\u00e9\\n\\ud83d\\ude00"}'),
                    ("numbers", '{"big": 1e400, "neg": -0, "int": 9223372036854775808}')]:
    put("json", name, value)

# regex: the first byte chooses match, search or replace; then pattern, a zero byte, text.
for name, op, pattern, subject in [("groups", 0, r"(\w+)@(\w+)\.com", "me@example.com"),
                                   ("search", 1, r"^a.*$", "b\na line\nc"),
                                   ("replace", 2, r"(a|b)+", "aabbc ab"),
                                   ("repeat", 0, r"x{2,5}y", "xxxy"),
                                   ("classes", 1, r"[[:alpha:]]\d\s\B", "a1 b")]:
    put("regex", name, bytes([op]) + pattern.encode() + b"\0" + subject.encode())

# css
for name, value in [("rules", "GUI.Button { Width: 10; Color: #ff0000 } #OK, GUI.Label:hover { Height: 2px }"),
                    ("variables", ':variables { Accent: rgb(255, 0, 0); Note: "hi"; Mode: wide } '
                                  "GUI.Label { Color: var(Accent) }"),
                    ("at-rules", "@media print { GUI.Label { Width: 1 } } @import url(x.css); "
                                 "@font-face { src: url(a.ttf) } GUI.Button { }"),
                    ("selectors", "GUI.Window > .Button, GUI.Button::before, [x] { } /* c */ \\41 bc { x: 1.5e3% }"),
                    ("editor", 'Editor.ScripterStyles { Background: #202020 } '
                               'GUI.Label { Color: var("Editor.ScripterStyles.Background") }')]:
    put("css", name, value)

# expression: the first byte chooses native (bit 0) or Lua text, and a value (bit 1) or a statement.
for name, flags, value in [("arithmetic", 2, "a + b * c - (i % 3) / f"), ("calls", 0, "f(x, y)(z)"),
                           ("members", 2, "v.X + color.R * list[i].size()"), ("ternary", 3, "b ? i : i + 1"),
                           ("literals", 2, "0x1F + 1.5 + 'a' + \"t\\n\" + true"),
                           ("assign", 1, "i += -1, s = \"x\""), ("scope", 2, "Root::Math::Max(i, 2)"),
                           ("braces", 3, "Root.Vector3{1, 2, 3}")]:
    put("expression", name, bytes([flags]) + value.encode())

# rewriter: Lua text, one row per line.
put("rewriter", "flow", "local a = 1\nif a > 0 then\n  a = 2\nelseif a < 0 then\n  a = 3\nelse\n  a = 4\nend\n"
                        "while a < 10 do\n  a = a + 1\n  if a == 5 then break end\nend\n"
                        "repeat\n  a = a - 1\nuntil a == 0\nreturn a\n")
put("rewriter", "goto", "::top::\nlocal x = 0\nfor i = 1, 3 do\n  x = x + i\nend\ngoto top\n")
put("rewriter", "functions", "local function f(x)\n  return x\nend\nprint(f(1))\ndo\n  local y\nend\n")
put("rewriter", "unbalanced", "if x then\nwhile y do\nend\nelse\nuntil z\nend\nend\n")

# image: the toolkit test images, small ones only.
images = os.path.join(source, "tests", "Toolkit", "data", "images")
for name in sorted(os.listdir(images)):
    if name.endswith((".png", ".bmp", ".xpm")) and os.path.getsize(os.path.join(images, name)) <= 2048:
        put("image", name, read(os.path.join("tests", "Toolkit", "data", "images", name)))

# theme
put("theme", "sections", "width=3\n  [Button]  \r\na = b\nkey=1\n# comment=ignored\n; semicolon=kept\n[Button\n"
                         "[]\nempty=\n=nokey\neq=x=y\n[Other]\nk=v\n")
put("theme", "values", "[Look]\ncolor=255,0,0\nsize=10, 20\nrect=1,2,3,4\nbad=1,,x\nhex=#ff00ff\n")

# settings: "section=key", a new line, then the file.
put("settings", "plain", "Main=Name\n[Main]\nName = \"quoted\" \nCount=42\n[other]\nx=1\n")
put("settings", "utf16", b"Main=Name\n" + b"\xff\xfe" + "[Main]\r\nName=w\u00e9rt\r\n".encode("utf-16-le"))
put("settings", "nocase", "MAIN=name\n[main]\nNAME=1\n")

# network_frames: the first byte (bit 0) chooses datagrams; then reads of a length byte and that many bytes.
def frame(message, payload):
    return i32(9 + len(payload)) + bytes([message]) + i32(len(payload)) + payload


def reads(data, size):
    out = b""
    for at in range(0, len(data), size):
        piece = data[at:at + size]
        out += bytes([len(piece)]) + piece
    return out


two = frame(1, text("hello")) + frame(2, b"")
put("network_frames", "whole", b"\0" + reads(two, 255))
put("network_frames", "pieces", b"\0" + reads(two, 3))
put("network_frames", "datagram", b"\1" + reads(frame(7, b"abc"), 255))
put("network_frames", "bad-length", b"\0" + reads(i32(5) + b"\1" + i32(100), 255))

# text: the first byte chooses the codec (see TextFuzz.cpp).
put("text", "base64", b"\0" + b"SGVsbG8sIHdvcmxkIQ==")
put("text", "base64-bad", b"\0" + b"SGV=sbG8\n*")
put("text", "hex", b"\1" + b"00ff7A0x1g")
put("text", "utf8", b"\2" + "w\u00e9rt \u20ac \U0001F600".encode("utf-8") + b"\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xe2\x82")
put("text", "utf16", b"\3" + "a\u00e9\U0001F600".encode("utf-16-le") + b"\x00\xd8\x41\x00")
put("text", "numbers", b"\4" + b"-1.5e308")
put("text", "int", b"\4" + b"2147483648")
put("text", "time", b"\5" + struct.pack(">q", 1700000000) + b"%Y-%m-%d %H:%M:%S %% %E %")

# totp: eight bytes of time, then key, code, issuer and account split at zero bytes.
put("totp", "valid", struct.pack(">Q", 59) + b"GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ\0" + b"287082\0Qen Corp\0me@example.org")
put("totp", "padded", struct.pack(">Q", 1111111109) + b"MZXW6===\0 08 1804\0a&b=c\0x?y#z")
put("totp", "bad", struct.pack(">Q", 1 << 63) + b"mzxw6ytb\0-99999999999\0\0")

# options: the first byte is the mode (bit 0 a resource file, bits 1-3 styles, bits 4-7 the argument limit).
put("options", "arguments", b"\0" + b"-l\0--size\0" + b"10\0-qs\0" + b"5\0file.qen\0--mode=run\0--unknown\0-")
put("options", "limited", b"\x20" + b"a\0b\0c\0-x\0")
put("options", "plain-style", b"\x0e" + b"+l\0//size\0" + b"3\0+q")
put("options", "resource", b"\1" + b"size : 12\nfast\n# comment\nmode: x\npath:\n:value\nverbose\n\n  log  \n")

# audio: a short tone as 16-bit and 8-bit WAV, and (when sox is installed) as Ogg Vorbis and FLAC.
def tone(width, rate=8000, count=400):
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(width)
        out.setframerate(rate)
        for i in range(count):
            level = math.sin(i * 2 * math.pi * 440 / rate)
            out.writeframes(struct.pack("<h", int(level * 30000)) if width == 2 else bytes([int(128 + level * 100)]))
    return buffer.getvalue()


put("audio", "tone16.wav", tone(2))
put("audio", "tone8.wav", tone(1))
put("audio", "huge-count.wav", tone(2)[:40] + struct.pack("<I", 0x7FFFFFF0) + tone(2)[44:])
if shutil.which("sox"):
    with tempfile.TemporaryDirectory() as scratch:
        wav = os.path.join(scratch, "tone.wav")
        with open(wav, "wb") as handle:
            handle.write(tone(2))
        for kind in ("ogg", "flac"):
            encoded = os.path.join(scratch, "tone." + kind)
            subprocess.run(["sox", wav, encoded], check=True)
            with open(encoded, "rb") as handle:
                put("audio", "tone." + kind, handle.read())

# gui_image: pictures the toolkit's reader refuses (through FreeImage), SVG, and headers that claim huge sizes;
# gui_imagelist: stored image lists.
try:
    from PIL import Image
except ImportError:
    Image = None
if Image:
    picture = Image.new("RGB", (6, 4))
    picture.putdata([(37 * x, 91 * y, 53) for y in range(4) for x in range(6)])
    for kind, name in (("JPEG", "small.jpg"), ("GIF", "small.gif"), ("TIFF", "small.tif"), ("PPM", "small.ppm"),
                       ("TGA", "small.tga")):
        buffer = io.BytesIO()
        picture.save(buffer, kind)
        put("gui_image", name, buffer.getvalue())
    jpeg = io.BytesIO()
    picture.save(jpeg, "JPEG")
    jpeg = jpeg.getvalue()
    at = jpeg.index(b"\xff\xc0")
    put("gui_image", "huge.jpg", jpeg[:at + 5] + struct.pack(">HH", 60000, 60000) + jpeg[at + 9:])
put("gui_image", "huge.gif", b"GIF89a" + struct.pack("<HHBBB", 65535, 65535, 0, 0, 0) + b"\x2c"
    + struct.pack("<HHHHB", 0, 0, 65535, 65535, 0) + b"\x02\x02\x44\x01\x00\x3b")
put("gui_image", "picture.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='12' height='8' viewBox='0 0 6 4'>"
    "<rect x='1' y='1' width='3' height='2' fill='red'/><circle cx='4' cy='2' r='1.5' stroke='blue'/></svg>")
put("gui_image", "huge.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='100000' height='100000'>"
    "<rect width='10' height='10'/></svg>")
put("gui_imagelist", "two", i32(2) + text(b"ABC") + text(b"\x89PNG\r\n\x1a\n"))
put("gui_imagelist", "empty-entry", i32(3) + text(b"A") + text(b"") + text(b"BC"))
put("gui_imagelist", "short", i32(5) + text(b"A") + i32(1000))
put("gui_imagelist", "bad-count", i32(-7))

# gui_lists: a byte choosing the control (0 list box, 1 graphic list box, 2 dataless list box, 3 notebook), then its
# XML element; graphic items whose parents form a cycle.
put("gui_lists", "listbox", '0<GUI.Listbox Style="Dropdown" Items0="a" Items1="b" IDs0="7" IDs1="9">'
    '<ArrowColor Red="1" Green="2" Blue="3" Alpha="4"/></GUI.Listbox>')
put("gui_lists", "graphic-cycle", '1<GUI.GraphicListbox Sorted="0"><Items Key="a" ParentKey="b" Selected="1"/>'
    '<Items Key="b" ParentKey="a"/><Items Key="c" ParentKey="zz"><Size X="10" Y="20"/></Items>'
    '<ScrollPosition X="4" Y="5"/></GUI.GraphicListbox>')
put("gui_lists", "dataless", '2<GUI.DatalessListbox ItemCount="20" ItemHeight="18" BlendSelection="1"/>')
put("gui_lists", "notebook", '3<GUI.Notebook TabDirection="Down" SelectedTabIndex="2"><Tabs Text="One" CloseButton="1"/>'
    '<Tabs Text="Two"/></GUI.Notebook>')

# resource_transfer: calls of a byte choosing the function (0 request, 1 sizes, 2 chunk), a length byte and the
# argument bytes; the received resource has managed id 1 and files of 16 and 40 bytes, the created one id 0.
def call(function, arguments):
    return bytes([function, len(arguments)]) + arguments


def chunk(mid, version, index, offset, payload):
    return i32(mid) + i32(version) + i32(index) + struct.pack("<q", offset) + i32(len(payload)) + payload


put("resource_transfer", "whole", call(1, i32(1) + i32(2) + struct.pack("<qq", 16, 40))
    + call(2, chunk(1, 3, 0, 0, b"a" * 16)) + call(2, chunk(1, 3, 1, 0, b"b" * 40)))
put("resource_transfer", "request", call(0, i32(0)) + call(0, i32(-1)) + call(0, i32(1)))
put("resource_transfer", "too-much", call(2, chunk(1, 1, 0, 0, b"c" * 20)) + call(2, chunk(1, 1, 0, 8, b"d" * 4)))
put("resource_transfer", "sizes-bad", call(1, i32(1) + i32(2) + struct.pack("<qq", -5, 1 << 40))
    + call(1, i32(1) + i32(100000)))

# clipboard_bmp: pasted bitmap files, whole and with headers that claim more than the bytes.
def bmp(width, height, bits=32, pixels=None, header=40):
    row = (width * bits // 8 + 3) // 4 * 4
    body = pixels if pixels is not None else b"\x10\x20\x30\xff" * (row * height // 4)
    dib = struct.pack("<IiiHHIIiiII", header, width, height, 1, bits, 0, len(body), 0, 0, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(dib) + len(body), 0, 0, 14 + len(dib)) + dib + body
put("clipboard_bmp", "two-by-two", bmp(2, 2))
put("clipboard_bmp", "rgb-padded", bmp(3, 2, 24, b"\x01\x02\x03" * 3 + b"\0\0\0" + b"\x04\x05\x06" * 3 + b"\0\0\0"))
put("clipboard_bmp", "rows-missing", bmp(2, 2)[:60])
put("clipboard_bmp", "huge", bmp(2, 2)[:18] + struct.pack("<ii", 0x0FFFFFFF, 0x0FFFFFFF) + bmp(2, 2)[26:])
put("clipboard_bmp", "inverted", bmp(2, -2, 32, b"\0" * 16))
