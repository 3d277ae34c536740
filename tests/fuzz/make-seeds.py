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

# lua_source: Lua text for the reader of its tokens and statements.
put("lua_source", "flow", "local a = 1\nif a > 0 then\n  a = 2\nelseif a < 0 then\n  a = 3\nelse\n  a = 4\nend\n"
                        "while a < 10 do\n  a = a + 1\n  if a == 5 then break end\nend\n"
                        "repeat\n  a = a - 1\nuntil a == 0\nreturn a\n")
put("lua_source", "goto", "::top::\nlocal x = 0\nfor i = 1, 3 do\n  x = x + i\nend\ngoto top\n")
put("lua_source", "functions", "local function f(x)\n  return x\nend\nprint(f(1))\ndo\n  local y\nend\n")
put("lua_source", "unbalanced", "if x then\nwhile y do\nend\nelse\nuntil z\nend\nend\n")

# lua_tables: each step is a byte choosing the operation (see LuaTablesFuzz.cpp), then the bytes it takes. A value
# nested 10, 1,000 and 5,000 deep (the target's most); a table holding itself; keys of every kind; a table shared on 2^40 paths; engine
# values beside plain ones.
for depth in (10, 1000, 5000):
    put("lua_tables", "depth-%d" % depth, b"\x01\x05\x07" + struct.pack("<I", depth)[:3] + b"\x00")
put("lua_tables", "cycle", b"\x00\x06\x00\xff\x01\x02\x06\x00\x01\x00\x06\x00\x00")
put("lua_tables", "keys", b"\x00\x01\x07\x03ab" + b"\x05\x00\x00\x01" + b"\x05\x00\x01\xfe\x02"
    + b"\x05\x00\x02\x09\x01" + b"\x05\x00\x03\x04\x02" + b"\x05\x00\x04\x01\x00")
put("lua_tables", "shared", b"\x01\x05" + b"".join(b"\x08" + bytes([k]) for k in range(40)))
put("lua_tables", "engine", b"\x09\x00\x09\x01\x09\x02\x09\x03\x09\x04\x00" + b"\x06\x05\x00\x06\x05\x01"
    + b"\x00\x06\x06\x01\x06\x06\x02\x01\x03\x06\x07\x07")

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

# game_xml: the first byte is 2 * choice + polymorphic; the choices are the classes of kGameClasses (GameFuzzTree.h),
# then 28 "project.xml" and 29 a packed resource file (the second byte: 0 sprite, 1 scene, 2 keybinds).
game_classes = ["Sprite", "SpriteData", "SpriteTile", "SpritePose", "SpriteSequence", "SpriteSequenceTrack",
                "SpriteSequenceKey", "SpriteAnimation", "SpriteAnimationFrame", "SpriteAsset", "ShapeBox",
                "ShapeCapsule", "Object", "Actor", "Tilepatch", "Hologram", "Label", "Light", "Camera", "Speaker",
                "Scene", "View", "SceneResource", "Keybinds", "KeybindsData", "Keybind", "Config",
                "ResourceHologramParametersMetadata"]


def game(name, polymorphic=False):
    return bytes([2 * game_classes.index(name) + (1 if polymorphic else 0)])


hero = read("tests/API/Game/fixtures/HeroSprite.xml")
keybinds = read("tests/API/Game/fixtures/Keybinds.xml")
hologram = ('<Parameters Type="PatchTiled" Detail="4" PatchEdgeTexture="0.25" PatchEdgeScale="10" Drawing="Tinted"'
            ' InternalVersion="1001001"><Scale X="100" Y="60" Z="1"/><Section X="0.1" Y="0" Width="0.5" Height="1"/>'
            '</Parameters>')
scene = ('<Game.Scene Name="Level" AlwaysProcess="true"><AmbientLightColor Red="1" Green="1" Blue="1" Alpha="1"/>'
         '<Children><Game.Actor Name="Knight"><Layers Sprite="Hero" Tile="0"/><Layers Sprite="Hero" Tile="1">'
         '<TintColor Red="1" Green="1" Blue="0" Alpha="1"/></Layers><Poses Name="walk" Speed="1" Limit="2"/>'
         '<Position X="4" Y="2"/></Game.Actor>'
         '<Game.Tilepatch Name="Floor" TileCountX="2" TileCountY="1" TileCountZ="1" Tiles="AwM="'
         ' Sprite="Hero"><TileAxisX X="16"/><TileAxisY Y="16"/><TileAxisZ Z="16"/></Game.Tilepatch>'
         '<Game.Hologram Name="Sign"><Scale X="16" Y="16" Z="16"/>' + hologram + '</Game.Hologram>'
         '<Game.Light Name="Sun" Style="Spot" SpotOuterAngle="0.5"/>'
         '<Game.Camera Name="Eye" Projection="Orthogonal" FieldOfView="1"/><Game.Label Name="Title" Text="Hi"/>'
         '<Game.Object Name="Group"><Children><Game.Speaker Name="Horn"/><Game.Unknown Name="Lost"/></Children>'
         '</Game.Object></Children></Game.Scene>')
game_config = ('<Game.Config><Canvases ControlName="Game"><Scenes0 URI="Level"/></Canvases><SpritePoses0 Value="walk"/>'
               '<RenderGroups Name="actors"/><LoadingFont Family="Verdana" Size="14"/></Game.Config>')
