#!/usr/bin/env python3
"""Checks the GUI API description against the GUI registration's counts.

The description is read and spawned with the model of the Root check (the reader and the builder's hidden
members), then walked by the GUI registration's rules: every described member, enum, event and creation or copy
node is a kept entry; every hidden accessor look-up is a passing entry (a "_Set_" node twice); a redeclared
("override") member or a copy of a base class's virtual member has no hidden node of its own. Per class and in
total the counts must be those the registration is built for, and the enumerations must agree with the module's
name tables in GUIEnums.h and GUIEnums.cpp.

Usage: check_gui_description.py [API folder]   (default: the repository's API/)
"""
import importlib.util
import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "check_api_description", os.path.join(HERE, "..", "Root", "check_api_description.py"))
base = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(base)

API_DIR = os.environ.get("QEN_API_DIR") or os.path.normpath(os.path.join(HERE, "..", "..", "..", "API"))

# (class, kept entries, passing entries, node names), in registration order.
EXPECTED_CLASSES = [
    ("Config", 4, 6, 8), ("WindowResource", 9, 0, 9), ("Clipboard", 5, 23, 24), ("RenderContext", 37, 16, 48),
    ("Renderer", 3, 0, 3), ("ControlEditorData", 4, 6, 8), ("Control", 73, 103, 148), ("Button", 8, 9, 14),
    ("Textbox", 21, 45, 51), ("Label", 6, 3, 8), ("Picture", 8, 3, 10),
    ("Listbox", 23, 89, 97), ("GraphicListboxItem", 18, 42, 47), ("GraphicListbox", 58, 186, 204),
    ("DatalessListbox", 23, 45, 53), ("Toggle", 10, 9, 16), ("Scrollbar", 16, 27, 34), ("Slider", 14, 21, 28),
    ("ToolbarTool", 15, 28, 34), ("Toolbar", 10, 20, 27), ("Menu", 18, 45, 52), ("Menubar", 12, 23, 31),
    ("NotebookTab", 7, 18, 19), ("Notebook", 26, 59, 69), ("Canvas", 22, 61, 70), ("Spacer", 7, 0, 7),
    ("Popup", 7, 0, 7), ("Container", 10, 9, 16), ("Panel", 11, 15, 21), ("Window", 28, 30, 48),
    ("RFFont", 10, 0, 10), ("ResourceImageParametersMetadata", 3, 3, 5), ("RFImage", 15, 3, 17),
    ("RFImageList", 12, 14, 25), ("ImageAtlasItemSection", 6, 15, 16), ("ImageAtlasItem", 3, 17, 18),
    ("RFImageAtlas", 14, 28, 40),
]
# The sums of the member-table blocks, in the same order.
EXPECTED_BLOCK_SUMS = [(11, (178, 214, 331)), (3, (99, 317, 348)), (8, (118, 218, 275)), (8, (118, 192, 257)),
                       (7, (63, 80, 131))]
EXPECTED_MODULE = (35, 51, 43)
EXPECTED_TOTALS = {"look-ups": 1683, "distinct names": 1420, "kept": 611, "passing": 1072, "hidden names": 809,
                   "slot stores": 1932, "native callers": 311}
EXPECTED_CREATION = {"_New": 36, "_New2": 2, "_Clone": 31, "_Copy": 10}
EXPECTED_NATIVE = {"_Set_": 263, "_New": 36, "_New2": 2, "other": 10}

