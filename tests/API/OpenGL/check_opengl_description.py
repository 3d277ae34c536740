#!/usr/bin/env python3
"""Checks the OpenGL API description against the OpenGL registration's counts.

The description is read and spawned with the model of the Root check, then walked by the OpenGL registration's
rules: every described member, enum, event, copy marker and creation node is a registered record; every accessor
node of a property is an accessor record (a "_Set_" node twice); a redeclared ("override") member, as the render
context's interface, has no accessor node. Per block and in total the counts must be those the registration is
built for, and the enumerations must agree with the module's name tables in OpenGLEnums.h and OpenGLEnums.cpp.

Usage: check_opengl_description.py [API folder]   (default: the repository's API/)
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

MODULE_ENUMS = ["Texture", "Target", "Factor", "Format", "Func", "Mode", "Type", "Cap", "CullMode", "FrontFaceMode",
                "Error", "ObjectParam", "TexParameter", "TexParameterFilter", "TexParameterWrap", "ShaderType", "Test",
                "ClearFlags"]
GL_CALLS = [
    "ActiveTexture", "AttachShader", "BindTexture", "BlendFunc", "Clear", "ClearColor", "ClearDepth", "ClearStencil",
    "ColorMask", "CompileShader", "CopyTexImage2D", "CreateProgram", "CreateShader", "CullFace", "DeleteProgram",
    "DeleteShader", "DeleteTextures", "DepthFunc", "DepthMask", "DepthRange", "Disable", "DisableVertexAttribArray",
    "DrawArrays", "Enable", "EnableVertexAttribArray", "FrontFace", "GetAttribLocation", "GetError",
    "GetProgramInfoLog", "GetShaderInfoLog", "GetUniformLocation", "LinkProgram", "ShaderSource", "StencilFunc",
    "StencilMask", "StencilOp", "TexParameteri", "Uniform1f", "Uniform1i", "UseProgram", "ValidateProgram",
    "Viewport"]

# (block, look-ups, registered nodes), in registration order.
EXPECTED_BLOCKS = [
    ("module hooks", 2, 2), ("VRSystem", 1, 1), ("Config", 6, 3), ("enums", 18, 18),
    ("ModelMaterial", 45, 12), ("ModelMeshVertex", 91, 28), ("ModelMesh", 93, 11), ("ModelAnimation", 9, 3),
    ("ModelNodeAnimationKeyVector3", 9, 3), ("ModelNodeAnimationKeyVector4", 9, 3), ("ModelNodeAnimation", 46, 4),
    ("ModelNode", 62, 8), ("RFModel", 102, 20),
    ("FreeTypeFontGlyph", 13, 4), ("RFFreeTypeFont", 29, 12), ("FontGlyph", 9, 3), ("RFFont", 26, 12),
    ("ShaderData", 5, 5), ("ResourceShaderParametersMetadata", 18, 6), ("Shader", 22, 13), ("ShaderVariable", 21, 6),
    ("RFShader", 161, 43), ("RFTexture", 51, 21), ("Surface", 27, 9),
    ("RenderContext", 32, 32), ("HitTestResult", 14, 5), ("RendererWindow", 37, 8), ("VRJoint", 1, 1),
    ("Renderer", 247, 63), ("module functions", 44, 44),
]
EXPECTED_TOTALS = {"look-ups": 1250, "distinct nodes": 1056, "registered": 403, "accessor nodes": 653,
                   "accessor records": 847, "type nodes": 25, "creators": 13, "native callers": 230}
ARRAY_PREFIXES = ["_GetAt_", "_GetBackAt_", "_Size_", "_Add_", "_InsertAt_", "_Insert_", "_RemoveAt_", "_Remove_",
                  "_SetAt_", "_SetBackAt_", "_Clear_"]
EXPECTED_ACCESSORS = dict({"_Get_": 181, "_Branch_": 14, "_Set_": 194}, **{p: 24 for p in ARRAY_PREFIXES})
EXPECTED_NATIVE = {"constructors": 33, "setters": 194, "other": 3}

# Type registration order, and the classes that get a creator.
TYPE_ORDER = [
    "Config", "ModelMaterial", "ModelMeshVertex", "ModelMesh", "ModelAnimation", "ModelNodeAnimationKeyVector3",
    "ModelNodeAnimationKeyVector4", "ModelNodeAnimation", "ModelNode", "RFModel", "FreeTypeFontGlyph",
    "RFFreeTypeFont", "FontGlyph", "RFFont", "ShaderData", "ResourceShaderParametersMetadata", "Shader",
    "ShaderVariable", "RFShader", "RFTexture", "Surface", "RenderContext", "HitTestResult", "RendererWindow",
    "Renderer"]
CREATABLE = ["Config", "RFModel", "RFFreeTypeFont", "RFFont", "ShaderData", "ResourceShaderParametersMetadata",
             "Shader", "RFShader", "RFTexture", "Surface", "RenderContext", "RendererWindow", "Renderer"]
BASES = {"Config": "Root.Config", "RFModel": "Root.ResourceFormat", "RFFreeTypeFont": "Root.ResourceFormat",
         "RFFont": "Root.ResourceFormat", "ShaderData": "Root.Instance", "Shader": "Root.ObjectResource",
         "RFShader": "Root.ResourceFormat", "RFTexture": "Root.ResourceFormat", "RenderContext": "GUI.RenderContext",
         "Renderer": "GUI.Renderer"}
RESOURCE_OPERATIONS = ["GetPriority", "FileFilters", "CanImport", "CanExport", "Import", "Export", "Initialize",
                       "Terminate"]
# Registered nodes with all slots null.
NULL_SLOTS = ["OpenGL.ShaderData.ProgramVertex", "OpenGL.ShaderData.ProgramFragment", "OpenGL.RFModel._Copy",
              "OpenGL.ShaderData._Copy", "OpenGL.RFShader._Copy", "OpenGL.RFTexture._Copy",
              "OpenGL.Renderer.RenderPhase"]
# Argument counts of the script functions: (least, most).
ARGUMENT_COUNTS = {
    "OpenGL.CreateTexture": (3, 5), "OpenGL.GetTextDimensions": (2, 6),
    "OpenGL.ModelMeshVertex._New2": (2, 5), "OpenGL.ModelMeshVertex._New3": (6, 14),
    "OpenGL.ModelMeshVertex._New4": (1, 4), "OpenGL.ModelMeshVertex._New5": (3, 7),
    "OpenGL.ModelMeshVertex._New6": (2, 2), "OpenGL.ModelMeshVertex._New7": (5, 5),
    "OpenGL.Surface._New2": (2, 3), "OpenGL.HitTestResult._New2": (1, 3),
    "OpenGL.RenderContext.DrawMesh": (1, 5), "OpenGL.RenderContext.DrawTextEx": (3, 8),
    "OpenGL.RenderContext.Clear": (0, 1), "OpenGL.RenderContext.DrawImage": (2, 4),
    "OpenGL.RenderContext.DrawPath": (2, 3), "OpenGL.RenderContext.DrawPolygon": (3, 3),
    "OpenGL.RenderContext.DrawBezier": (5, 5), "OpenGL.RenderContext.DrawText": (3, 5),
    "OpenGL.RenderContext.GetTextDimensions": (1, 3), "OpenGL.RenderContext.DrawModel": (5, 7),
    "OpenGL.RenderContext.Draw3DEllipse": (6, 6), "OpenGL.RenderContext.Draw3DBox": (5, 5),
    "OpenGL.Renderer.ChangeTexture": (3, 3), "OpenGL.Renderer.ApplyUniforms": (1, 1),
    "OpenGL.Renderer.ChangeLight": (12, 12), "OpenGL.Renderer.CreateHitTestResult": (1, 2),
    "OpenGL.Renderer.ChangeZBias": (1, 1), "OpenGL.Renderer.Prepare": (0, 0), "OpenGL.Renderer.Render": (2, 2),
    "OpenGL.Renderer.HitTest": (2, 4), "OpenGL.Shader.Permutate": (1, 1), "OpenGL.Shader.FindURI": (1, 3),
    "OpenGL.ModelMesh.UpdateMetrics": (0, 0), "OpenGL.RFFont.AddCharacters": (1, 1),
}
GL_ARGUMENTS = [1, 2, 2, 2, 1, 4, 1, 1, 4, 1, 8, 0, 1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 3, 1, 1, 1, 2, 0, 1, 1, 2, 1, 3, 3,
                1, 3, 3, 2, 2, 1, 1, 4]


def accessors(prop):
    """A property's accessor records in registration order; a redeclared one has none."""
    if "override" in prop.flags:
        return []
    return base.generated_records(prop)