put("game_xml", "hero-sprite", game("SpriteData") + hero)
put("game_xml", "legacy-sprite", game("SpriteData") + read("tests/API/Game/fixtures/LegacySprite.xml"))
put("game_xml", "keybinds", game("Keybinds") + keybinds)
put("game_xml", "scene", game("Scene") + scene.encode())
put("game_xml", "hologram-metadata", game("ResourceHologramParametersMetadata")
    + ('<Game.ResourceHologramParametersMetadata>' + hologram + '</Game.ResourceHologramParametersMetadata>').encode())
put("game_xml", "project", bytes([56]) + ('<Root Name="Game"><Resources>'
    '<Game.Sprite Name="Hero" Type="Game.SpriteData"><Formats><Root.RFInternal/></Formats><Object>').encode() + hero
    + ('</Object></Game.Sprite><Game.SceneResource Name="Level" Type="Game.Scene"><Formats><Root.RFInternal/>'
       '</Formats><Object>' + scene + '</Object></Game.SceneResource></Resources>'
       '<Plugins Plugin="Game"><Config>' + game_config + '</Config></Plugins></Root>').encode())
put("game_xml", "packed-scene", bytes([58, 1]) + ('<Root><Object>' + scene + '</Object></Root>').encode())
put("game_xml", "packed-keybinds", bytes([58, 2]) + b'<Root><Object>'
    + keybinds[keybinds.index(b"<Game.KeybindsData"):keybinds.index(b"</Object>")] + b'</Object></Root>')

# game_binary: the first byte chooses the class as above (no polymorphic bit), then its members in the binary layout.
# Zeros read as each class's empty object; the key bindings' count limit (466,033) and one past it.
for name in ("SpriteData", "Actor", "Tilepatch", "Hologram", "Scene", "Keybind", "Config"):
    put("game_binary", "zeros-" + name, bytes([game_classes.index(name)]) + bytes(96))
keybinds_data = bytes([game_classes.index("KeybindsData")])
put("game_binary", "keybinds-at-limit", keybinds_data + b"\x01\x00" + i32(466033) + bytes(32))
put("game_binary", "keybinds-past-limit", keybinds_data + b"\x01\x01" + i32(466034) + bytes(32))

# game_stream: the first byte chooses pointer swizzling, then steps of a byte choosing the read (see
# GameStreamFuzz.cpp) followed by what that read takes.
put("game_stream", "records", b"\0" + b"\x00" + i32(4) + b"\x00" + i32(9) + struct.pack("<ff", 0.25, 10)
    + text("") + bytes(64) + b"\x02" + text("Hero") + i32(1) + bytes(20))
put("game_stream", "arrays", b"\0" + b"\x06" + i32(2) + text("walk") + struct.pack("<fff", 1, 0, 0) + i32(2)
    + bytes(12) + text("jump") + bytes(24) + b"\x08" + i32(1) + i32(3) + bytes(16) + b"\x0d" + i32(-1)
    + b"\x0e" + i32(0x7FFFFFFF))
put("game_stream", "objects", b"\0" + b"\x14" + bytes(80) + b"\x0f" + i32(1) + text("Game.Keybind") + bytes(24)
    + b"\x15" + text("Game.Scene") + bytes(40))

# gl_formats: the first byte is 2 * class + XML (classes: 0 OpenGL.RFModel, 1 OpenGL.RFFont, 2 OpenGL.RFFreeTypeFont,
# 3 Root.Model, 4 Root.Font, 5 OpenGL.Shader, 6 OpenGL.ShaderData, 7 its parameters, 8 OpenGL.Config), then the
# stored form. An empty model in binary: five empty arrays, then a present root
# node (no meshes, children or animations, three identity matrices, no bone).
identity = struct.pack("<16f", *[1.0 if i % 5 == 0 else 0.0 for i in range(16)])
node = i32(0) * 3 + (i32(1) + identity) * 3 + i32(-1)
put("gl_formats", "empty-model", b"\x00" + i32(0) * 5 + i32(1) + node + bytes(16))
vertex = struct.pack("<3f", 1, 2, 3) + i32(1) + struct.pack("<4f", 1, 1, 1, 1) + i32(1) + struct.pack("<4f", 0, 0, 0, 1) \
    + struct.pack("<11f", *([0.0] * 11))
mesh = i32(0) + i32(2) + vertex * 2 + i32(8) + bytes(32) + i32(8) + bytes(32) + i32(1) + i32(5) + i32(3) \
    + struct.pack("<3h", 0, 1, 7) + i32(1) + struct.pack("<hh", 0, 7)
bones = i32(2) + identity * 2
put("gl_formats", "model-bad-indices", b"\x00" + i32(1) + mesh + i32(0) + i32(0) + bones + bones + i32(1)
    + i32(3) + i32(0) + i32(5) + i32(-1) + i32(1) + i32(0) * 3 + (i32(1) + identity) * 3 + i32(1) + i32(0)
    + (i32(1) + identity) * 3 + i32(7) + bytes(16))
put("gl_formats", "model-xml", b"\x01" + b'<OpenGL.RFModel><Meshes MaterialIndex="3"><Vertices X="1" Y="2"/>'
    b'<Vertices Z="4"/></Meshes><Materials Power="2"><Diffuse Red="0.5"/></Materials><Animations Duration="2"/>'
    b'<RootNode MeshIndices0="0" MeshIndices1="9" Bone="4"><Nodes Bone="0"><Animations><KeysPosition Time="1">'
    b'<Value X="1"/></KeysPosition></Animations></Nodes></RootNode></OpenGL.RFModel>')
