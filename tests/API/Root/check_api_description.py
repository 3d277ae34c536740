#!/usr/bin/env python3
"""Checks the plug-in list and the Root API description.

The description is read the way the player reads it (element tag = node kind, attributes = scalar
members, nested elements = children), expanded with the same hidden members the API builder adds,
and then walked in the order of the Root member registration. The look-ups that walk makes are
compared with the counts the registration is built for: a member missing from the description,
a wrong flag or a wrong type changes them.

Usage: check_api_description.py [API folder]   (default: the repository's API/)
"""
import os
import re
import sys
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
API_DIR = os.environ.get("QEN_API_DIR") or os.path.normpath(os.path.join(HERE, "..", "..", "..", "API"))

# The registration table of start-up, in call order.
PLUGINS = ["Root", "GUI", "OpenGL", "QRCode", "Console", "Networking", "Audio", "Game",
           "PhysicsBox2D", "PhysicsJolt", "DatabaseMySQL", "TOTP", "OpenAI"]

NODE_TYPES = ["root", "node", "namespace", "type", "class", "property", "function", "event", "arg",
              "enum", "flags", "const", "unresolved"]

# Scalar members of a node element; scripts are child objects and are not used by any description.
ATTRIBUTES = {"NodeType", "Name", "Flags", "NetworkFlags", "GeneratedFlags", "EditorFlags", "Type",
              "Default", "SerialDefault", "Alias", "MAlias", "Section", "Category", "Description",
              "MDescription", "TickCallInterval", "NetworkFunctionID", "Visibility", "Difficulty", "Union"}

# Attribute -> the enum or flag set of the Root description that spells its values.
NAMED_VALUES = {"NodeType": "APINodeType", "Flags": "APINodeFlags", "NetworkFlags": "APINodeNetworkFlags",
                "GeneratedFlags": "APINodeGeneratedFlags", "EditorFlags": "APINodeEditorFlags",
                "Visibility": "APINodeVisibility", "Difficulty": "Difficulty"}
FLAG_SETS = {"Flags", "NetworkFlags", "GeneratedFlags", "EditorFlags"}

# The types the builder binds by name once the first description has been read.
INTRINSICS = ["byte", "short", "int", "Long", "float", "double", "bool", "String", "LocalizedString",
              "Abstract", "Resource", "Stream", "StreamMemory"]

# Engine records that members use but that the API itself does not declare.
EXTERNAL_TYPES = {"Root.Package", "Root.ResourceCacheFile"}

ARRAY_READ = ["GetAt", "GetBackAt", "Size"]
ARRAY_WRITE = ["Add", "InsertAt", "Insert", "RemoveAt", "Remove", "SetAt", "SetBackAt", "Clear"]
KIND_OF = {"GetAt": "arrayer_getat", "GetBackAt": "arrayer_getbackat", "Size": "arrayer_size",
           "Add": "arrayer_add", "InsertAt": "arrayer_insertat", "Insert": "arrayer_insert",
           "RemoveAt": "arrayer_removeat", "Remove": "arrayer_remove", "SetAt": "arrayer_setat",
           "SetBackAt": "arrayer_setbackat", "Clear": "arrayer_clear"}
# Kinds of hidden members whose nodes the registration binds as generated records or not at all.
NOT_DECLARED = {"getter", "setter", "callbacker", "sender"} | set(KIND_OF.values())

# Flags a hidden member keeps from the member it is made from; the rest are its own.
KEPT_FLAGS = {"constructor": {"static"}, "cloner": set(), "sender": {"static"}, "callbacker": {"static"},
              "branches": {"static"}, "getter": {"pointer", "weak", "cpointer", "array", "static"},
              "setter": {"static"}}
KEPT_FLAGS.update({kind: {"simplearray", "static"} for kind in KIND_OF.values()})
for kind in ("arrayer_getat", "arrayer_getbackat"):
    KEPT_FLAGS[kind] = {"pointer", "weak", "cpointer", "simplearray", "static"}