def registration(module):
    """(block name, registered nodes, accessor records), in the order of the member registration."""
    blocks = []
    run_name, run = None, []

    def close():
        nonlocal run_name, run
        if run:
            blocks.append((run_name, run, []))
        run_name, run = None, []

    for child in module.children:
        if child.kind == "class":
            close()
            registered = [c for c in child.children if base.declared(c)]
            records = [a for c in registered if c.kind == "property" for a in accessors(c)]
            blocks.append((child.name, registered, records))
        elif base.declared(child):
            if child.kind == "function" and child.name.startswith("Plugin"):
                name = "module hooks"
            elif child.kind == "function":
                name = "module functions"
            elif child.name in MODULE_ENUMS:
                name = "enums"
            else:
                name = child.name
            if name != run_name:
                close()
                run_name = name
            run.append(child)
    close()
    return blocks


def prefix(node):
    return "_" + node.name.split("_")[1] + "_"


class OpenGLDescriptionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.names, cls.tree = base.load(API_DIR)
        cls.module = cls.tree.find("OpenGL")
        cls.tree.spawn(cls.tree.root)
        cls.blocks = registration(cls.module)
        cls.registered = [n for _, r, _ in cls.blocks for n in r]
        cls.records = [n for _, _, a in cls.blocks for n in a]

    def node(self, path):
        found = self.tree.find(path)
        self.assertIsNotNone(found, path)
        return found

    def test_blocks_in_registration_order(self):
        got = [(name, len(r) + len(a), len(r)) for name, r, a in self.blocks]
        self.assertEqual(got, EXPECTED_BLOCKS)

    def test_totals(self):
        lookups = self.registered + self.records
        accessor_nodes = {n.path(): n for n in self.records}
        kinds = {}
        for node in accessor_nodes.values():
            kinds[prefix(node)] = kinds.get(prefix(node), 0) + 1
        classes = [c for c in self.module.children if c.kind == "class"]
        constructors = [n for n in self.registered if "constructor" in n.generated]
        setters = [n for n in accessor_nodes.values() if n.name.startswith("_Set_")]
        others = [n for n in self.registered if n.path() in
                  ("OpenGL.PluginInit", "OpenGL.PluginTerminate", "OpenGL.Renderer.Tick")]
        totals = {"look-ups": len(lookups), "distinct nodes": len({n.path() for n in lookups}),
                  "registered": len(self.registered), "accessor nodes": len(accessor_nodes),
                  "accessor records": len(self.records), "type nodes": len(classes),
                  "creators": sum(1 for c in classes if c.name in CREATABLE),
                  "native callers": len(constructors) + len(setters) + len(others)}
        self.assertEqual(totals, EXPECTED_TOTALS)
        self.assertEqual(kinds, EXPECTED_ACCESSORS)
        self.assertEqual({"constructors": len(constructors), "setters": len(setters), "other": len(others)},
                         EXPECTED_NATIVE)
        # Only setter nodes are looked up twice.
        twice = {p for p in accessor_nodes if sum(1 for n in self.records if n.path() == p) == 2}
        self.assertEqual(twice, {n.path() for n in setters})

    def test_types_in_registration_order_with_their_bases(self):
        classes = [c for c in self.module.children if c.kind == "class"]
        self.assertEqual([c.name for c in classes], TYPE_ORDER)
        for c in classes:
            self.assertEqual(c.type_text, BASES.get(c.name, ""), c.name)
            record = c.name not in CREATABLE
            self.assertEqual("struct" in c.flags, record, c.name)
            self.assertEqual(self.tree.child(c, "_Clone") is not None, not record, c.name)
            self.assertIsNotNone(self.tree.child(c, "_New"), c.name)

    def test_module_members(self):
        hooks = [n.name for n in self.blocks[0][1]]
        self.assertEqual(hooks, ["PluginInit", "PluginTerminate"])
        functions = [n.name for n in self.blocks[-1][1]]
        self.assertEqual(functions, ["CreateTexture", "GetTextDimensions"] + GL_CALLS)
        for name, count in zip(GL_CALLS, GL_ARGUMENTS):
            self.assertEqual(base.argument_range(self.node("OpenGL." + name)), (count, count), name)
        self.assertTrue(all("static" in n.flags for n in self.blocks[0][1] + self.blocks[-1][1]))
        self.assertEqual([n.name for n in self.blocks[3][1]], MODULE_ENUMS)

    def test_argument_counts(self):
        for path, expected in ARGUMENT_COUNTS.items():
            node = self.constructor_source(path) or self.node(path)
            self.assertEqual(base.argument_range(node), expected, path)

    def constructor_source(self, path):
        """The unnamed declaration a numbered constructor is made from."""
        owner_path, _, name = path.rpartition(".")
        if not re.fullmatch(r"_New\d+", name):
            return None
        owner = self.node(owner_path)
        declared = [c for c in owner.children if c.kind == "function" and c.name == "" and c.children]
        return declared[int(name[4:]) - 2]

    def test_registered_examples(self):
        config = [n.path() for n in self.blocks[2][1] + self.blocks[2][2]]
        self.assertEqual(config, ["OpenGL.Config.VRSupport", "OpenGL.Config._New", "OpenGL.Config._Clone",
                                  "OpenGL.Config._Get_VRSupport", "OpenGL.Config._Set_VRSupport",
                                  "OpenGL.Config._Set_VRSupport"])
        renderer = dict((name, (r, a)) for name, r, a in self.blocks)["Renderer"]
        names = {n.name for n in renderer[0] + renderer[1]}
        self.assertIn("_Branch_CurrentDepth", names)
        self.assertNotIn("_Get_CurrentDepth", names)
        self.assertIn("_Get_ProjectionInfo", names)
        self.assertNotIn("_Set_ProjectionInfo", names)
        self.assertIn("readonly", self.node("OpenGL.Renderer.ProjectionInfo").flags)
        self.assertIn("OpenGL.Renderer.Tick", [n.path() for n in renderer[0]])
        self.assertIn("tick", self.node("OpenGL.Renderer.Tick").flags)
        model = dict((name, (r, a)) for name, r, a in self.blocks)["RFModel"]
        self.assertEqual([n.name for n in model[0]][-8:], RESOURCE_OPERATIONS)
        self.assertIn("_Branch_Primed", [n.name for n in model[1]])
        font = dict((name, (r, a)) for name, r, a in self.blocks)["RFFreeTypeFont"]
        self.assertEqual([n.name for n in font[1]][-3:],
                         ["_Get_GlyphImages", "_Set_GlyphImages", "_Set_GlyphImages"])

    def test_null_slot_nodes(self):
        for path in NULL_SLOTS:
            node = self.node(path)
            self.assertIn(node, self.registered, path)
            self.assertIn(node.kind, ("function", "event", "enum"), path)
        copies = [n.path() for n in self.registered if n.name == "_Copy"]
        self.assertEqual(copies, ["OpenGL.RFModel._Copy", "OpenGL.ShaderData._Copy", "OpenGL.RFShader._Copy",
                                  "OpenGL.RFTexture._Copy"])

    def test_shader_find_uri_follows_finish(self):
        shader = dict((name, r) for name, r, _ in self.blocks)["Shader"]
        names = [n.name for n in shader]
        self.assertEqual(names[names.index("Finish") + 1], "FindURI")
        self.assertEqual(names, ["Permutate", "PermutationHitTest", "RFInternal", "RFShader", "_New", "_Clone",
                                 "GetNextInstance", "GetInstanceParent", "GetInstanceChildren", "Finish", "FindURI",
                                 "GetURI", "UpdateAPI"])

    def test_render_context_interface_has_no_accessor_nodes(self):
        context = self.node("OpenGL.RenderContext")
        interface = [c for c in context.children if "override" in c.flags]
        self.assertEqual(len(interface), 28)
        self.assertFalse([c.name for c in context.children if c.name.startswith(("_Get_", "_Set_", "_Branch_"))])

    def test_callback_members_are_flagged(self):
        flagged = [n.path() for n in base.walk(self.module)
                   if n.kind == "function" and n.flags & {"tick", "callback"} and not n.generated]
        self.assertEqual(flagged, ["OpenGL.Renderer.Tick"])

    def test_lookups_find_their_own_nodes(self):
        for node in self.registered + self.records:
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
        tables, flag_sets = base.read_enum_tables(API_DIR, "OpenGL")
        described = {n.name: n for n in base.walk(self.module) if n.kind in ("enum", "flags") and not n.generated}
        self.assertEqual(sorted(described), sorted(tables))
        for name, node in described.items():
            self.assertEqual([c.name for c in node.children if c.kind == "const"], tables[name], name)
            self.assertEqual(node.kind == "flags", name in flag_sets, name)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        API_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