put("gl_formats", "glyphs-xml", b"\x05" + b'<OpenGL.RFFreeTypeFont><Glyphs Character="65" Advance="7"><PaintArea X="1"'
    b' Y="3" Width="6" Height="9"/></Glyphs><Glyphs Character="233"/></OpenGL.RFFreeTypeFont>')
put("gl_formats", "glyphs-past-limit", b"\x04" + i32(2796203) + bytes(24))
put("gl_formats", "shader-xml", b"\x0b" + b'<OpenGL.Shader Name="Glow" Type="OpenGL.ShaderData"><Formats><Root.RFInternal/>'
    b'</Formats><Object><OpenGL.ShaderData Name="Glow"><Event_ProgramVertex Code="void main() { }"/>'
    b'</OpenGL.ShaderData></Object></OpenGL.Shader>')
put("gl_formats", "font-resource-xml", b"\x09" + b'<Root.Font Name="Packed" Characters="abc"><Parameters Size="20"'
    b' Bold="true"/><Formats><OpenGL.RFFreeTypeFont><Glyphs Character="97"/></OpenGL.RFFreeTypeFont></Formats>'
    b'</Root.Font>')

# model_import: the first byte chooses the main file's extension (see ModelImportFuzz.cpp), then the main file and
# the auxiliary files (material library, binary buffer, texture) separated by the file break.
file_break = b"\n--qen-file--\n"
obj = (b"mtllib model.mtl\nv 0 0 0\nv 1 0 0\nv 0 2 0\nv 0 0 3\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nusemtl skin\n"
       b"f 1/1/1 2/2/1 3/3/1\nf 1 3 4 2\nl 1 4\n")
mtl = b"newmtl skin\nKa 0.1 0.1 0.1\nKd 1 0.5 0\nKs 0.2 0.2 0.2\nNs 8\nd 0.5\nmap_Kd texture.png\nmap_bump missing.png\n"
png = read("tests/Toolkit/data/images/" + sorted(n for n in os.listdir(images) if n.endswith(".png")
                                                  and os.path.getsize(os.path.join(images, n)) <= 512)[0])
put("model_import", "obj-material", b"\x00" + obj + file_break + mtl + file_break + file_break + png)
buffer = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0) + struct.pack("<3H", 0, 1, 2) + b"\0\0"
gltf = ('{"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0, "children": [1]},'
        ' {"name": "bone", "translation": [0, 1, 0]}], "meshes": [{"primitives": [{"attributes": {"POSITION": 0},'
        ' "indices": 1, "material": 0}]}], "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}}],'
        ' "buffers": [{"byteLength": %d, "uri": "model.bin"}], "bufferViews": [{"buffer": 0, "byteLength": 36},'
        ' {"buffer": 0, "byteOffset": 36, "byteLength": 6}], "accessors": [{"bufferView": 0, "componentType": 5126,'
        ' "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]}, {"bufferView": 1, "componentType": 5123,'
        ' "count": 3, "type": "SCALAR"}], "animations": [{"channels": [{"sampler": 0, "target": {"node": 1,'
        ' "path": "translation"}}], "samplers": [{"input": 2, "output": 3}]}]}' % len(buffer))
put("model_import", "gltf-buffer", b"\x01" + gltf.encode() + file_break + file_break + buffer)
put("model_import", "stl-ascii", b"\x05" + b"solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
    b"vertex 0 1 0\nendloop\nendfacet\nendsolid t\n")
put("model_import", "ply-ascii", b"\x06" + b"ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
    b"property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n"
    b"3 0 1 2\n")
put("model_import", "off", b"\x07" + b"OFF\n4 2 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 1 2\n4 0 1 2 3\n")
dae = (b'<?xml version="1.0"?><COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">'
       b'<library_geometries><geometry id="g"><mesh><source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0'
       b'</float_array><technique_common><accessor source="#pa" count="3" stride="3"><param name="X" type="float"/>'
       b'<param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>'
       b'<vertices id="v"><input semantic="POSITION" source="#p"/></vertices><triangles count="1"><input '
       b'semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles></mesh></geometry></library_geometries>'
       b'<library_visual_scenes><visual_scene id="s"><node id="n"><instance_geometry url="#g"/><node id="child"/>'
       b'</node></visual_scene></library_visual_scenes><scene><instance_visual_scene url="#s"/></scene></COLLADA>')
put("model_import", "collada", b"\x03" + dae)


# font_import: a size byte, a style byte (see FontImportFuzz.cpp), a count byte and that many characters, then the
# font file: a small BDF bitmap font and a TrueType font of two outline glyphs, both written here.
def bdf():
    lines = ["STARTFONT 2.1", "FONT -qen-test-medium-r-normal--8-80-75-75-c-80-iso10646-1", "SIZE 8 75 75",
             "FONTBOUNDINGBOX 8 8 0 -1", "STARTPROPERTIES 2", "FONT_ASCENT 7", "FONT_DESCENT 1", "ENDPROPERTIES",
             "CHARS 2"]
    for name, code, rows in (("A", 65, ["18", "24", "42", "7E", "42", "42", "42", "00"]),
                             ("eacute", 233, ["08", "10", "3C", "42", "7E", "40", "3C", "00"])):
        lines += ["STARTCHAR " + name, "ENCODING %d" % code, "SWIDTH 500 0", "DWIDTH 8 0", "BBX 8 8 0 -1", "BITMAP"]
        lines += rows + ["ENDCHAR"]
    return ("\n".join(lines + ["ENDFONT"]) + "\n").encode()