# Registration blocks in order: (owner, look-ups, declared nodes). "Root" is a run of module nodes.
EXPECTED_BLOCKS = [
    ("Root", 9, 9), ("APINode", 266, 93), ("Vector2", 38, 22), ("Vector3", 44, 24), ("Root", 2, 2),
    ("Vector4", 53, 31), ("Matrix4x4", 91, 40), ("Rect", 73, 26), ("RectInt", 58, 16),
    ("MatrixProjectionInfo", 17, 5), ("Box", 63, 21), ("Color", 40, 22), ("ColorHDR", 32, 16),
    ("Time", 82, 25), ("MapStringVariant", 7, 6), ("MapStringBool", 7, 6), ("MapStringInt", 7, 6),
    ("MapStringFloat", 7, 6), ("MapStringString", 7, 6), ("MapStringPointer", 7, 6),
    ("MapStringWeak", 7, 6), ("MapSymbolVariant", 2, 2), ("MapSymbolInt", 2, 2), ("Root", 1, 1),
    ("Variant", 330, 84),
    ("Instance", 40, 10), ("DatabaseResult", 7, 3), ("Database", 12, 7), ("Stream", 77, 62),
    ("StreamMemory", 69, 49), ("StreamFile", 51, 48), ("StreamVariants", 61, 44),
    ("ScriptConnection", 30, 9), ("ScriptNodeEntry", 37, 8), ("ScriptNodeProxy", 6, 3),
    ("ScriptNode", 123, 30), ("Root", 1, 1), ("Script", 34, 12),
    ("Callback", 39, 14), ("CCallback", 6, 6), ("Tween", 22, 9), ("Root", 2, 2), ("LogEntry", 18, 6),
    ("Log", 48, 10), ("Root", 4, 4), ("ArrayValue", 19, 18), ("Value", 6, 6), ("Root", 1, 1),
    ("Array", 7, 7), ("Root", 20, 20), ("Timer", 42, 15), ("Filesystem", 31, 28), ("Text", 42, 42),
    ("Root", 2, 2), ("Math", 46, 45), ("Root", 1, 1), ("Cursor", 9, 3), ("Root", 1, 1),
    ("ScriptEvaluation", 5, 4), ("Structure", 24, 24), ("Root", 1, 1), ("ResourceFormat", 49, 14),
    ("Resource", 167, 39),
    ("ThemeInfo", 6, 3), ("SystemThemeSet", 17, 3), ("Stylesheet", 7, 7), ("UnloadedResource", 6, 3),
    ("Root", 2, 2), ("ObjectResource", 82, 31), ("Module", 9, 9), ("Root", 1, 1),
    ("ImageParameters", 26, 8), ("Image", 24, 11), ("ImageList", 21, 9), ("FontParameters", 43, 10),
    ("Font", 31, 12), ("Model", 40, 9), ("Audio", 15, 8), ("RFPackageEntry", 14, 11), ("Raw", 9, 6),
    ("RFCacheFiles", 25, 11), ("RFNull", 10, 10), ("RFInternal", 11, 11), ("ResourceFilename", 24, 10),
    ("ResourceMemoryFile", 17, 5), ("RFFilenames", 27, 12), ("RFTemporaryFiles", 27, 13),
    ("RFMemoryFiles", 25, 11), ("ResourceStylesheetRuleSelector", 14, 5),
    ("ResourceStylesheetRuleSelectorSet", 16, 2), ("ResourceStylesheetRuleDeclaration", 20, 3),
    ("ResourceStylesheetRule", 31, 3),
    ("RFStylesheet", 29, 12), ("Plugin", 74, 16), ("Root", 1, 1), ("EditorToolbarTool", 63, 9),
    ("Config", 2, 2), ("Root", 4, 4), ("RootConfig", 26, 8), ("ProjectPlugin", 9, 3),
    ("ProjectResourceFolder", 9, 3), ("ProjectResourceURIHistory", 17, 5), ("Project", 101, 23),
    ("WaitCallback", 32, 11), ("Root", 2, 2), ("SystemLogOptions", 73, 19), ("SystemInfo", 98, 29),
    ("TestClassesParent", 6, 3), ("TestClassesChild", 6, 3), ("TestSerialObject", 21, 4),
    ("Root", 12, 12), ("Root", 36, 5),
]

