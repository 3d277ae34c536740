"""The API reference: the committed pages are what the generator writes from the descriptions now, and every class,
member, argument and enumeration name of every description stands on its module's page, checked by a reading of
the descriptions of its own; the short lines come from the description first, then the code's comments."""

import os
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

SOURCE = os.environ.get("QEN_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
TOOL = os.path.join(SOURCE, "tools", "apidoc.py")
API = os.path.join(SOURCE, "API")


def run(*arguments):
    return subprocess.run([sys.executable, TOOL, *arguments], capture_output=True, text=True, timeout=120)


def sections(page):
    """The page cut at its "## " and "### " headings: heading text -> the lines below it."""
    out = {}
    current = None
    for line in page.split("\n"):
        if line.startswith("## ") or line.startswith("### "):
            current = line.split(" ", 1)[1].strip()
            out[current] = []
        elif current is not None:
            out[current].append(line)
    return out


def rows_of(lines, name):
    """The table rows whose first cell is the name in backquotes (a constructor's: the name and "(...)")."""
    return [line for line in lines
            if line.startswith("| `" + name + "` |") or line.startswith("| `" + name + "(...)` |")]


def row_of(lines, name):
    rows = rows_of(lines, name)
    return rows[0] if rows else None


class CommittedReference(unittest.TestCase):
    def test_the_committed_pages_are_current(self):
        result = run("--api", API, "--out", os.path.join(SOURCE, "docs", "api"), "--check")
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_the_readme_links_the_reference(self):
        with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as handle:
            self.assertTrue("(docs/api/README.md)" in handle.read(), "README.md does not link docs/api/README.md")


class Completeness(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        result = run("--api", API, "--out", cls.folder.name)
        assert result.returncode == 0, result.stderr

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def page(self, name):
        with open(os.path.join(self.folder.name, name), encoding="utf-8") as handle:
            return handle.read()

    def check_members(self, lines, node, where):
        for child in node:
            if child.tag not in ("property", "function", "event"):
                continue
            name = child.get("Name") or where
            arguments = ["`" + arg.get("Name") + ": " + arg.get("Type", "") for arg in child.findall("arg")]
            # Of overloads (a class's constructors), the row that has these arguments.
            rows = [row for row in rows_of(lines, name) if all(text in row for text in arguments)]
            self.assertTrue(rows, "%s: no row of %s %s with its arguments" % (where, child.tag, name))
            row = rows[0]
            if child.get("Type"):
                self.assertIn("`" + child.get("Type"), row, "%s.%s: its type" % (where, name))
            if child.tag == "property":
                self.check_default(row, child, where)
            for flag in filter(None, child.get("Flags", "").split(",")):
                self.assertIn(flag, row, "%s.%s: flag %s" % (where, name, flag))

    def check_default(self, row, prop, where):
        """The row's Default cell shows what the description gives: the constants' own names for an enumeration or
        flags, the text itself for anything else; a property the reference gives no default says what it holds."""
        cells = row.split(" | ")
        shown = cells[2] if len(cells) > 2 else ""
        default = prop.get("Default")
        name = where + "." + prop.get("Name", "")
        if default is None:
            handle = set(prop.get("Flags", "").split(",")) & {"pointer", "weak", "cpointer", "array"}
            self.assertTrue(handle or prop.get("Description"), name + ": no Default and no line that says")
            return
        self.assertNotEqual(shown.strip(), "", name + ": an empty Default cell")
        if default and "." in default and re.fullmatch(r"[\w.|]+", default):
            for part in default.split("|"):
                self.assertIn(part.rsplit(".", 1)[-1], shown, name)
        elif default:
            self.assertIn(default.replace("|", "\\|"), shown, name)

    def check_enum(self, found, node, uri):
        kind = "Flags" if node.tag == "flags" else "Enum"
        heading = kind + " `" + uri + "`"
        self.assertIn(heading, found, "no section " + heading)
        for index, const in enumerate(node.findall("const")):
            value = 1 << index if node.tag == "flags" else index
            self.assertIn("| `%s` | %d |" % (const.get("Name"), value), found[heading], uri)

    def test_every_description_is_on_its_modules_page(self):
        plugins = ET.parse(os.path.join(API, "plugins.xml")).getroot().findall("Plugin")
        self.assertGreater(len(plugins), 10)
        index = self.page("README.md")
        classes = 0
        for plugin in plugins:
            module = plugin.get("Name")
            with self.subTest(module):
                self.assertIn("[" + module + "](" + module + ".md)", index)
                page = self.page(module + ".md")
                found = sections(page)
                root = ET.parse(os.path.join(API, module, module + ".xml")).getroot()
                if any(child.tag in ("property", "function", "event") for child in root):
                    self.check_members(found["Module members"], root, module)
                for child in root:
                    if child.tag in ("enum", "flags"):
                        self.check_enum(found, child, module + "." + child.get("Name"))
                    elif child.tag == "type":
                        self.assertIsNotNone(row_of(found["Types"], child.get("Name")), child.get("Name"))
                    elif child.tag == "class":
                        classes += 1
                        uri = module + "." + child.get("Name")
                        self.assertIn(uri, found, "no section of class " + uri)
                        if child.get("Type"):
                            self.assertIn("Base: [`" + child.get("Type") + "`]", "\n".join(found[uri]), uri)
                        self.check_members(found[uri], child, uri)
                        for nested in child:
                            if nested.tag in ("enum", "flags"):
                                self.check_enum(found, nested, uri + "." + nested.get("Name"))
        self.assertGreater(classes, 200)

    def test_base_links_reach_a_heading(self):
        for name in os.listdir(self.folder.name):
            page = self.page(name)
            for target, fragment in re.findall(r"\]\(([A-Za-z]*\.md)?#([a-z0-9_-]+)\)", page):
                other = self.page(target) if target else page
                headings = [line.split(" ", 1)[1] for line in other.split("\n") if line.startswith("## ")]
                anchors = {re.sub(r"[^a-z0-9_ -]", "", heading.lower()).replace(" ", "-") for heading in headings}
                self.assertIn(fragment, anchors, "%s links %s#%s" % (name, target, fragment))


class StyleLines(unittest.TestCase):
    """Each class names the properties a stylesheet sets on it, in its two lines together (those it shows, those it
    does not draw): those whose declaration nearest the class, up its base chain and across modules, is flagged
    style, as a stylesheet looks a name up."""

    def test_each_class_names_what_a_stylesheet_sets(self):
        with tempfile.TemporaryDirectory() as folder:
            result = run("--api", API, "--out", folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            plugins = ET.parse(os.path.join(API, "plugins.xml")).getroot().findall("Plugin")
            classes = {}
            for plugin in plugins:
                module = plugin.get("Name")
                for child in ET.parse(os.path.join(API, module, module + ".xml")).getroot().iter("class"):
                    classes[module + "." + child.get("Name")] = (module, child)
            styled_classes = 0
            for uri, (module, node) in sorted(classes.items()):
                names = []
                for name in [p.get("Name") for owner in self.chain(uri, classes) for p in owner.findall("property")]:
                    if name not in names and self.nearest(uri, name, classes):
                        names.append(name)
                with open(os.path.join(folder, module + ".md"), encoding="utf-8") as handle:
                    lines = sections(handle.read())[uri]
                found = [line for line in lines if line.startswith(("A stylesheet sets: ", "It also sets "))]
                if not names:
                    self.assertEqual(found, [], uri)
                    continue
                styled_classes += 1
                self.assertIn(len(found), (1, 2), uri)
                listed = [name for line in found for name in re.findall(r"`([^`]+)`", line)]
                self.assertEqual(sorted(listed), sorted(names), uri)
            self.assertGreater(styled_classes, 20)

    @staticmethod
    def chain(uri, classes):
        """The class and its bases, the farthest base first."""
        out = []
        while uri in classes and classes[uri][1] not in out:
            out.insert(0, classes[uri][1])
            uri = classes[uri][1].get("Type")
        return out

    def nearest(self, uri, name, classes):
        for owner in reversed(self.chain(uri, classes)):
            for node in owner.findall("property"):
                if node.get("Name") == name:
                    return "style" in node.get("Flags", "").split(",")
        return False

    def test_a_redeclaration_without_the_flag_hides_its_bases_style(self):
        with tempfile.TemporaryDirectory() as folder:
            api = os.path.join(folder, "API")
            os.makedirs(os.path.join(api, "Toy"))
            with open(os.path.join(api, "plugins.xml"), "w") as handle:
                handle.write('<Root><Plugin Name="Toy"/></Root>')
            with open(os.path.join(api, "Toy", "Toy.xml"), "w") as handle:
                handle.write('''<namespace Name="Toy">
    <class Name="Box">
        <property Name="Width" Flags="style" Type="int" Default=""/>
        <property Name="Tint" Flags="style" Type="int" Default=""/>
        <property Name="Depth" Type="int" Default=""/>
    </class>
    <class Name="Crate" Type="Toy.Box">
        <property Name="Width" Flags="override" Type="int" Default=""/>
        <property Name="Lid" Flags="style" Type="int" Default=""/>
    </class>
    <class Name="Plain"/>
</namespace>''')
            out = os.path.join(folder, "out")
            result = run("--api", api, "--out", out)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(os.path.join(out, "Toy.md")) as handle:
                found = sections(handle.read())
            self.assertIn("A stylesheet sets: `Width`, `Tint`.", found["Toy.Box"])
            self.assertIn("A stylesheet sets: `Tint`, `Lid`.", found["Toy.Crate"])
            self.assertFalse(any(line.startswith("A stylesheet sets") for line in found["Toy.Plain"]))

    def toy(self, folder, marks):
        api = os.path.join(folder, "API")
        os.makedirs(os.path.join(api, "Toy"))
        with open(os.path.join(api, "plugins.xml"), "w") as handle:
            handle.write('<Root><Plugin Name="Toy"/></Root>')
        with open(os.path.join(api, "Toy", "Toy.xml"), "w") as handle:
            handle.write('''<namespace Name="Toy">
    <class Name="Box">
        <property Name="Width" Flags="style" Type="int" Default=""/>
        <property Name="Tint" Flags="style" Type="int" Default=""/>
        <property Name="Edge" Flags="style" Type="int" Default=""/>
    </class>
    <class Name="Crate" Type="Toy.Box">
        <property Name="Lid" Flags="style" Type="int" Default=""/>
        <property Name="Depth" Type="int" Default=""/>
    </class>
</namespace>''')
        # The marks file where the tool looks beside the API folder.
        os.makedirs(os.path.join(folder, "tools"))
        with open(os.path.join(folder, "tools", "apidoc-styles.txt"), "w") as handle:
            handle.write(marks)
        out = os.path.join(folder, "out")
        return run("--api", api, "--out", out), out

    def test_a_member_the_control_does_not_draw_or_draws_in_one_theme(self):
        """The marks say which members a class does not draw and which one theme alone shows; those it does not
        draw leave the list for a line of their own, its base's list stays whole."""
        with tempfile.TemporaryDirectory() as folder:
            result, out = self.toy(folder, "# a comment\nToy.Crate not drawn: Width,\n    Lid\n"
                                           "Toy.Crate Custom theme only: Edge  # the frame\n"
                                           "Toy.Crate System theme only: Tint\n")
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(os.path.join(out, "Toy.md")) as handle:
                found = sections(handle.read())
            self.assertIn("A stylesheet sets: `Width`, `Tint`, `Edge`.", found["Toy.Box"])
            self.assertFalse(any(line.startswith("It also sets") for line in found["Toy.Box"]))
            self.assertIn("A stylesheet sets: `Tint` (System theme only), `Edge` (Custom theme only).",
                          found["Toy.Crate"])
            self.assertIn("It also sets `Width`, `Lid`, which this control does not draw.", found["Toy.Crate"])

    def test_a_mark_naming_no_style_member_of_a_class_fails(self):
        for marks, named in (("Toy.Crate not drawn: Depth\n", "Depth"),
                             ("Toy.Box not drawn: Lid\n", "Lid"),
                             ("Toy.Barrel not drawn: Width\n", "Toy.Barrel"),
                             ("Toy.Crate not drawn: Lid\nToy.Crate Custom theme only: Lid\n", "Lid"),
                             ("Toy.Crate hidden: Lid\n", "apidoc-styles.txt:1")):
            with self.subTest(marks=marks), tempfile.TemporaryDirectory() as folder:
                result, _ = self.toy(folder, marks)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(named, result.stderr)


class ShortLines(unittest.TestCase):
    """A small module: its description's own text wins, then the class header's opening comment and the comment
    above a getter or function; a setter's comment and a section heading give nothing."""

    def test_where_each_short_line_comes_from(self):
        with tempfile.TemporaryDirectory() as folder:
            api = os.path.join(folder, "API")
            os.makedirs(os.path.join(api, "Toy", "parts"))
            with open(os.path.join(api, "plugins.xml"), "w") as handle:
                handle.write('<Root><Plugin Name="Toy" Description="A toy module."/></Root>')
            with open(os.path.join(api, "Toy", "Toy.xml"), "w") as handle:
                handle.write('''<namespace Name="Toy">
    <function Name="Reset" Flags="static"/>
    <flags Name="Sides" Description="Which sides."><const Name="Left"/><const Name="Right"/><const Name="Top"/></flags>
    <class Name="Box" Type="Toy.Base">
        <property Name="Width" Type="int" Default="3" Description="From the description."/>
        <property Name="Height" Type="int" Default=""/>
        <property Name="Depth" Type="int" Default="2"/>
        <function Name="Grow" Type="bool"><arg Name="By" Type="float" Default="1"/></function>
        <event Name="Grown"/>
        <enum Name="Mode"><const Name="Off"/><const Name="On"/></enum>
    </class>
    <class Name="Base"/>
</namespace>''')
            with open(os.path.join(api, "Toy", "parts", "Box.h"), "w") as handle:
                handle.write('''// Toy::Box: a box that grows. It has three sides.
#pragma once
namespace Toy {

class Box : public Base {
public:
    // Not this: the description has its own.
    int Get_Width();
    // ---- Sizes ----
    int Get_Height();
    // Refused when negative.
    void Set_Depth(int depth);
    // Grows the box; false when it cannot.
    bool Func_Grow(float by);
};

// Puts every box back.
void Func_Reset();

} // namespace Toy
''')
            out = os.path.join(folder, "out")
            result = run("--api", api, "--out", out)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(os.path.join(out, "Toy.md")) as handle:
                found = sections(handle.read())
            box = found["Toy.Box"]
            self.assertIn("A box that grows.", box)
            self.assertIn("Base: [`Toy.Base`](#toybase).", box)
            self.assertEqual(row_of(box, "Width"), "| `Width` | `int` | `3` |  | From the description. |")
            self.assertEqual(row_of(box, "Height"), "| `Height` | `int` | `0` |  |  |")
            self.assertEqual(row_of(box, "Depth"), "| `Depth` | `int` | `2` |  |  |")
            self.assertEqual(row_of(box, "Grow"),
                             "| `Grow` | `bool` | `By: float = 1` |  | Grows the box; false when it cannot. |")
            self.assertEqual(row_of(box, "Grown"), "| `Grown` |  |  |  |")
            self.assertEqual(row_of(found["Module members"], "Reset"),
                             "| `Reset` |  |  | static | Puts every box back. |")
            self.assertIn("| `Top` | 4 |", found["Flags `Toy.Sides`"])
            self.assertIn("Which sides.", found["Flags `Toy.Sides`"])
            self.assertIn("| `On` | 1 |", found["Enum `Toy.Box.Mode`"])

            # A page that differs, or one no module has, fails the check with its name.
            self.assertEqual(run("--api", api, "--out", out, "--check").returncode, 0)
            with open(os.path.join(out, "Toy.md"), "a") as handle:
                handle.write("edited by hand\n")
            with open(os.path.join(out, "Gone.md"), "w") as handle:
                handle.write("# Gone\n")
            result = run("--api", api, "--out", out, "--check")
            self.assertEqual(result.returncode, 1)
            self.assertIn("Toy.md is not current", result.stderr)
            self.assertIn("Gone.md is no module's page", result.stderr)


class Defaults(unittest.TestCase):
    """The Default column: an empty Default is the type's own empty value, an enumeration shows its constant's name
    and flags theirs, a record the brace list of its fields; a handle and an array go without one, and so does a
    property whose line says what it holds. A property without a default, and without such a line, fails the run and
    the check, named."""

    def test_what_each_kind_of_default_shows_and_what_has_none(self):
        with tempfile.TemporaryDirectory() as folder:
            api = os.path.join(folder, "API")
            os.makedirs(os.path.join(api, "Toy"))
            with open(os.path.join(api, "plugins.xml"), "w") as handle:
                handle.write('<Root><Plugin Name="Toy"/></Root>')
            description = '''<namespace Name="Toy">
    <enum Name="Mode"><const Name="Off"/><const Name="On"/></enum>
    <flags Name="Sides"><const Name="Left"/><const Name="Right"/></flags>
    <class Name="Point" Flags="struct">
        <property Name="X" Type="float" Default=""/>
        <property Name="Y" Type="float" Default="2"/>
    </class>
    <class Name="Box">
        <property Name="Count" Type="int" Default=""/>
        <property Name="Angle" Type="float" Default="1.570796" Description="The angle, in radians."/>
        <property Name="Open" Type="bool" Default=""/>
        <property Name="Shut" Type="bool" Default="true"/>
        <property Name="Label" Type="String" Default=""/>
        <property Name="Font" Type="String" Default="Verdana"/>
        <property Name="Mode" Type="Toy.Mode" Default=""/>
        <property Name="Lit" Type="Toy.Mode" Default="Toy.Mode.On"/>
        <property Name="Sides" Type="Toy.Sides" Default=""/>
        <property Name="Both" Type="Toy.Sides" Default="Toy.Sides.Left|Toy.Sides.Right"/>
        <property Name="Corner" Type="Toy.Point" Default=""/>
        <property Name="Far" Type="Toy.Point" Default="{5, 6}"/>
        <property Name="Items" Flags="array" Type="int"/>
        <property Name="Next" Flags="pointer" Type="Toy.Box"/>
        <property Name="Camera" Flags="pointer" Type="Toy.Box" Description="A new box holds a box of its own."/>
        <property Name="Path" Flags="static,readonly" Type="String" Description="Where the player runs."/>
        MISSING
    </class>
</namespace>'''
            with open(os.path.join(api, "Toy", "Toy.xml"), "w") as handle:
                handle.write(description.replace("MISSING", ""))
            out = os.path.join(folder, "out")
            result = run("--api", api, "--out", out)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(run("--api", api, "--out", out, "--check").returncode, 0)
            with open(os.path.join(out, "Toy.md")) as handle:
                box = sections(handle.read())["Toy.Box"]
            shown = {name: row_of(box, name).split(" | ")[2] for name in (
                "Count", "Angle", "Open", "Shut", "Label", "Font", "Mode", "Lit", "Sides", "Both", "Corner", "Far",
                "Items", "Next", "Camera", "Path")}
            self.assertEqual(shown, {
                "Count": "`0`", "Angle": "`1.570796`", "Open": "`false`", "Shut": "`true`", "Label": '`""`',
                "Font": "`Verdana`", "Mode": "`Off`", "Lit": "`On`", "Sides": "none", "Both": "`Left\\|Right`",
                "Corner": "`{0, 2}`", "Far": "`{5, 6}`", "Items": "empty", "Next": "`null`", "Camera": "",
                "Path": ""})
            self.assertIn("The angle, in radians.", row_of(box, "Angle"))

            # Without a default or a line: named, by the run and by the check; the pages are still written.
            with open(os.path.join(api, "Toy", "Toy.xml"), "w") as handle:
                handle.write(description.replace("MISSING", '<property Name="Width" Type="int"/>'))
            for arguments in ((), ("--check",)):
                result = run("--api", api, "--out", out, *arguments)
                self.assertEqual(result.returncode, 1, arguments)
                self.assertIn("apidoc: Toy: Toy.Box.Width has no Default", result.stderr)
            with open(os.path.join(out, "Toy.md")) as handle:
                self.assertIn("| `Width` | `int` |  |", handle.read())


class MadeNames(unittest.TestCase):
    """The names the player makes beside the described members stand in each class's table "Made by the player",
    each with the line that says when a script needs it (the e2e_reference_names test holds them to the player's own
    tree)."""

    def test_each_kind_of_made_name(self):
        with tempfile.TemporaryDirectory() as folder:
            api = os.path.join(folder, "API")
            os.makedirs(os.path.join(api, "Toy"))
            with open(os.path.join(api, "plugins.xml"), "w") as handle:
                handle.write('<Root><Plugin Name="Toy"/></Root>')
            with open(os.path.join(api, "Toy", "Toy.xml"), "w") as handle:
                handle.write('''<namespace Name="Toy">
    <function Name="Hello" Flags="static" NetworkFlags="client,ordered"><arg Name="Text" Type="String"/></function>
    <class Name="Shelf" Type="Toy.Base">
        <property Name="Books" Flags="array" Type="String"/>
        <property Name="Labels" Flags="array,readonly" Type="String"/>
        <property Name="Full" Type="bool" Default=""/>
        <function><arg Name="Size" Type="int"/></function>
        <function Name="Dust" Flags="callback"/>
    </class>
    <class Name="Point" Flags="struct"><property Name="X" Type="float" Default=""/></class>
    <class Name="Base"><function Name="Grow" Flags="virtual,pure,tick"/></class>
</namespace>''')
            out = os.path.join(folder, "out")
            result = run("--api", api, "--out", out)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(os.path.join(out, "Toy.md")) as handle:
                found = sections(handle.read())
            shelf = "\n".join(found["Toy.Shelf"])
            for name in ("`_New() -> Toy.Shelf`", "`_New2(Size: int) -> Toy.Shelf`", "`_Clone() -> Toy.Shelf`",
                         "`_Get_Books`, `_Set_Books`, `_Get_Labels`, `_Branch_Full`, `_Set_Full`",
                         "`_Add_Books(Value: String)`", "`_InsertAt_Books(Index: int, Value: String)`",
                         "`_Insert_Books(Index: String, Value: String)`", "`_Clear_Books()`",
                         "`_GetAt_Labels(Index: int) -> String`", "`_Size_Labels() -> int`",
                         "`_Callback_Dust(This: Toy.Shelf) -> Callback`",
                         "`_Callback_Grow(This: Toy.Shelf) -> Callback`"):
                self.assertIn(name, shelf)
            # Called without arguments, a class whose described constructors all want some takes its longest: the
            # defaults are _New's alone. A class without described constructors gives them when called.
            self.assertIn("`Toy.Shelf()` is not that: without arguments it calls the longest described constructor",
                          shelf)
            self.assertIn("| `_New() -> Toy.Point` | A new value with its defaults. |", "\n".join(found["Toy.Point"]))
            # A read-only array has no operation that changes it; an array's row says it reaches Lua as a copy.
            self.assertNotIn("_Add_Labels", shelf)
            self.assertNotIn("_Set_Labels", shelf)
            self.assertIn("reaches Lua as a copy", shelf)
            # A record has no copy, and an abstract class neither constructor nor copy.
            point = "\n".join(found["Toy.Point"])
            self.assertIn("`_New() -> Toy.Point`", point)
            self.assertNotIn("_Clone", point)
            base = "\n".join(found["Toy.Base"])
            self.assertNotIn("_New", base)
            # A network function's sender takes the connection first; a module's is sent by calling it by its name.
            module = "\n".join(found["Module members"])
            self.assertIn("`_Send_Hello(Connection: Networking.ConnectionRPC, Text: String) -> bool`", module)
            self.assertIn("Calling `Hello` by its name sends it: `connection:Hello(...)` (or "
                          "`Toy.Hello(connection, ...)`)", module)
            self.assertIn("has no native caller", module)
            self.assertIn("The client may send it.", module)
            # A callback's name has no caller: the member called by its name gives the callback.
            self.assertIn("`value:Dust(...)` itself gives the call packed as a `Root.Callback`", shelf)


if __name__ == "__main__":
    unittest.main()