def truetype():
    def checksum(data):
        data += b"\0" * (-len(data) % 4)
        return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF

    # Glyph 0 is the missing glyph, 1 a square for "A", 2 a triangle for U+00E9.
    def outline(points):
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        body = struct.pack(">hhhhh", 1, min(xs), min(ys), max(xs), max(ys)) + struct.pack(">H", len(points) - 1)
        body += struct.pack(">H", 0) + bytes([1] * len(points))
        previous = 0
        for x in xs:
            body += struct.pack(">h", x - previous)
            previous = x
        previous = 0
        for y in ys:
            body += struct.pack(">h", y - previous)
            previous = y
        return body + b"\0" * (-len(body) % 2)

    glyphs = [b"", outline([(100, 0), (100, 700), (800, 700), (800, 0)]), outline([(100, 0), (450, 700), (800, 0)])]
    glyf, offsets = b"", [0]
    for glyph in glyphs:
        glyf += glyph
        offsets.append(len(glyf))
    tables = {
        b"head": struct.pack(">IIIIHHqqhhhhHHhhh", 0x10000, 0x10000, 0, 0x5F0F3CF5, 0, 1000, 0, 0, 0, 0, 900, 700, 0,
                             8, 2, 1, 0),
        b"hhea": struct.pack(">IhhhHhhhhhhhhhhhH", 0x10000, 800, -200, 0, 900, 0, 0, 800, 1, 0, 0, 0, 0, 0, 0, 0, 3),
        b"maxp": struct.pack(">IHHHHHHHHHHHHHH", 0x10000, 3, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0),
        b"hmtx": struct.pack(">HhHhHh", 500, 0, 900, 100, 900, 100),
        b"loca": struct.pack(">4I", *offsets),
        b"glyf": glyf,
        b"cmap": struct.pack(">HHHHI", 0, 1, 3, 1, 12) + struct.pack(">HHHHHHH", 4, 40, 0, 6, 4, 1, 2)
        + struct.pack(">3H", 65, 233, 0xFFFF) + b"\0\0" + struct.pack(">3H", 65, 233, 0xFFFF)
        + struct.pack(">3h", -64, -231, 1) + struct.pack(">3H", 0, 0, 0),
        b"post": struct.pack(">IIhhIIIII", 0x30000, 0, 0, 0, 0, 0, 0, 0, 0),
    }
    names = sorted(tables)
    font = struct.pack(">IHHHH", 0x10000, len(names), 128, 3, len(names) * 16 - 128)
    at = 12 + 16 * len(names)
    body = b""
    for name in names:
        data = tables[name]
        font += name + struct.pack(">III", checksum(data), at + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return font + body


put("font_import", "bdf", b"\x08\x00\x03" + b"A\xc3\xa9" + bdf())
put("font_import", "truetype", b"\x18\x0b\x03" + b"A\xc3\xa9" + truetype())
put("font_import", "truetype-outline", b"\x0c\x20\x00" + truetype())
put("font_import", "not-a-font", b"\x0a\x00\x01" + b"A" + b"OTTO\0\x01\0\0")


# The module targets' stored forms: the seeds of each class's fresh object come from the target itself
# (QEN_FUZZ_WRITE_SEEDS, see ModuleFuzzTree.h); here the project's own documents, read as whatever class they name.
window = (b'<GUI.WindowResource Name="Main" Type="GUI.Window"><Formats><Root.RFInternal/></Formats><Object>'
          b'<GUI.Window Name="Main" Caption="Demo"><Size X="320" Y="200"/><Children>'
          b'<GUI.Container Name="Column" ContainerStyle="Vertical" Alignment="ExpandH,ExpandV"><Children>'
          b'<GUI.Label Name="Banner" Text="Red" Alignment="ExpandH"><Size X="300" Y="50"/>'
          b'<BackgroundColor Red="255" Green="0" Blue="0" Alpha="255"/></GUI.Label>'
          b'<GUI.Button Name="Quit" Text="Quit" Alignment="ExpandH"><Size X="300" Y="40"/>'
          b'<Event_Clicked Code="this.Window:Hide()"/></GUI.Button>'
          b'</Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>')
put("gui_forms", "window-resource", b"\x07\x00" + window)
put("editortools_forms", "tools", b"\x01" + b'<Root><ToolbarTools TooltipText="Move" Icon="move.png" SpecificObjects="1">'
    b'<ReferenceTypeURIs Values0="Game.Sprite"/></ToolbarTools><NavigationTools TooltipText="Up"/></Root>')
put("editortools_forms", "empty-binary", b"\x00" + i32(1) + i32(0) * 12)

# Replies as the OpenAI service sends them; the first byte is the request (0 text or chat, 1 images, 2 moderation).
for name, choice, body in [
        ("chat", 0, '{"id": "c", "usage": {"prompt_tokens": 3, "completion_tokens": 2, "total_tokens": 5}, "choices": '
                    '[{"index": 0, "message": {"role": "assistant", "content": "Hello there"}, "finish_reason": "stop"}]}'),
        ("responses", 0, '{"output": [{"status": "completed", "role": "assistant", "content": [{"text": "one"}, '
                         '{"text": "two"}]}], "usage": {"input_tokens": 1, "output_tokens": 2}}'),
        ("error", 0, '{"error": {"type": "invalid", "message": "bad", "code": 400, "param": null}}'),
        ("images", 1, '{"data": [{"b64_json": "' + __import__("base64").b64encode(png).decode() + '"}, {"b64_json": "***"}]}'),
        ("moderation", 2, '{"results": [{"flagged": true, "categories": {"violence": true, "hate": false}, '
                          '"category_scores": {"violence": 0.75, "hate": 0.125, "unlisted": 0.5}}, {"categories": {}}]}')]:
    put("openai_replies", name, bytes([choice]) + body.encode())


# MySQL rows: column count, per column type index, flags (two bytes), decimals, character set, name; then cells.
def column(type_index, flags, decimals, binary, name):
    return bytes([type_index, flags & 255, flags >> 8, decimals, binary, len(name)]) + name


def cell(value):
    return b"\xff" if value is None else bytes([len(value)]) + value


NUM = 32768
put("mysql_replies", "numbers", bytes([2]) + column(3, NUM, 0, 0, b"id") + column(5, NUM, 2, 0, b"price")
    + column(25, 0, 0, 0, b"name") + cell(b"42") + cell(b"3.25") + cell(b"apple") + cell(b"-7") + cell(None)
    + cell(b"\x00pear"))
put("mysql_replies", "odd-numbers", bytes([1]) + column(8, NUM | 32, 0, 1, b"n") + cell(b"18446744073709551615")
    + cell(b"1e999") + cell(b"") + cell(b"0x1F"))

# A shader's data: GLSL stages, and a flow graph stage the player transcribes.
vertex = "#version 330 core\nlayout(location = 0) in vec3 position;\nvoid main() { gl_Position = vec4(position, 1.0); }"
fragment = "#version 330 core\nout vec4 color;\nvoid main() { color = vec4(1.0); }"
put("shader_sources", "glsl", b"\x00\x03" + ('<Root><Event_ProgramVertex Language="GLSL" Code="' + vertex.replace("\n", "&#10;")
    + '"/><Event_ProgramFragment Language="GLSL" Code="' + fragment.replace("\n", "&#10;") + '"/></Root>').encode())
put("shader_sources", "flow", b"\x05\x00" + b'<Root><Event_ProgramVertex Language="Flow"><RootNode><Nodes>'
    b'<Entries Node="Root.Start"/><Connections Node="1"/></Nodes><Nodes><Entries Node="Root.Log.Add"/></Nodes>'
    b'</RootNode></Event_ProgramVertex></Root>')

# A module description as a package carries it.
for name in ["QRCode", "TOTP", "Console"]:
    put("api_description", name.lower(), read("API/%s/%s.xml" % (name, name)))
put("api_description", "plugins", read("examples/hello/API/plugins.xml"))


# Flow graphs: the start node, then one node per entry chain, each connected to the next (first byte: language).
def flow(nodes):
    text = '<Script Language="Flow"><RootNode><Nodes><Entries Node="Root.Start"/><Connections Node="1"/></Nodes>'
    for i, node in enumerate(nodes):
        text += "<Nodes>" + node
        if i + 1 < len(nodes):
            text += '<Connections Node="%d"/>' % (i + 2)
        text += "</Nodes>"
    return (text + "</RootNode></Script>").encode()


log_node = ('<Entries Node="Root.Log.Add" Arguments0="Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, '
            '&quot;Flow: hello&quot;)"/>')
put("script_graph", "log", b"\x00" + flow([log_node]))
put("script_graph", "loop", b"\x01" + flow(['<Entries Node="Root.LoopRepeat" Arguments0="3"/><Nodes>' + log_node
                                           + "</Nodes>", log_node]))
# A long chain in its stored form, under the target's 1 MB cap (it once exhausted the native stack).
put("script_graph", "chain-11000", b"\x00" + flow(['<Entries Node="Root.Comment"/>'] * 11000))


# Flow graphs from steps of (kind, count, argument); see FlowGraphFuzz.cpp. Flags: bit 0 native text, bit 2 damage,
# bit 3 the round trip through the stored form, 0xf8 the most nodes (sub-scripts past the nesting bound).
def graph(flags, steps):
    return bytes([flags]) + b"".join(struct.pack("<BHB", kind, count, argument) for kind, count, argument in steps)


# Sub-scripts past the nesting bound of held graphs, and tests past the walk's bound: both refused with an error.
put("flow_graph", "subscripts-1100", graph(0xf8, [(2, 1100, 0), (0, 3, 0)]))
put("flow_graph", "past-bound", graph(0xf8, [(2, 999, 0), (1, 48, 0)]))
# Deep but within the bounds, with a jump back in the innermost graph and tests that go back: it must transcribe.
put("flow_graph", "subscripts-back", graph(0xf8, [(0, 20, 0), (2, 900, 0), (0, 20, 0), (1, 10, 7), (5, 400, 0)]))
# One seed per kind of node, every variant of it, in Lua and as native text.
kinds = {
    "statements": [(0, 1, a) for a in range(6)],
    "tests": [(1, 1, 2), (0, 1, 0), (1, 1, 3), (0, 1, 1), (1, 1, 5)],
    "subscripts": [(2, 1, 0), (0, 2, 0), (2, 1, 0), (0, 1, 1)],
    "loops": [(3, 1, a) for a in range(9)] + [(0, 1, 0)],
    "switches": [(4, 1, a) for a in (0, 1, 3, 7, 11)],
    "waits": [(6, 1, 3), (0, 1, 0), (6, 1, 0)],
    "ranges": [(7, 1, a) for a in (0, 1, 2, 3, 4, 5)],
    "counted": [(8, 1, a) for a in (0, 1, 2, 3, 4, 5)],
    "leaving": [(9, 1, 2), (3, 1, 0), (0, 1, 0), (9, 1, 1), (9, 1, 3)],
}
for name, steps in kinds.items():
    put("flow_graph", name, graph(0x78, steps))
    put("flow_graph", name + "-native", graph(0x79, steps))
# Joins: nodes reached from inside one branch and from outside it (their labels go after the graph in Lua), a loop's
# body whose last node goes back to its first, and a jump back to the graph's first node.
put("flow_graph", "joins", graph(0x78, [(1, 1, 2), (0, 2, 0), (1, 1, 3), (0, 1, 1), (1, 2, 5), (0, 1, 0), (5, 3, 0)]))
put("flow_graph", "loop-back", graph(0x78, [(3, 1, 0), (0, 2, 0), (5, 1, 0)]))
put("flow_graph", "start-again", graph(0x78, [(1, 1, 2), (0, 1, 0), (5, 9, 0)]))
put("flow_graph", "mixed", graph(0xb0, [(0, 3, 0), (4, 2, 3), (6, 2, 0), (7, 3, 2), (2, 2, 0), (1, 3, 4), (3, 2, 1),
                                        (0, 2, 0), (5, 6, 0), (7, 2, 1), (4, 1, 7), (8, 2, 5), (9, 2, 3)]))
put("flow_graph", "mixed-native", graph(0xb1, [(0, 3, 1), (3, 1, 6), (4, 2, 2), (9, 1, 1), (7, 2, 3), (1, 2, 1),
                                               (5, 2, 0), (8, 1, 4), (2, 1, 0), (6, 1, 1)]))
# Damage: broken arguments of every kind, unknown names and jumps between graphs; the text kept once.
put("flow_graph", "damaged", graph(0x5c, [(0, 1, 0xc0), (1, 1, 0xc1), (3, 1, 0xc2), (4, 1, 0xc3), (7, 1, 0xc4),
                                          (8, 1, 0xc5), (2, 1, 0), (0, 2, 0), (5, 7, 0xc1), (6, 1, 0xc3)]))
put("flow_graph", "damaged-kept", graph(0x5e, [(0, 2, 0xc2), (1, 1, 0xc4), (0, 1, 0xc3), (9, 1, 0xc0)]))

# The clipboard's file list from another program.
put("clipboard_files", "uris", b"file:///tmp/a%20b.txt\r\n# a comment\r\nrelative/name.png\r\nhttp://host/x\r\n"
    b"file://host/share/c.txt\r\nFILE:///tmp/%C3%A9\r\n")


# model_answer: the model reader's answer as the player reads it (API/OpenGL/ModelReader/ModelAnswer.h): a triangle, and a model of
# two meshes, one skinned, with a bone, an animation, a node tree of three nodes and an embedded texture of each kind.
def answer_text(data):
    return struct.pack("<I", len(data)) + data


def answer_material(diffuse=b"\x00", normal=b"\x00"):
    return diffuse + normal + struct.pack("<16f", *([1.0] * 8 + [0.0, 0.0, 0.0, 1.0] * 2)) + struct.pack("<f", 8.0)


def answer_mesh(material, skinned):
    corners = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]
    vertices = b"".join(struct.pack("<14f", x, y, z, 0, 0, 1, 1, 0, 0, 0, 1, 0, x, y) for x, y, z in corners)
    skin = b"\x00"
    if skinned:
        skin = b"\x01" + struct.pack("<12f", *([0.0] * 12)) + struct.pack("<12f", *([1.0, 0, 0, 0] * 3))
        skin += struct.pack("<Ii", 1, 0)
    return b"\x01" + struct.pack("<iI", material, 3) + vertices + skin + struct.pack("<I3h", 1, 2, 1, 0)