EXPECTED_TOTALS = {"look-ups": 3633, "distinct names": 3180, "declared": 1504, "generated": 2129}
EXPECTED_GENERATED = {"_Get_": 494, "_Branch_": 76, "_Set_": 906, "_GetAt_": 63, "_GetBackAt_": 63,
                      "_Size_": 63, "_Add_": 58, "_InsertAt_": 58, "_Insert_": 58, "_RemoveAt_": 58,
                      "_Remove_": 58, "_SetAt_": 58, "_SetBackAt_": 58, "_Clear_": 58}

# Members the registration binds in a particular way.
CALLBACK_MEMBERS = ["Root.CCallback.CallVoid", "Root.CCallback.CallVoidObject", "Root.CCallback.CallVoidString",
                    "Root.CCallback.CallBool", "Root.Timer.Tick"]
SELF_TESTS = ["TestGeneral", "TestText", "TestVariant", "TestColor", "TestVector", "TestMatrix", "TestClasses",
              "TestStreams", "TestSerial", "TestScript", "TestConfig"]
# Operations the script transcriber writes out itself, with the number of arguments it expects
# (None: any number).
INTRINSIC_CALLS = {"Root.Return": 1, "Root.LoopBreak": 0, "Root.Text.Concatenate": 2,
                   "Root.Array.Size": 1, "Root.Array.Make": None, "Root.Array.Merge": None, "Root.Array.Mid": 3}
INTRINSIC_CALLS.update({"Root.Math." + n: 2 for n in (
    "Add", "Subtract", "Multiply", "Divide", "DivideInt", "Modulus", "ModulusInt", "PowerOf", "Minimum",
    "Maximum", "BitAnd", "BitOr", "BitXor")})
INTRINSIC_CALLS.update({"Root.Math." + n: 1 for n in (
    "Absolute", "SquareRoot", "Cosine", "Sine", "Tangent", "Arctangent", "BitNot")})
INTRINSIC_CALLS["Root.Math.Clamp"] = 3
INTRINSIC_CALLS.update({"Root.Structure." + n: 2 for n in (
    "Equal", "NotEqual", "GreaterThan", "LessThan", "GreaterEqual", "LessEqual", "And", "Or", "Xor")})
INTRINSIC_CALLS.update({"Root.Structure.Not": 1, "Root.Structure.GetByName": 1, "Root.Structure.IIf": 3,
                        "Root.Structure.Compare": 3})

