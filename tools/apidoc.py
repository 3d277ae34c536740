#!/usr/bin/env python3
"""Writes the API reference, docs/api/, from the API descriptions and the code's own comments.

  tools/apidoc.py [--api API] [--out docs/api]   writes README.md (the module list) and one <Module>.md a module
  tools/apidoc.py --check                        exits 1, naming each page, when the pages in --out are not what
                                                 the descriptions give now

The modules are those of API/plugins.xml, each described by API/<Module>/<Module>.xml. A page lists the module's own
members, then each class with its base and its members: properties (type, default, flags), functions (return type
and arguments with their types and defaults), events, enumerations and flag sets with each name's value. The short
line of an entry is the description's "Description" where it has one, else the comment the code gives it: the first
sentence of the comment that opens a class's header ("GUI::Button: the push button, ..."), or of the comment right
above a member's native declaration (Get_X, Set_X, Func_X, Event_X) in the module's headers.

Standard library only.
"""

import argparse
import os
import re
import sys
import xml.etree.ElementTree as ET

MEMBER_TAGS = ("property", "function", "event")
ENUM_TAGS = ("enum", "flags")

# ---- the code's comments -----------------------------------------------------------------------------------------

CLASS_HEAD = re.compile(r"^(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)\b(?![^;{]*;\s*$)")
NAMESPACE = re.compile(r"^namespace\s+([A-Za-z_][\w:]*)\s*\{")
# A setter's comment tells what it refuses rather than what the member is: only these count.
NATIVE = re.compile(r"\b(?:Get|Func|Event)_([A-Za-z]\w*)\b")


def first_sentence(text):
    text = " ".join(text.split())
    match = re.search(r"\.(\s|$)", text)
    sentence = text[: match.start() + 1] if match else text
    # A comment that only names the member ("GUI.CreateImage.") says nothing.
    if re.fullmatch(r"[\w.:]+\.?", sentence):
        return ""
    return sentence[0].upper() + sentence[1:] if sentence else sentence


def comment_text(lines):
    return " ".join(line.strip()[2:].strip() for line in lines)


def index_headers(folder, module):
    """Maps "Class" to its header's opening comment and (scope, member) to the comment above its declaration;
    scope "" is the module's namespace outside any class."""
    classes = {}
    members = {}
    headers = []
    for root, _, files in os.walk(folder):
        headers += [os.path.join(root, name) for name in files if name.endswith(".h")]
    for path in sorted(headers):
        with open(path, encoding="utf-8", errors="replace") as handle:
            lines = handle.read().split("\n")
        opening = []
        for line in lines:
            if not line.startswith("//"):
                break
            opening.append(line)
        head = comment_text(opening)
        match = re.match(re.escape(module) + r"::([A-Za-z_]\w*): (.*)", head)
        if match:
            classes.setdefault(match.group(1), first_sentence(match.group(2)))
        namespace = None
        scope = None
        depth = 0
        comment = []
        for line in lines:
            stripped = line.strip()
            if stripped.startswith("//"):
                # A section heading ("// ---- Tree ----") describes no member.
                comment = [] if stripped.startswith("// --") else comment + [line]
                continue
            found = NAMESPACE.match(line)
            if found:
                namespace = found.group(1)
            elif namespace == module and scope is None and line.startswith(("class ", "struct ")):
                found = CLASS_HEAD.match(line)
                if found and not stripped.endswith(";"):
                    scope = found.group(1)
                    depth = 0
                    if comment and scope not in classes:
                        classes[scope] = first_sentence(comment_text(comment))
            if scope is not None:
                depth += line.count("{") - line.count("}")
                if line.startswith("};") and depth <= 0:
                    scope = None
            if comment and namespace == module:
                for name in NATIVE.findall(line):
                    sentence = first_sentence(comment_text(comment))
                    if sentence:
                        members.setdefault((scope or "", name), sentence)
            if stripped:
                comment = []
    return classes, members


# ---- the descriptions ----------------------------------------------------------------------------------------------


def cell(text):
    return text.replace("|", "\\|").replace("\n", " ")


def code(text):
    return "`" + text.replace("`", "'") + "`" if text else ""


def flags_of(node):
    parts = [part for part in node.get("Flags", "").split(",") if part]
    for attribute, label in (("NetworkFlags", "network"), ("EditorFlags", "editor"), ("Visibility", "visibility"),
                             ("TickCallInterval", "tick interval")):
        if node.get(attribute) is not None:
            parts.append(label + ": " + node.get(attribute))
    return ", ".join(parts)