def answer_node(meshes, bone, children, keys=None):
    identity = struct.pack("<16f", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)
    node = identity + struct.pack("<I", len(meshes)) + b"".join(struct.pack("<i", m) for m in meshes)
    node += struct.pack("<iI", bone, children)
    if keys is None:
        return node + struct.pack("<I", 0)
    position = struct.pack("<I", 2) + struct.pack("<d3f", 0.0, 0, 0, 0) + struct.pack("<d3f", 1.0, 1, 2, 3)
    scale = struct.pack("<I", 1) + struct.pack("<d3f", 0.0, 1, 1, 1)
    orientation = struct.pack("<I", 1) + struct.pack("<d4f", 0.0, 0, 0, 0, 1)
    return node + struct.pack("<I", 1) + position + scale + orientation


def answer(materials, meshes, bones, animations, nodes, textures):
    out = b"QMA1" + struct.pack("<I", len(materials)) + b"".join(materials)
    out += struct.pack("<I", len(meshes)) + b"".join(meshes)
    out += struct.pack("<I", bones) + struct.pack("<16f", *([1.0, 0, 0, 0, 0] * 3 + [1.0])) * bones
    out += struct.pack("<I", len(animations)) + b"".join(struct.pack("<dd", *a) for a in animations)
    out += struct.pack("<I", len(nodes)) + b"".join(nodes)
    return out + struct.pack("<I", len(textures)) + b"".join(textures)