# Records whose place in the run other code and the registration's own tests rely on:
# (owner block, index within the block's look-ups, dotted name); negative indices count from the end.
RECORD_PLACES = [
    ("Root", 0, "Root.PluginInit"), ("Root", 1, "Root.null"),
    ("APINode", 0, "Root.APINode._Copy"), ("APINode", 1, "Root.APINode._Equal"),
    ("APINode", 2, "Root.APINode.NodeType"), ("APINode", 91, "Root.APINode._New"),
    ("APINode", 92, "Root.APINode._Clone"), ("APINode", -3, "Root.APINode._Branch_Spawned"),
    ("APINode", -1, "Root.APINode._Set_Spawned"),
    ("Vector2", 21, "Root.Vector2._New3"), ("Vector3", 23, "Root.Vector3._New4"),
    ("StreamMemory", 6, "Root.StreamMemory._New"), ("StreamMemory", 7, "Root.StreamMemory.Error"),
    ("StreamMemory", 48, "Root.StreamMemory._New2"), ("StreamFile", 47, "Root.StreamFile._New2"),
    ("Tween", 0, "Root.Tween.Valid"), ("Tween", 8, "Root.Tween._New2"),
    ("Timer", 0, "Root.Timer.Started"), ("Timer", 13, "Root.Timer._New"), ("Timer", 14, "Root.Timer._Clone"),
    ("Timer", -1, "Root.Timer._Set_Parent"),
    ("Resource", 0, "Root.Resource._Copy"), ("Resource", 1, "Root.Resource.FindURI"),
    ("Resource", -1, "Root.Resource._Branch_Finished"),
    ("Stylesheet", 0, "Root.Stylesheet.Stylesheet"), ("Stylesheet", 3, "Root.Stylesheet._Clone"),
    ("Stylesheet", 4, "Root.Stylesheet.FindURI"),
    ("Module", 5, "Root.Module.Finish"), ("Module", 6, "Root.Module.FindURI"),
    ("Image", 7, "Root.Image._Clone"), ("Image", 8, "Root.Image.FindURI"),
    ("FontParameters", -1, "Root.FontParameters._Get_Font"),
    ("RFFilenames", -1, "Root.RFFilenames._Branch_Exists"),
    ("ResourceStylesheetRuleDeclaration", 3, "Root.ResourceStylesheetRuleDeclaration._Get_Property"),
    ("ResourceStylesheetRuleDeclaration", -1, "Root.ResourceStylesheetRuleDeclaration._Set_Value"),
    ("RFStylesheet", 0, "Root.RFStylesheet.Rules"), ("RFStylesheet", 4, "Root.RFStylesheet.GetPriority"),
    ("RFStylesheet", -1, "Root.RFStylesheet._Set_API"),
    ("Plugin", 0, "Root.Plugin.FindURI"), ("Project", -1, "Root.Project._Branch_Finished"),
    ("EditorToolbarTool", 0, "Root.EditorToolbarTool.WindowType"),
]
FIRST_AND_LAST = ("Root.PluginInit", "Root._Clear_Plugins")

BRANCH_KINDS = ["BranchSwitch", "BranchOnce", "BranchTimes", "BranchDifference", "BranchRange"]


class DescriptionError(Exception):
    pass


class Node:
    def __init__(self, kind, name="", parent=None):
        self.kind = kind
        self.name = name
        self.parent = parent
        self.flags = set()
        self.network = set()
        self.generated = set()
        self.type_text = ""
        self.visibility = "normal"
        self.children = []
        self.spawned = False
        self.generated_functions = {}   # kind -> node
        self.source = None

    def path(self):
        parts = []
        node = self
        while node is not None and node.kind != "root":
            parts.append(node.name)
            node = node.parent
        return ".".join(reversed(parts))

    def copy(self, parent):
        other = Node(self.kind, self.name, parent)
        other.flags = set(self.flags)
        other.network = set(self.network)
        other.generated = set(self.generated)
        other.type_text = self.type_text
        other.visibility = self.visibility
        other.children = [c.copy(other) for c in self.children]
        other.source = self
        return other


def read_element(element, parent, where):
    if element.tag not in NODE_TYPES:
        raise DescriptionError("%s: unknown node kind <%s>" % (where, element.tag))
    unknown = set(element.attrib) - ATTRIBUTES
    if unknown:
        raise DescriptionError("%s: unknown attributes %s on <%s>" % (where, sorted(unknown), element.tag))
    node = Node(element.tag, element.get("Name", ""), parent)
    split = lambda text: {piece for piece in text.split(",") if piece}
    node.flags = split(element.get("Flags", ""))
    node.network = split(element.get("NetworkFlags", ""))
    node.generated = split(element.get("GeneratedFlags", ""))
    node.type_text = element.get("Type", "")
    node.visibility = element.get("Visibility", "normal")
    node.attrib = dict(element.attrib)
    for child in element:
        node.children.append(read_element(child, node, where))
    return node


def walk(node):
    yield node
    for child in node.children:
        yield from walk(child)


