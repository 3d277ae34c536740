#!/usr/bin/env python3
"""Checks the Game API description against the Game registration's counts.

The description is read and spawned with the model of the Root check, then walked the way the Game member
registration walks it: every declared member, enum, event, copy marker, creation node and repeated base member is a
held record; every hidden node of a property is a hidden record (a "_Set_" node twice); a repeated member (spawned
from the base or redeclared with "override") has no hidden node. Per class and in total the counts must be those
the registration is built for, and the enumerations must agree with the name tables of the generated
GameEnums.gen.h/.cpp.

Usage: check_game_description.py [API folder]   (default: the repository's API/)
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

# (class, look-ups, held) in registration order; "module" gathers the module-level nodes.
EXPECTED_CLASSES = [
    ("module", 16, 15), ("Input", 32, 10), ("Keybind", 67, 15), ("KeybindsData", 35, 9), ("Keybinds", 9, 9),
    ("GameCursor", 23, 8), ("ConfigCanvas", 20, 3), ("GameCanvas", 62, 11), ("GameState", 79, 11),
    ("HologramParameters", 116, 36), ("ResourceHologramParametersMetadata", 6, 3), ("Shape", 8, 4),
    ("ShapeCapsule", 19, 7), ("ShapeBox", 24, 9), ("PhysicsShape", 13, 4), ("Physics", 30, 24),
    ("SpriteSequenceKey", 18, 6), ("SpriteSequenceKeyPosition", 9, 3), ("SpriteSequenceKeyScale", 9, 3),
    ("SpriteSequenceKeyOrientation", 9, 3), ("SpriteSequenceKeyColor", 9, 3), ("SpriteSequenceTrack", 128, 26),
    ("SpriteSequenceResult", 17, 5), ("SpriteSequence", 31, 9), ("SpritePose", 39, 12), ("SpriteTile", 64, 17),
    ("SpriteAnimationFrame", 16, 6), ("SpriteAnimation", 23, 5), ("SpriteAsset", 56, 10), ("SpriteData", 124, 20),
    ("Sprite", 9, 9), ("SceneResource", 9, 9), ("PhysicsForce", 13, 4), ("Object", 285, 86), ("Light", 77, 25),
    ("Scene", 167, 62), ("ActorLayer", 18, 6), ("ActorPose", 30, 9), ("Actor", 49, 15), ("Hologram", 30, 12),
    ("Tilepatch", 95, 30), ("Label", 48, 17), ("Speaker", 6, 6), ("Camera", 118, 48), ("View", 115, 51),
    ("Location", 10, 4), ("RenderGroup", 13, 4), ("Config", 98, 15),
]
# Stores per class (ScripterCaller, LuaCaller, LuaSetter) once every native exists, late stores included.
EXPECTED_STORES = {
    "module": (4, 10, 0), "Input": (8, 25, 7), "Keybind": (7, 58, 6), "KeybindsData": (6, 29, 5),
    "Keybinds": (1, 9, 0), "GameCursor": (6, 18, 5), "ConfigCanvas": (3, 18, 2), "GameCanvas": (7, 56, 6),
    "GameState": (10, 72, 8), "HologramParameters": (24, 87, 23), "ResourceHologramParametersMetadata": (2, 5, 1),
    "Shape": (1, 7, 1), "ShapeCapsule": (5, 15, 4), "ShapeBox": (6, 19, 5), "PhysicsShape": (4, 10, 3),
    "Physics": (2, 28, 2), "SpriteSequenceKey": (5, 14, 4), "SpriteSequenceKeyPosition": (3, 7, 2),
    "SpriteSequenceKeyScale": (3, 7, 2), "SpriteSequenceKeyOrientation": (3, 7, 2),
    "SpriteSequenceKeyColor": (3, 7, 2), "SpriteSequenceTrack": (20, 108, 19), "SpriteSequenceResult": (5, 13, 4),
    "SpriteSequence": (4, 27, 3), "SpritePose": (5, 34, 4), "SpriteTile": (12, 52, 11),
    "SpriteAnimationFrame": (4, 13, 3), "SpriteAnimation": (3, 21, 2), "SpriteAsset": (9, 48, 8),
    "SpriteData": (17, 107, 16), "Sprite": (1, 9, 0), "SceneResource": (1, 9, 0), "PhysicsForce": (4, 10, 3),
    "Object": (53, 221, 52), "Light": (11, 59, 12), "Scene": (22, 132, 38), "ActorLayer": (6, 14, 4),
    "ActorPose": (9, 23, 7), "Actor": (5, 45, 5), "Hologram": (7, 24, 7), "Tilepatch": (19, 77, 19),
    "Label": (11, 38, 11), "Speaker": (1, 6, 1), "Camera": (17, 93, 34), "View": (15, 87, 32),
    "Location": (4, 8, 2), "RenderGroup": (4, 10, 3), "Config": (14, 85, 13),
}
EXPECTED_TOTALS = {"look-ups": 2301, "distinct names": 1959, "twice": 342, "held": 718, "hidden": 1583,
                   "array properties": 48, "repeated": 61, "ScripterCaller": 396, "LuaCaller": 1881,
                   "LuaSetter": 403}
# Object classes made through Func__New; the record types and the two abstract classes have no creator.
RECORDS = ["Input", "ConfigCanvas", "HologramParameters", "PhysicsShape", "SpriteSequenceKeyPosition",
           "SpriteSequenceKeyScale", "SpriteSequenceKeyOrientation", "SpriteSequenceKeyColor", "SpriteSequenceResult",
           "PhysicsForce", "ActorLayer", "ActorPose", "Location", "RenderGroup"]
ABSTRACT = ["Shape", "Physics"]
MODULE_NODES = ["PluginValidate", "PluginStart", "PluginStop", "PluginDone", "GamepadAction", "VRAction",
                "CursorAction", "State", "GetGridCoordByVector", "GetGridVectorByCoord", "PhysicsType",
                "PhysicsQueued", "SpriteSequenceShared", "RenderGroupSorting", "CameraProjection"]
NATIVE_METHODS = ["Game.PluginValidate", "Game.PluginStart", "Game.PluginStop", "Game.PluginDone",
                  "Game.GameState.Tick", "Game.Scene.SceneTick"]
LATE = ["Game.PluginValidate", "Game.PluginStart", "Game.GameState.Tick", "Game.Scene.SceneTick"]
RESOURCE_OPERATIONS = ["GetNextInstance", "GetInstanceParent", "GetInstanceChildren", "Finish", "FindURI", "GetURI",
                       "UpdateAPI"]
OVERRIDABLE = ["BoundingBox", "DrawProcess", "Draw", "Tick"]
OBJECT_ITEMS = ["Light", "Scene", "Actor", "Hologram", "Tilepatch", "Label", "Speaker", "Camera", "View"]
PARENT_LINKS = ["Shape", "SpriteSequenceTrack", "SpriteSequence", "SpritePose", "SpriteTile", "SpriteAnimationFrame",
                "SpriteAnimation"]
# Argument counts of the script functions: (least, most).
ARGUMENT_COUNTS = {
    "Game.Object.GetAllChildren": (0, 1), "Game.Object.Push": (2, 3), "Game.Object.Slide": (2, 3),
    "Game.Object.Move": (3, 3), "Game.SpriteSequenceTrack.GetKeyframe": (2, 3),
    "Game.SpriteSequenceTrack.SetKeyframe": (2, 3), "Game.SpriteSequenceTrack.Draw": (7, 8), "Game.HologramParameters.Draw": (10, 10),
    "Game.SpriteSequence.GetAllTracks": (0, 1), "Game.Actor.PlayPose": (1, 6), "Game.ActorLayer._New2": (2, 4),
    "Game.ActorPose._New2": (1, 6), "Game.Location._New2": (2, 2), "Game.GetGridCoordByVector": (4, 4),
    "Game.GetGridVectorByCoord": (4, 4), "Game.Keybind.IsHeld": (1, 1), "Game.GameCanvas.EnsureView": (2, 3),
    "Game.Shape.Intersect": (1, 1), "Game.ShapeBox.ExpandVector": (1, 1), "Game.Physics.Move": (4, 4),
    "Game.Physics.CollisionEvent": (3, 3), "Game.Physics.Step": (0, 0),
}


def hidden(prop):
    """A property's hidden look-ups in registration order; a repeated one has none."""
    if "override" in prop.flags:
        return []
    return base.generated_records(prop)