put("model_answer", "triangle", answer([answer_material()], [answer_mesh(0, False)], 0, [], [answer_node([0], -1, 0)],
                                       []))
png_texture = struct.pack("<II", 8, 0) + struct.pack("<I", 8) + b"\x89PNG\r\n\x1a\n"
raw_texture = struct.pack("<II", 2, 1) + bytes([255, 0, 0, 255, 0, 255, 0, 128])
put("model_answer", "skinned-animated-textured",
    answer([answer_material(b"\x02" + struct.pack("<I", 0), b"\x01" + answer_text(b"normal.png")),
            answer_material(b"\x02" + struct.pack("<I", 1))],
           [answer_mesh(0, True), b"\x00", answer_mesh(1, False)], 1, [(48.0, 24.0)],
           [answer_node([], -1, 2), answer_node([0, 2], 0, 0, keys=True), answer_node([1], -1, 0)],
           [png_texture, raw_texture]))


# model_archive: zipped COLLADA files as Python's zipfile writes them, from a model of Assimp's test set: with a
# manifest and a picture, deflated; without a manifest, stored; and damaged ones (a wrong CRC, a cut directory, a
# document the COLLADA check refuses), plus a zip of no COLLADA file.
def zipped(entries, method=None):
    import warnings
    import zipfile
    buffer = io.BytesIO()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        with zipfile.ZipFile(buffer, "w") as archive:
            for name, data in entries:
                # A fixed time: the seeds come out the same at every run.
                entry = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
                entry.compress_type = method if method is not None else zipfile.ZIP_DEFLATED
                archive.writestr(entry, data)
    return buffer.getvalue()