class Tree:
    """The API tree of one or more descriptions, with path look-up and the spawn step."""

    def __init__(self):
        self.root = Node("root")
        self.messages = []

    def add_description(self, path):
        try:
            document = ET.parse(path)
        except ET.ParseError as error:
            raise DescriptionError("%s - %s" % (os.path.basename(path), error))
        top = read_element(document.getroot(), self.root, os.path.basename(path))
        self.root.children.append(top)
        return top

    def child(self, node, name):
        for c in node.children:
            if c.name == name:
                return c
        return None

    def find(self, path):
        """A dotted path from the root, retried under "Root" as the builder does."""
        for start in (self.root, self.child(self.root, "Root")):
            node = start
            for part in path.split("."):
                node = self.child(node, part) if node is not None else None
            if node is not None:
                return node
        return None

    def type_of(self, node):
        return self.find(node.type_text) if node.type_text else None

    # Hidden members, made as the API builder makes them.
    def spawn_member(self, owner, source, kind, text, name=None):
        member_name = source.name
        if text:
            if kind in ("constructor", "cloner"):
                if source.name == text:
                    self.messages.append("Node already spawned: " + source.path())
                member_name = text
            else:
                if source.name.startswith("_" + text + "_"):
                    self.messages.append("Node already spawned: " + source.path())
                member_name = "_" + text + "_" + source.name
        if source.kind == "class":
            member = Node("function", member_name, owner)
        else:
            member = source.copy(owner)
            member.name = member_name
            if kind != "spawn":
                member.kind = "function"
                member.flags = source.flags & KEPT_FLAGS[kind]
        member.generated = {kind}
        owner.children.append(member)
        source.generated_functions[kind] = member
        return member

    def spawn(self, node):
        node.spawned = True
        if node.kind == "class":
            base = self.type_of(node)
            functions = [c for c in node.children if c.kind == "function"]
            abstract = any({"virtual", "pure"} <= c.flags for c in functions)
            all_static = all("static" in c.flags for c in node.children if c.kind in ("function", "property"))
            if base is not None:
                for c in base.children:
                    if (c.kind == "function" and "virtual" in c.flags) or \
                       (c.kind == "property" and "static" not in c.flags):
                        all_static = False
            struct = "struct" in node.flags
            if not abstract and not (all_static and struct):
                self.spawn_member(node, node, "constructor", "_New")
            if not abstract and not struct:
                self.spawn_member(node, node, "cloner", "_Clone")
            if base is not None:
                for c in list(base.children):
                    if "virtual" in c.flags and "impure" not in c.flags:
                        copy = self.spawn_member(node, c, "spawn", "")
                        copy.flags.discard("pure")
        count = len(node.children)
        for index in range(count):
            child = node.children[index]
            if "override" in child.flags:
                continue
            if child.kind == "function":
                if child.name == "" and child.children:
                    before = node.children[:index]
                    number = 2 + sum(1 for c in before if c.kind == "function" and c.children)
                    self.spawn_member(node, child, "constructor", "_New%d" % number)
                if child.network & {"server", "client"}:
                    self.spawn_member(node, child, "sender", "Send")
                if child.flags & {"tick", "callback"}:
                    self.spawn_member(node, child, "callbacker", "Callback")
                if "branches" in child.flags:
                    self.spawn_member(node, child, "branches", "Branches")
            elif child.kind == "property":
                if not child.generated & {"spawn", "overrider"}:
                    is_bool = self.type_of(child) is self.find("bool")
                    self.spawn_member(node, child, "getter", "Branch" if is_bool else "Get")
                    if "readonly" not in child.flags:
                        self.spawn_member(node, child, "setter", "Set")
                if "array" in child.flags:
                    operations = ARRAY_READ + ([] if "readonly" in child.flags else ARRAY_WRITE)
                    for operation in operations:
                        self.spawn_member(node, child, KIND_OF[operation], operation)
        for child in list(node.children):
            if child.kind in ("namespace", "class") and (not child.spawned or "user" in child.generated):
                self.spawn(child)