MODULE_ORDER = [
    "PluginInit", "PluginValidate", "PluginStart", "PluginStop", "PluginDone", "PluginTerminate", "Config",
    "WindowResource", "FontFamilies", "EmptyImage", "DefaultStylesheet", "EditorStylesheet", "DoEvents", "GetKey",
    "ShowAlertBox", "ShowWarningBox", "ShowQuestionBox", "ShowErrorBox", "FileDialogFlags", "FileDialogSelection",
    "ShowOpenFileDialog", "ShowSaveFileDialog", "ColorDialogFlags", "ColorDialogSelection", "ColorDialogSelectionHDR",
    "ShowColorDialog", "InputText", "ShowInputDialog", "GetTextDimensions", "CreateImage", "Clipboard", "LogCallback",
    "Tick", "RenderContext", "Renderer", "ActiveRenderer", "ControlEditorData", "CursorIcon", "Control", "Button",
    "Textbox", "Label", "Picture", "Listbox", "GraphicListboxItem", "GraphicListbox", "DatalessListbox", "Toggle",
    "Scrollbar", "Slider", "ToolbarTool", "Toolbar", "Menu", "Menubar", "NotebookTab", "Notebook", "CanvasClearing",
    "Canvas", "Spacer", "Popup", "Container", "Panel", "Window", "Windows", "RFFont",
    "ResourceImageParametersMetadata", "RFImage", "RFImageList", "ImageAtlasItemSection", "ImageAtlasItem",
    "RFImageAtlas", "TestColor"]
PLUGIN_HOOKS = ["PluginInit", "PluginValidate", "PluginStart", "PluginStop", "PluginDone", "PluginTerminate"]
# Kept nodes with a native caller besides the creation nodes.
NATIVE_MEMBERS = ["GUI." + h for h in PLUGIN_HOOKS] + ["GUI.LogCallback", "GUI.Tick", "GUI.TestColor",
                                                       "GUI.Renderer.Tick"]
CALLBACK_MAKERS = ["GUI.PluginValidate", "GUI.PluginStart", "GUI.LogCallback", "GUI.Tick", "GUI.Renderer.Tick"]
STRUCTURES = ["Clipboard", "ControlEditorData", "GraphicListboxItem", "NotebookTab", "ImageAtlasItemSection",
              "ImageAtlasItem"]
REDECLARED = {"Picture": ["Font", "TextColor"], "Spacer": ["Font", "TextColor"],
              "Window": ["TooltipText", "Font", "BackgroundColor", "TextColor"]}


def kept(node):
    return base.declared(node)


def passing(prop):
    """A property's hidden look-ups in registration order; a redeclared one has none."""
    if "override" in prop.flags:
        return []
    return base.generated_records(prop)


def registration(module):
    """(owner, kept, passing) blocks: one per class, and the module's own block last."""
    blocks = []
    module_kept, module_passing = [], []
    for child in module.children:
        if child.kind == "class":
            k = [c for c in child.children if kept(c)]
            p = [h for c in k if c.kind == "property" for h in passing(c)]
            blocks.append((child.name, k, p))
        elif kept(child):
            module_kept.append(child)
            if child.kind == "property":
                module_passing += passing(child)
    blocks.append(("GUI", module_kept, module_passing))
    return blocks


def stores(node):
    """The slot stores of a kept entry."""
    if node.kind in ("event", "enum", "flags") or node.name == "_Copy":
        return 0
    if node.kind == "property":
        return 1 if "readonly" in node.flags else 2
    if "constructor" in node.generated:
        return 2
    count = 1
    if node.path() in NATIVE_MEMBERS:
        count += 1
    if node.path() in CALLBACK_MAKERS:
        count += 1
    return count


class GUIDescriptionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.names, cls.tree = base.load(API_DIR)
        cls.module = cls.tree.find("GUI")
        cls.tree.spawn(cls.tree.root)
        cls.blocks = registration(cls.module)

    def all_lookups(self):
        return [n for _, k, p in self.blocks for n in k + p]

    def test_module_members_and_classes_stand_in_registration_order(self):
        order = [c.name for c in self.module.children if c.kind == "class" or kept(c)]
        self.assertEqual(order, MODULE_ORDER)

    def test_every_class_row_of_the_member_tables(self):
        rows = []
        for owner, k, p in self.blocks[:-1]:
            names = {n.path() for n in k + p}
            rows.append((owner, len(k), len(p), len(names)))
        self.assertEqual(rows, EXPECTED_CLASSES)
        start = 0
        for size, sums in EXPECTED_BLOCK_SUMS:
            part = rows[start:start + size]
            self.assertEqual(tuple(sum(r[i] for r in part) for i in (1, 2, 3)), sums, part[0][0])
            start += size

    def test_the_module_block(self):
        owner, k, p = self.blocks[-1]
        hidden = {n.path() for n in p}
        self.assertEqual((len(k), len(p), len(hidden)), EXPECTED_MODULE)

    def test_totals(self):
        lookups = self.all_lookups()
        kept_nodes = [n for _, k, _ in self.blocks for n in k]
        passing_nodes = [n for _, _, p in self.blocks for n in p]
        setters = {n.path() for n in passing_nodes if n.name.startswith("_Set_")}
        natives = len(setters) + sum(1 for n in kept_nodes if "constructor" in n.generated) + \
            sum(1 for n in kept_nodes if n.path() in NATIVE_MEMBERS)
        totals = {"look-ups": len(lookups), "distinct names": len({n.path() for n in lookups}),
                  "kept": len(kept_nodes), "passing": len(passing_nodes),
                  "hidden names": len({n.path() for n in passing_nodes}),
                  "slot stores": sum(stores(n) for n in kept_nodes) + len(passing_nodes),
                  "native callers": natives}
        self.assertEqual(totals, EXPECTED_TOTALS)
        self.assertEqual(len(setters), EXPECTED_NATIVE["_Set_"])
        creation = {}
        for n in kept_nodes:
            if n.name in EXPECTED_CREATION:
                creation[n.name] = creation.get(n.name, 0) + 1
        self.assertEqual(creation, EXPECTED_CREATION)
        self.assertEqual(sorted(n.path() for n in kept_nodes if n.path() in NATIVE_MEMBERS), sorted(NATIVE_MEMBERS))

    def test_lookups_find_their_own_nodes(self):
        for node in self.all_lookups():
            self.assertIs(self.tree.find(node.path()), node, node.path())

    def test_structures_and_creation_nodes(self):
        for owner, k, _ in self.blocks[:-1]:
            node = self.tree.find("GUI." + owner)
            self.assertEqual("struct" in node.flags, owner in STRUCTURES, owner)
            names = [c.name for c in k]
            if owner in STRUCTURES:
                self.assertNotIn("_Clone", names, owner)
            self.assertEqual("_New" in names, owner != "Clipboard", owner)
        clipboard = self.tree.find("GUI.Clipboard")
        self.assertTrue(all("static" in c.flags for c in clipboard.children if c.kind in ("function", "property")))

    def test_redeclared_members_have_no_hidden_nodes(self):
        for owner, members in REDECLARED.items():
            node = self.tree.find("GUI." + owner)
            names = {c.name for c in node.children}
            for member in members:
                self.assertIn("override", self.tree.child(node, member).flags, owner + "." + member)
                self.assertNotIn("_Get_" + member, names)
                self.assertNotIn("_Set_" + member, names)
        self.assertIsNotNone(self.tree.find("GUI.Control._Get_Font"))
        self.assertIsNotNone(self.tree.find("GUI.Control._Branch_Visible"))
        self.assertIsNone(self.tree.find("GUI.Picture._Get_Font"))

    def test_callback_members_are_flagged(self):
        flagged = [n.path() for n in base.walk(self.module)
                   if n.kind == "function" and n.flags & {"tick", "callback"} and not n.generated]
        self.assertEqual(sorted(flagged), sorted(CALLBACK_MAKERS))
        self.assertEqual({n.path() for n in base.walk(self.module) if "tick" in n.flags and not n.generated},
                         {"GUI.Tick", "GUI.Renderer.Tick"})

    def test_every_type_reference_resolves(self):
        unresolved = {n.type_text for n in base.walk(self.module)
                      if n.type_text and self.tree.find(n.type_text) is None}
        self.assertEqual(unresolved, set())

    def test_enumerations_agree_with_the_name_tables(self):
        tables, flag_sets = base.read_enum_tables(API_DIR, "GUI")
        described = {n.name: n for n in base.walk(self.module) if n.kind in ("enum", "flags") and not n.generated}
        self.assertEqual(sorted(described), sorted(tables))
        for name, node in described.items():
            self.assertEqual([c.name for c in node.children if c.kind == "const"], tables[name], name)
            self.assertEqual(node.kind == "flags", name in flag_sets, name)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        API_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