assimp_models = "/usr/share/assimp/models"
if os.path.isdir(assimp_models):
    import zipfile
    with open(os.path.join(assimp_models, "Collada", "cube_triangulate.dae"), "rb") as handle:
        cube = handle.read()
    with open(os.path.join(assimp_models, "Collada", "sphere_sample.jpg"), "rb") as handle:
        picture = handle.read()
    manifest = b'<?xml version="1.0" encoding="utf-8"?>\n<dae_root>./models/cube%20one.dae</dae_root>\n'
    put("model_archive", "manifest.zae", zipped([("manifest.xml", manifest), ("models/cube one.dae", cube),
                                                 ("models/sample.jpg", picture)]))
    put("model_archive", "no-manifest.zae", zipped([("cube.dae", cube), ("b.dae", dae)], zipfile.ZIP_STORED))
    damaged = bytearray(zipped([("cube.dae", cube)]))
    damaged[14] ^= 0xFF
    central = damaged.rindex(b"PK\x01\x02")
    damaged[central + 16] ^= 0xFF
    put("model_archive", "bad-crc.zae", bytes(damaged))
    whole = zipped([("cube.dae", cube)])
    put("model_archive", "cut.zae", whole[:len(whole) - 30])
    put("model_archive", "refused-document.zae", zipped([("bad.dae", dae.replace(b'count="9"', b'count="12"'))]))
    put("model_archive", "other-files.zip", zipped([("readme.txt", b"no model here"), ("dir/", b"")]))

# model_checks: the first byte chooses the check (0 PLY, 1 COLLADA, 2 OFF, 3 material library). Wuson.ply's header
# (a tool's note line before the first element) over a body cut to three vertices and one face, and over none.
ply_body = b"0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n3 0 1 2\n"
if os.path.isdir(assimp_models):
    with open(os.path.join(assimp_models, "PLY", "Wuson.ply"), "rb") as handle:
        wuson = handle.read()
    wuson_header = wuson[:wuson.index(b"end_header\n") + len(b"end_header\n")]
    small_header = wuson_header.replace(b"element vertex 11184", b"element vertex 3").replace(
        b"element face 3732", b"element face 1")
    put("model_checks", "wuson-header.ply", b"\x00" + wuson_header)
    put("model_checks", "wuson-small.ply", b"\x00" + small_header + ply_body)
    put("model_import", "wuson-small.ply", b"\x06" + small_header + ply_body)
put("model_checks", "note-after-element.ply", b"\x00" + b"ply\nformat ascii 1.0\nelement vertex 3\nnote\n"
    b"property float x\nproperty float y\nproperty float z\nend_header\n0 0 0\n1 0 0\n0 1 0\n")
put("model_checks", "binary.ply", b"\x00" + b"ply\nformat binary_little_endian 1.0\ncomment made here\n"
    b"element vertex 3\nproperty float x\nproperty float y\nproperty float z\nelement face 1\n"
    b"property list uchar int vertex_indices\nend_header\n" + struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)
    + b"\x03" + struct.pack("<3i", 0, 1, 2))
put("model_checks", "collada", b"\x01" + dae)
put("model_checks", "off", b"\x02" + b"OFF\n4 2 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 1 2\n4 0 1 2 3\n")
put("model_checks", "material", b"\x03" + b"\xef\xbb\xbf# made here\n\n" + mtl)


# http_connection: the first byte gives the queued requests (bits 0-1: one to four) and which are HEAD requests
# (bits 4-7), the second how many bytes arrive per tick less one; then what the server sends.
def responses(count, step, text):
    return bytes([count, step]) + text