def declared(node):
    return (node.kind in ("property", "function", "event", "enum", "flags") and node.name != ""
            and not node.generated & NOT_DECLARED and "branches" not in node.generated)


def generated_records(prop):
    """The look-ups of a property's hidden members, in registration order."""
    records = []
    if not prop.generated & {"spawn", "overrider"}:
        records.append(prop.generated_functions["getter"])
        if "readonly" not in prop.flags:
            setter = prop.generated_functions["setter"]
            records += [setter, setter]
    if "array" in prop.flags:
        operations = ARRAY_READ + ([] if "readonly" in prop.flags else ARRAY_WRITE)
        records += [prop.generated_functions[KIND_OF[op]] for op in operations]
    return records


def registration(module):
    """Blocks of (owner, declared records, generated records) in registration order."""
    blocks = []
    run = []
    for child in module.children:
        if child.kind == "class":
            if run:
                blocks.append(("Root", run, []))
                run = []
            decl = [c for c in child.children if declared(c)]
            gen = []
            for c in child.children:
                if c.kind == "property" and declared(c):
                    gen += generated_records(c)
            blocks.append((child.name, decl, gen))
        elif declared(child):
            run.append(child)
    if run:
        blocks.append(("Root", run, []))
    decl, gen = [], []
    for c in module.children:
        if c.kind == "property" and declared(c):
            gen += generated_records(c)
        elif c.kind == "function" and "branches" in c.flags:
            decl.append(c.generated_functions["branches"])
            gen.append(None)   # keeps the place; counted as declared below
    blocks.append(("Root", decl, [g for g in gen if g is not None]))
    return blocks


def load(api_dir):
    plugins_path = os.path.join(api_dir, "plugins.xml")
    document = ET.parse(plugins_path)
    names = [p.get("Name") for p in document.getroot() if p.tag == "Plugin"]
    tree = Tree()
    for name in names:
        tree.add_description(os.path.join(api_dir, name, name + ".xml"))
    return names, tree


def argument_range(function):
    """(required, total) argument counts of a function node."""
    while not hasattr(function, "attrib"):   # a spawned copy reads its declaration's arguments
        function = function.source
    args = [c for c in function.children if c.kind == "arg"]
    return sum(1 for a in args if "Default" not in a.attrib), len(args)


def read_enum_tables(api_dir, module):
    """Enumeration name -> its names, from the generated <Module>Enums.gen.cpp; and the set of flag enumerations.
    The generated files are in QEN_GENERATED_DIR/<Module>/ (the build's generated folder)."""
    folder = os.path.join(os.environ["QEN_GENERATED_DIR"], module)
    with open(os.path.join(folder, module + "Enums.gen.cpp")) as source:
        text = source.read()
    tables = {}
    for name, body in re.findall(r"const QEN::StringArray (?:\w+::)?EnumNames_(\w+) \{(.*?)\};", text, re.S):
        tables[name] = re.findall(r'"([^"]*)"', body)
    with open(os.path.join(folder, module + "Enums.gen.h")) as source:
        header = source.read()
    flags = {name for name, body in re.findall(r"enum class Enum_(\w+) : \w+ \{(.*?)\};", header, re.S)
             if "1 << " in body or "<< 0" in body}
    return tables, flags


class PluginListTest(unittest.TestCase):
    def setUp(self):
        self.names, self.tree = load(API_DIR)

    def test_lists_the_thirteen_modules_in_registration_order(self):
        self.assertEqual(self.names, PLUGINS)

    def test_every_description_is_one_module_node_of_its_name(self):
        for name, top in zip(self.names, self.tree.root.children):
            with self.subTest(plugin=name):
                self.assertEqual(top.kind, "namespace")
                self.assertEqual(top.name, name)


class RootDescriptionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.names, cls.tree = load(API_DIR)
        cls.module = cls.tree.find("Root")
        cls.read_nodes = list(walk(cls.module))
        cls.tree.spawn(cls.tree.root)
        cls.blocks = registration(cls.module)

    def constants(self, enum_name):
        node = self.tree.child(self.module, enum_name)
        return [c.name for c in node.children if c.kind == "const"]

    def test_values_are_spelled_with_the_declared_constants(self):
        for node in self.read_nodes:
            for key, enum_name in NAMED_VALUES.items():
                if key not in node.attrib:
                    continue
                allowed = self.constants(enum_name)
                pieces = node.attrib[key].split(",") if key in FLAG_SETS else [node.attrib[key]]
                for piece in pieces:
                    self.assertIn(piece, allowed, "%s %s" % (node.path(), key))

    def test_the_node_enumerations_have_their_full_tables(self):
        sizes = {"APINodeType": 13, "APINodeFlags": 32, "APINodeNetworkFlags": 6, "APINodeGeneratedFlags": 28,
                 "APINodeEditorFlags": 11, "APINodeVisibility": 16, "Difficulty": 4}
        for name, size in sizes.items():
            self.assertEqual(len(self.constants(name)), size, name)
        self.assertEqual(self.constants("APINodeType"), NODE_TYPES)
        self.assertEqual(len(self.constants("KeyboardKey")), 116)

    def test_sibling_names_are_unique_after_the_spawn(self):
        for node in walk(self.module):
            names = [c.name for c in node.children if c.name and c.kind != "arg"]
            duplicates = sorted({n for n in names if names.count(n) > 1})
            self.assertEqual(duplicates, [], node.path())
        self.assertEqual(self.tree.messages, [])

    def test_every_type_reference_resolves(self):
        unresolved = set()
        for node in walk(self.module):
            if node.type_text and self.tree.find(node.type_text) is None:
                unresolved.add(node.type_text)
        self.assertEqual(unresolved, EXTERNAL_TYPES)

    def test_the_builder_finds_its_intrinsic_types(self):
        for name in INTRINSICS:
            self.assertIsNotNone(self.tree.find(name), name)

    def test_block_counts_match_the_registration(self):
        got = [(owner, len(d) + len(g), len(d)) for owner, d, g in self.blocks]
        for index, (expected, actual) in enumerate(zip(EXPECTED_BLOCKS, got)):
            self.assertEqual(actual, expected, "block %d" % index)
        self.assertEqual(len(got), len(EXPECTED_BLOCKS))

    def test_totals_match_the_registration(self):
        lookups = [n for _, d, g in self.blocks for n in d + g]
        names = [n.path() for n in lookups]
        totals = {"look-ups": len(names), "distinct names": len(set(names)),
                  "declared": sum(len(d) for _, d, _ in self.blocks),
                  "generated": sum(len(g) for _, _, g in self.blocks)}
        self.assertEqual(totals, EXPECTED_TOTALS)
        kinds = {}
        for _, _, g in self.blocks:
            for node in g:
                prefix = "_" + node.name.split("_")[1] + "_"
                kinds[prefix] = kinds.get(prefix, 0) + 1
        self.assertEqual(kinds, EXPECTED_GENERATED)

    def test_records_stand_where_the_registration_expects_them(self):
        runs = {}
        for owner, d, g in self.blocks:
            if owner != "Root":
                runs[owner] = [n.path() for n in d + g]
        for owner, index, name in RECORD_PLACES:
            with self.subTest(owner=owner, index=index):
                if owner == "Root":
                    records = [n.path() for n in self.blocks[0][1]]
                else:
                    records = runs[owner]
                self.assertEqual(records[index], name)
        everything = [n.path() for _, d, g in self.blocks for n in d + g]
        self.assertEqual((everything[0], everything[-1]), FIRST_AND_LAST)
        # The timer's tick callback store stands between CatchUp's and Parent's records.
        timer = runs["Timer"]
        self.assertLess(timer.index("Root.Timer._Set_CatchUp"), timer.index("Root.Timer._Set_Parent"))

    def test_declared_records_are_found_by_their_dotted_names(self):
        for _, d, g in self.blocks:
            for node in d + g:
                self.assertIs(self.tree.find(node.path()), node, node.path())

    def test_callback_members_are_flagged(self):
        flagged = [n.path() for n in walk(self.module)
                   if n.kind == "function" and n.flags & {"tick", "callback"} and not n.generated]
        self.assertEqual(flagged, CALLBACK_MEMBERS)

    def test_self_tests_are_the_visible_test_functions(self):
        tests = [n.name for n in walk(self.module) if n.visibility in ("test", "test_boot")]
        self.assertEqual(tests, SELF_TESTS)
        for name in SELF_TESTS:
            node = self.tree.child(self.module, name)
            self.assertEqual((node.kind, node.children, node.type_text), ("function", [], ""), name)

    def test_branch_kinds_get_their_branch_lists(self):
        made = [n.name for n in self.module.children if "branches" in n.generated]
        self.assertEqual(made, ["_Branches_" + k for k in BRANCH_KINDS])

    def test_transcribed_operations_are_intrinsic_with_their_argument_counts(self):
        flagged = {n.path(): len(n.children) for n in walk(self.module)
                   if n.kind == "function" and "intrinsic" in n.flags and not n.generated}
        self.assertEqual(sorted(flagged), sorted(INTRINSIC_CALLS))
        for path, count in INTRINSIC_CALLS.items():
            if count is not None:
                self.assertEqual(flagged[path], count, path)

    def test_counted_branch_kinds_return_the_branch_index(self):
        # A branching function typed int is written as a chain of index tests; the three kinds
        # the transcriber writes out itself must not be caught by that rule.
        for name in BRANCH_KINDS:
            node = self.tree.child(self.module, name)
            expected = "int" if name in ("BranchOnce", "BranchTimes") else ""
            self.assertEqual(node.type_text, expected, name)

    def test_stream_classes_take_the_virtual_members_of_the_stream(self):
        stream = self.tree.find("Root.Stream")
        virtual = [c.name for c in stream.children if "virtual" in c.flags]
        self.assertEqual(len(virtual), 41)
        for name in ("StreamMemory", "StreamFile", "StreamVariants"):
            copies = [c.name for c in self.tree.find("Root." + name).children if "spawn" in c.generated]
            self.assertEqual(copies, virtual, name)