def is_array(prop):
    return "array" in prop.flags and "override" not in prop.flags and "spawn" not in prop.generated


def repeated(node):
    return "override" in node.flags or "spawn" in node.generated


def registration(module):
    """(owner, held records, hidden records) in registration order; module-level runs are owned by "module"."""
    blocks = []
    for child in module.children:
        if child.kind == "class":
            held = [c for c in child.children if base.declared(c)]
            records = [h for c in held if c.kind == "property" for h in hidden(c)]
            blocks.append((child.name, held, records))
        elif base.declared(child):
            blocks.append(("module", [child], []))
    tail = [h for c in module.children if c.kind == "property" and base.declared(c) for h in hidden(c)]
    blocks.append(("module", [], tail))
    return blocks


def by_owner(blocks):
    """Blocks merged per owner, in the order of each owner's first block."""
    merged = {}
    for name, held, records in blocks:
        entry = merged.setdefault(name, ([], []))
        entry[0].extend(held)
        entry[1].extend(records)
    return merged


def stores(owner, held, records):
    """The stores the registration makes on an owner's records once every native exists."""
    scripter = lua = setter = 0
    for node in held:
        if node.kind == "property":
            lua += 1
            setter += "readonly" not in node.flags
        elif node.kind == "function":
            if "constructor" in node.generated:
                scripter += 1
                lua += 1
            elif node.name in ("_Copy", "_Equal"):
                pass
            else:
                lua += 1
                scripter += node.path() in NATIVE_METHODS
                lua += node.path() in LATE
    seen = set()
    for node in records:
        if node.name.startswith("_Set_"):
            if node.path() in seen:
                lua += 1
            else:
                scripter += 1
                seen.add(node.path())
        else:
            lua += 1
    return scripter, lua, setter


class GameDescriptionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.names, cls.tree = base.load(API_DIR)
        cls.module = cls.tree.find("Game")
        cls.tree.spawn(cls.tree.root)
        cls.blocks = registration(cls.module)
        cls.owners = by_owner(cls.blocks)
        cls.held = [n for _, h, _ in cls.blocks for n in h]
        cls.records = [n for _, _, r in cls.blocks for n in r]

    def node(self, path):
        found = self.tree.find(path)
        self.assertIsNotNone(found, path)
        return found

    def test_per_class_look_ups_and_held_nodes(self):
        got = [(name, len(h) + len(r), len(h)) for name, (h, r) in self.owners.items()]
        self.assertEqual(got, EXPECTED_CLASSES)

    def test_per_class_stores(self):
        got = {name: stores(name, h, r) for name, (h, r) in self.owners.items()}
        self.assertEqual(got, EXPECTED_STORES)

    def test_totals(self):
        lookups = self.held + self.records
        paths = [n.path() for n in lookups]
        twice = {p for p in paths if paths.count(p) == 2}
        arrays = [n for n in self.held if n.kind == "property" and is_array(n)]
        per_slot = [sum(stores(name, h, r)[i] for name, (h, r) in self.owners.items()) for i in range(3)]
        totals = {"look-ups": len(lookups), "distinct names": len(set(paths)), "twice": len(twice),
                  "held": len(self.held), "hidden": len(self.records), "array properties": len(arrays),
                  "repeated": sum(1 for n in self.held if n.kind == "property" and repeated(n)),
                  "ScripterCaller": per_slot[0], "LuaCaller": per_slot[1], "LuaSetter": per_slot[2]}
        self.assertEqual(totals, EXPECTED_TOTALS)
        self.assertTrue(all(p.split(".")[-1].startswith("_Set_") for p in twice))
        self.assertTrue(all("readonly" not in n.flags for n in arrays))
        self.assertEqual(paths[-1], "Game._Get_State")
        self.assertEqual(max(paths.count(p) for p in paths), 2)

    def test_booleans_branch_and_never_get(self):
        for prop in (n for n in self.held if n.kind == "property" and not repeated(n)):
            names = [r.name for r in hidden(prop)]
            boolean = prop.type_text == "bool"
            self.assertEqual(names[0], ("_Branch_" if boolean else "_Get_") + prop.name, prop.path())
            expected = 1 + (0 if "readonly" in prop.flags else 2) + (11 if "array" in prop.flags else 0)
            self.assertEqual(len(names), expected, prop.path())
        keybind = [n.name for n in self.owners["Keybind"][1]]
        self.assertEqual(sum(1 for n in keybind if n.endswith("_PlayerPresses")), 14)
        self.assertNotIn("_Get_PlayerPresses", keybind)

    def test_types_in_order_with_their_kinds(self):
        classes = [c for c in self.module.children if c.kind == "class"]
        self.assertEqual([c.name for c in classes], [name for name, _, _ in EXPECTED_CLASSES[1:]])
        for c in classes:
            record, abstract = c.name in RECORDS, c.name in ABSTRACT
            self.assertEqual("struct" in c.flags, record, c.name)
            self.assertEqual(self.tree.child(c, "_New") is not None, not abstract, c.name)
            self.assertEqual(self.tree.child(c, "_Clone") is not None, not (record or abstract), c.name)
            constructors = sorted(n.name for n in c.children if "constructor" in n.generated)
            expected = [] if abstract else ["_New", "_New2"] if c.name in ("ActorLayer", "ActorPose", "Location") \
                else ["_New"]
            self.assertEqual(constructors, expected, c.name)
        self.assertEqual(len(classes) - len(RECORDS) - len(ABSTRACT), 31)

    def test_module_nodes_in_their_places(self):
        order = [name if name != "module" else held[0].name for name, held, _ in self.blocks if held]
        self.assertEqual([n for n in order if n in MODULE_NODES], MODULE_NODES)
        self.assertEqual(order[:8], MODULE_NODES[:7] + ["Input"])
        place = {n: i for i, n in enumerate(order)}
        for node, before, after in [("State", "GameState", "GetGridCoordByVector"),
                                    ("GetGridVectorByCoord", "GetGridCoordByVector", "HologramParameters"),
                                    ("PhysicsType", "ShapeBox", "PhysicsQueued"),
                                    ("PhysicsQueued", "PhysicsType", "PhysicsShape"),
                                    ("SpriteSequenceShared", "SpriteSequenceKeyColor", "SpriteSequenceTrack"),
                                    ("RenderGroupSorting", "Object", "Light"),
                                    ("CameraProjection", "Speaker", "Camera")]:
            self.assertEqual((order[place[node] - 1], order[place[node] + 1]), (before, after), node)
        for name in ("PluginValidate", "PluginStart", "PluginStop", "PluginDone", "State", "GetGridCoordByVector",
                     "GetGridVectorByCoord"):
            self.assertIn("static", self.node("Game." + name).flags, name)

    def test_callback_forms(self):
        flagged = {n.path(): n.flags & {"tick", "callback"} for n in base.walk(self.module)
                   if n.kind == "function" and n.flags & {"tick", "callback"} and not n.generated}
        self.assertEqual(flagged, {"Game.PluginValidate": {"callback"}, "Game.PluginStart": {"callback"},
                                   "Game.GameState.Tick": {"tick"}, "Game.Scene.SceneTick": {"tick"}})

    def test_repeated_base_members(self):
        for name in OBJECT_ITEMS:
            held = [n.name for n in self.owners[name][0]]
            self.assertEqual(held[held.index("_Clone") + 1:], OVERRIDABLE, name)
        for name in ("Keybinds", "Sprite", "SceneResource"):
            self.assertEqual([n.name for n in self.owners[name][0]], ["_New", "_Clone"] + RESOURCE_OPERATIONS)
        for name in ("ShapeCapsule", "ShapeBox"):
            self.assertEqual([n.name for n in self.owners[name][0]][-3:], ["_New", "_Clone", "Draw"])
        for name in ("Scene", "Camera", "View"):
            redeclared = [n.name for n in self.owners[name][0] if "override" in n.flags and n.kind == "property"]
            self.assertEqual(len(redeclared), 17, name)
            self.assertEqual(redeclared[0], "RenderGroup")
        light = [n.name for n in self.owners["Light"][0] if "override" in n.flags]
        self.assertEqual(light, ["RenderGroup", "MousePressed", "MouseEntered", "MouseMoved", "MouseLeft",
                                 "MouseReleased"])

    def test_copy_and_equal_come_first(self):
        for name, (held, _) in self.owners.items():
            markers = [i for i, n in enumerate(held) if n.name in ("_Copy", "_Equal")]
            self.assertIn(markers, ([], [0]), name)
        marked = sorted(name for name, (held, _) in self.owners.items() if held and held[0].name in ("_Copy", "_Equal"))
        self.assertEqual(marked, ["KeybindsData", "Light", "Object", "Scene", "SpriteData", "SpritePose",
                                  "SpriteSequence", "SpriteSequenceTrack", "SpriteTile", "View"])

    def test_special_properties(self):
        managed = self.node("Game.HologramParameters.ManagedHolograms")
        self.assertTrue({"static", "array", "pointer"} <= managed.flags)
        for name in PARENT_LINKS:
            self.assertTrue({"parent", "weak"} <= self.node("Game.%s.Parent" % name).flags, name)
        self.assertNotIn("parent", self.node("Game.Object.Parent").flags)
        self.assertEqual(self.node("Game.State").type_text, "Game.GameState")

    def test_argument_counts(self):
        for path, expected in ARGUMENT_COUNTS.items():
            owner_path, _, name = path.rpartition(".")
            node = self.node(path)
            if re.fullmatch(r"_New\d+", name):
                node = [c for c in self.node(owner_path).children if c.kind == "function" and c.name == ""][0]
            self.assertEqual(base.argument_range(node), expected, path)

    def test_lookups_find_their_own_nodes(self):
        for node in self.held + self.records:
            self.assertIs(self.tree.find(node.path()), node, node.path())

    def test_every_type_reference_resolves(self):
        unresolved = {n.type_text for n in base.walk(self.module)
                      if n.type_text and self.tree.find(n.type_text) is None}
        self.assertEqual(unresolved, set())

    def test_sibling_names_are_unique_after_the_spawn(self):
        for node in base.walk(self.module):
            names = [c.name for c in node.children if c.name and c.kind != "arg"]
            self.assertEqual(sorted({n for n in names if names.count(n) > 1}), [], node.path())

    def test_enumerations_agree_with_the_name_tables(self):
        tables, flag_sets = base.read_enum_tables(API_DIR, "Game")
        described = {n.name: n for n in base.walk(self.module) if n.kind in ("enum", "flags") and not n.generated}
        self.assertEqual(sorted(described), sorted(tables))
        for name, node in described.items():
            self.assertEqual([c.name for c in node.children if c.kind == "const"], tables[name], name)
            self.assertEqual(node.kind == "flags", name in flag_sets, name)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        API_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