put("http_connection", "pipelined", responses(2, 255, b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"
    b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=1\r\nabc\r\n0\r\nTrailer: t\r\n\r\n"))
put("http_connection", "head-then-close", responses(0x11, 6, b"HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\n"
    b"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil the end"))
put("http_connection", "no-content", responses(1, 0, b"HTTP/1.1 204 No Content\r\n\r\nHTTP/1.1 304 Not Modified\r\n\r\n"))
put("http_connection", "bad-then-good", responses(1, 16, b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3"
    b"\r\n\r\nabcHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"))
for name, text in [("not-a-length", b"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n"),
                   ("bad-chunk-size", b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"),
                   ("chunk-without-end", b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabX\r\n"),
                   ("huge-chunk", b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFF\r\n"),
                   ("long-size-line", b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1" + b";" * 70000)]:
    put("http_connection", name, responses(3, 200, text))


# audio_resource: the first byte chooses a file on disk (bit 0), a stream (bit 1) and overlapping plays (bit 2), and
# the file may change before the second play (see AudioResourceFuzz.cpp); WAVs
# with their format chunk before and after their data chunk, one with a list chunk before both, and one of an odd
# size chunk the reader skips without its padding byte.
def riff(*chunks):
    body = b"".join(name + struct.pack("<I", len(data)) + data for name, data in chunks)
    return b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WAVE" + body


fmt = struct.pack("<HHIIHH", 1, 1, 8000, 16000, 2, 16)
samples = b"".join(struct.pack("<h", int(20000 * math.sin(i / 3.0))) for i in range(200))
put("audio_resource", "format-first.wav", b"\x00" + riff((b"fmt ", fmt), (b"data", samples)))
put("audio_resource", "format-first-file-stream.wav", b"\x07" + riff((b"fmt ", fmt), (b"data", samples)))
put("audio_resource", "data-first.wav", b"\x06" + riff((b"data", samples), (b"fmt ", fmt)))
put("audio_resource", "data-first-file.wav", b"\x01" + riff((b"data", samples), (b"fmt ", fmt)))
put("audio_resource", "list-first.wav", b"\x02" + riff((b"LIST", b"INFOISFT\x04\0\0\0qen\0"), (b"fmt ", fmt),
                                                      (b"data", samples)))
put("audio_resource", "odd-chunk.wav", b"\x04" + riff((b"junk", b"abc"), (b"fmt ", fmt), (b"data", samples)))
put("audio_resource", "tone8.wav", b"\x03" + tone(1))
# A stream opened again after its file changed: first in order, then with its data chunk first, or cut short.
changed = b"\n--changed--\n"
put("audio_resource", "changed-file.wav", b"\x07" + riff((b"fmt ", fmt), (b"data", samples)) + changed
    + riff((b"data", samples), (b"fmt ", fmt)))
put("audio_resource", "changed-memory.wav", b"\x06" + riff((b"fmt ", fmt), (b"data", samples)) + changed
    + riff((b"data", samples), (b"fmt ", fmt)))
put("audio_resource", "changed-cut.wav", b"\x07" + riff((b"fmt ", fmt), (b"data", samples)) + changed
    + riff((b"fmt ", fmt), (b"data", samples))[:50])

# mysql_mask: statement, value and the server's message, separated by 0x1F bytes. The messages are a MariaDB 10.11
# server's, for the statement filled with the value.
long_value = "secret-" + "x" * 150 + "END"
syntax = ("You have an error in your SQL syntax; check the manual that corresponds to your MariaDB server version for "
          "the right syntax to use near ")
for name, query, value, message in [
        ("duplicate", "INSERT INTO t (v) VALUES ('********')", "secret-value-42",
         "Duplicate entry 'secret-value-42' for key 'PRIMARY'"),
        ("duplicate-cut", "INSERT INTO t (v) VALUES ('********')", long_value,
         "Duplicate entry '" + long_value[:64] + "...' for key 'PRIMARY'"),
        ("integer", "INSERT INTO t (v, n) VALUES ('k1', '********')", "secret-value-42",
         "Incorrect integer value: 'secret-value-42' for column `fz`.`t`.`n` at row 1"),
        ("integer-cut", "INSERT INTO t (v, n) VALUES ('k2', '********')", long_value,
         "Incorrect integer value: '" + long_value[:128] + "...' for column `fz`.`t`.`n` at row 1"),
        ("datetime", "INSERT INTO t (v, d) VALUES ('k3', '********')", "secret-value-42",
         "Incorrect datetime value: 'secret-value-42' for column `fz`.`t`.`d` at row 1"),
        ("decimal-quote", "INSERT INTO t (v, f) VALUES ('k4', '********')", "it's secret",
         "Incorrect decimal value: 'it's secret' for column `fz`.`t`.`f` at row 1"),
        ("syntax", "SELECT FROM t WHERE v = '********'", "secret-value-42",
         syntax + "'FROM t WHERE v = 'secret-value-42'' at line 1"),
        ("syntax-cut", "SELECT FROM t WHERE v = '********'", long_value,
         syntax + "'FROM t WHERE v = '" + long_value[:56] + "...' at line 1"),
        ("syntax-escaped", "SELECT FROM t WHERE v = '********'", "it's\nsecret",
         syntax + "'FROM t WHERE v = 'it\\'s\\nsecret'' at line 1"),
        ("syntax-after", "SELECT * FROM t WHERE v = '********' AND AND", "secret-value-42", syntax + "'AND' at line 1"),
        ("bytes", "INSERT INTO t (v, n) VALUES ('k5', '********')", "a\x01b\u00ffcdefgh",
         "Incorrect integer value: 'a\\0001b\u00ffcdefgh' for column `fz`.`t`.`n` at row 1"),
        ("twice", "INSERT INTO t (v) VALUES ('********'), ('********')", "twice",
         "Duplicate entry 'twice' for key 'PRIMARY'"),
        ("no-placeholder", "INSERT INTO t (v, n) VALUES ('plain', 'secret')", "secret",
         "Incorrect integer value: 'secret' for column `fz`.`t`.`n` at row 1")]:
    put("mysql_mask", name, query + "\x1f" + value + "\x1f" + message)