class PhysicsBox2DDescriptionTest(unittest.TestCase):
    """The 2-D physics module: its table of look-ups, walked as its registration walks it."""

    @classmethod
    def setUpClass(cls):
        cls.names, cls.tree = load(API_DIR)
        cls.module = cls.tree.find("PhysicsBox2D")
        cls.tree.spawn(cls.tree.root)
        cls.blocks = registration(cls.module)

    def test_look_ups_names_and_held_nodes(self):
        lookups = [n.path() for _, d, g in self.blocks for n in d + g]
        self.assertEqual(len(lookups), 89)
        self.assertEqual(len(set(lookups)), 79)
        self.assertEqual(sum(len(d) for _, d, _ in self.blocks), 37)
        self.assertEqual(lookups[0], "PhysicsBox2D.Axis")
        self.assertEqual(lookups[-2:], ["PhysicsBox2D.Physics._Set_Time"] * 2)

    def test_blocks_follow_the_description(self):
        got = [(owner, len(d) + len(g), len(d)) for owner, d, g in self.blocks]
        self.assertEqual(got, [("Root", 1, 1), ("Config", 6, 3), ("BodyUserDataPositionLimit", 13, 4),
                               ("BodyUserData", 39, 5), ("Physics", 30, 24), ("Root", 0, 0)])

    def test_the_world_takes_the_twenty_virtual_members_of_the_game_interface(self):
        physics = self.tree.find("Game.Physics")
        virtual = [c.name for c in physics.children if "virtual" in c.flags]
        copies = [c.name for c in self.tree.find("PhysicsBox2D.Physics").children if "spawn" in c.generated]
        self.assertEqual(len(virtual), 20)
        self.assertEqual(copies, virtual)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        API_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