def arguments_of(node):
    out = []
    for arg in node.findall("arg"):
        text = arg.get("Name", "") + ": " + arg.get("Type", "")
        if "array" in arg.get("Flags", "").split(","):
            text += "[]"
        if arg.get("Default") is not None:
            text += " = " + (arg.get("Default") or '""')
        out.append(text)
    return out


def describe(node, comments, scope):
    if node.get("Description"):
        return node.get("Description")
    name = node.get("Name")
    return comments.get((scope, name), "") if name else ""


def enum_section(node, uri, level):
    kind = "Flags" if node.tag == "flags" else "Enum"
    out = ["#" * level + " " + kind + " `" + uri + "`", ""]
    if node.get("Description"):
        out += [node.get("Description"), ""]
    out += ["| Name | Value |", "| --- | --- |"]
    for index, const in enumerate(node.findall("const")):
        value = 1 << index if node.tag == "flags" else index
        out.append("| " + code(const.get("Name", "")) + " | " + str(value) + " |")
    return out + [""]


def member_tables(node, comments, scope, owner):
    """The tables of a namespace's or class's properties, functions and events."""
    out = []
    properties = [child for child in node if child.tag == "property"]
    if properties:
        out += ["| Property | Type | Default | Flags | |", "| --- | --- | --- | --- | --- |"]
        for child in properties:
            kind = child.get("Type", "")
            if "array" in child.get("Flags", "").split(","):
                kind += "[]"
            out.append("| " + " | ".join(cell(part) for part in (
                code(child.get("Name", "")), code(kind), code(child.get("Default", "")), flags_of(child),
                describe(child, comments, scope))) + " |")
        out.append("")
    functions = [child for child in node if child.tag == "function"]
    if functions:
        out += ["| Function | Returns | Arguments | Flags | |", "| --- | --- | --- | --- | --- |"]
        for child in functions:
            # A function without a name is the class's constructor: the class called with these arguments.
            name = child.get("Name") or owner + "(...)"
            arguments = "<br>".join(code(text) for text in arguments_of(child))
            out.append("| " + " | ".join(cell(part) for part in (
                code(name), code(child.get("Type", "")), arguments, flags_of(child),
                describe(child, comments, scope))) + " |")
        out.append("")
    events = [child for child in node if child.tag == "event"]
    if events:
        out += ["| Event | Arguments | Flags | |", "| --- | --- | --- | --- |"]
        for child in events:
            arguments = "<br>".join(code(text) for text in arguments_of(child))
            out.append("| " + " | ".join(cell(part) for part in (
                code(child.get("Name", "")), arguments, flags_of(child), describe(child, comments, scope))) + " |")
        out.append("")
    return out


# ---- style members ------------------------------------------------------------------------------------------------


def is_style(node):
    return "style" in node.get("Flags", "").split(",")


def class_index(roots):
    """Maps each class's URI to its base's URI and its properties in order; roots maps module names to their
    description roots."""
    index = {}
    for module, root in roots.items():
        for child in root:
            if child.tag == "class":
                index[module + "." + child.get("Name", "")] = (
                    child.get("Type"), [node for node in child if node.tag == "property"])
    return index


def style_members(uri, index):
    """The properties of the class, its own and its bases', that a stylesheet can set: the base's first, each name
    once. A redeclared property stands where its base declares it, and counts by the class's own declaration, which
    is the one a stylesheet finds."""
    chain = []
    seen = set()
    while uri in index and uri not in seen:
        seen.add(uri)
        chain.append(uri)
        uri = index[uri][0]
    found = {}
    for owner in chain:
        for node in index[owner][1]:
            found.setdefault(node.get("Name", ""), is_style(node))
    names = []
    for owner in reversed(chain):
        for node in index[owner][1]:
            name = node.get("Name", "")
            if found.get(name) and name not in names:
                names.append(name)
    return names


def module_page(module, summary, root, classes, comments, index=None):
    out = ["# " + module, ""]
    out += ["Generated by `tools/apidoc.py` from `API/" + module + "/" + module + ".xml`: do not edit.", ""]
    if summary:
        out += [summary, ""]
    types = [child for child in root if child.tag == "type"]
    enums = [child for child in root if child.tag in ENUM_TAGS]
    members = [child for child in root if child.tag in MEMBER_TAGS]
    class_nodes = [child for child in root if child.tag == "class"]
    if class_nodes:
        out += ["Classes: " + ", ".join("[" + child.get("Name") + "](#" + anchor(module + "." + child.get("Name"))
                                        + ")" for child in class_nodes), ""]
    if types:
        out += ["## Types", "", "| Type | Stands for | Flags |", "| --- | --- | --- |"]
        for child in types:
            out.append("| " + code(child.get("Name", "")) + " | " + code(child.get("Type", "")) + " | "
                       + flags_of(child) + " |")
        out.append("")
    if members:
        out += ["## Module members", "", "Reached as `" + module + ".Name`.", ""]
        out += member_tables(root, comments, "", module)
    for child in enums:
        out += enum_section(child, module + "." + child.get("Name", ""), 2)
    for child in class_nodes:
        name = child.get("Name", "")
        uri = module + "." + name
        out += ["## " + uri, ""]
        facts = []
        if child.get("Type"):
            base = child.get("Type")
            target = base.split(".")[0]
            link = ("#" + anchor(base)) if target == module else (target + ".md#" + anchor(base))
            facts.append("Base: [" + code(base) + "](" + link + ")")
        if flags_of(child):
            facts.append(("Flags: " if not facts else "flags: ") + flags_of(child))
        if facts:
            out += [". ".join(facts) + ".", ""]
        line = child.get("Description") or classes.get(name, "")
        if line:
            out += [line, ""]
        styled = style_members(uri, index or class_index({module: root}))
        if styled:
            out += ["A stylesheet sets: " + ", ".join(code(text) for text in styled) + ".", ""]
        out += member_tables(child, comments, name, uri)
        for nested in child:
            if nested.tag in ENUM_TAGS:
                out += enum_section(nested, uri + "." + nested.get("Name", ""), 3)
    return "\n".join(out).rstrip("\n") + "\n"


def anchor(title):
    # The anchor a Markdown renderer gives the heading "## Module.Name": lower case, dots dropped.
    return re.sub(r"[^a-z0-9_ -]", "", title.lower()).replace(" ", "-")


def modules_of(api):
    plugins = ET.parse(os.path.join(api, "plugins.xml")).getroot()
    return [(plugin.get("Name"), plugin.get("Description", "")) for plugin in plugins.findall("Plugin")]


def pages(api):
    out = {}
    modules = modules_of(api)
    index = ["# API reference", "",
             "Generated by `tools/apidoc.py` from `API/plugins.xml` and each module's `API/<Module>/<Module>.xml`: "
             "do not edit. The `apidoc` test fails when these pages are not what the descriptions give; "
             "`tools/apidoc.py` writes them anew.", "",
             "A project's script reaches a module member as `Module.Name` (`Root.Log.Add`), a class as "
             "`Module.Class` (`Root.Vector3(1, 2, 3)` makes one), a property as `value.Name` and a function of a "
             "value as `value:Name(...)`. Booleans reach Lua as 0 and 1. A class's members include its base's.", "",
             "A stylesheet resource (`Root.Stylesheet`, applied with `Apply`) sets only the properties flagged "
             "`style`; the line \"A stylesheet sets:\" of a class names all of them, its base's included.", "",
             "| Module | |", "| --- | --- |"]
    roots = {module: ET.parse(os.path.join(api, module, module + ".xml")).getroot() for module, _ in modules}
    index_of_classes = class_index(roots)
    for module, summary in modules:
        folder = os.path.join(api, module)
        classes, comments = index_headers(folder, module)
        out[module + ".md"] = module_page(module, summary, roots[module], classes, comments, index_of_classes)
        index.append("| [" + module + "](" + module + ".md) | " + cell(summary) + " |")
    out["README.md"] = "\n".join(index) + "\n"
    return out


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Writes the API reference from the API descriptions.")
    parser.add_argument("--api", default=os.path.join(here, "..", "API"), help="the API folder")
    parser.add_argument("--out", default=os.path.join(here, "..", "docs", "api"), help="the reference's folder")
    parser.add_argument("--check", action="store_true", help="only check that the pages in --out are current")
    args = parser.parse_args(argv)
    written = pages(args.api)
    if args.check:
        stale = []
        for name, text in sorted(written.items()):
            path = os.path.join(args.out, name)
            current = open(path, encoding="utf-8").read() if os.path.exists(path) else None
            if current != text:
                stale.append(name)
        extra = sorted(set(name for name in os.listdir(args.out) if name.endswith(".md")) - set(written)) \
            if os.path.isdir(args.out) else []
        for name in stale:
            print("apidoc: " + os.path.join(args.out, name) + " is not current", file=sys.stderr)
        for name in extra:
            print("apidoc: " + os.path.join(args.out, name) + " is no module's page", file=sys.stderr)
        if stale or extra:
            print("apidoc: run tools/apidoc.py to write the reference anew", file=sys.stderr)
            return 1
        return 0
    os.makedirs(args.out, exist_ok=True)
    for name, text in written.items():
        with open(os.path.join(args.out, name), "w", encoding="utf-8") as handle:
            handle.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
