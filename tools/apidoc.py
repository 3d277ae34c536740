#!/usr/bin/env python3
"""Writes the API reference, docs/api/, from the API descriptions and the code's own comments.

  tools/apidoc.py [--api API] [--out docs/api]   writes README.md (the module list) and one <Module>.md a module
  tools/apidoc.py --check                        exits 1, naming each page, when the pages in --out are not what
                                                 the descriptions give now
  --styles FILE                                  which style members each control draws (tools/apidoc-styles.txt
                                                 beside the API folder when not given)

The modules are those of API/plugins.xml, each described by API/<Module>/<Module>.xml. A page lists the module's own
members, then each class with its base and its members: properties (type, default, flags), functions (return type
and arguments with their types and defaults), events, enumerations and flag sets with each name's value, and the
members the player makes beside them (accessors, array operations, constructors by name, copies, network senders,
callbacks) in a table "Made by the player", each with the line that says when a script needs it. The short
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


# ---- the names the player makes for members ----------------------------------------------------------------------

# The eleven operations of an array property, in the order the player makes them: name, whether it changes the
# array, the arguments after the index (each "index", "element" or "value"), what it gives.
ARRAY_OPERATIONS = (
    ("GetAt", False, ("index",), "element"),
    ("GetBackAt", False, ("index",), "element"),
    ("Size", False, (), "int"),
    ("Add", True, ("value",), ""),
    ("InsertAt", True, ("index", "value"), ""),
    ("Insert", True, ("element", "value"), ""),
    ("RemoveAt", True, ("index",), ""),
    ("Remove", True, ("value",), ""),
    ("SetAt", True, ("index", "value"), ""),
    ("SetBackAt", True, ("index", "value"), ""),
    ("Clear", True, (), ""),
)


# Every module's classes by URI, for the base a class names in another module.
CLASSES = {}


def find_class(uri):
    return CLASSES.get(uri)


def flag_list(node):
    return [part for part in node.get("Flags", "").split(",") if part]


def is_constructor(node):
    return node.tag == "function" and not node.get("Name")


def constructor_names(node):
    """The generated name of each described constructor of a class: "_New" and a number, counting from 2 for the
    functions with arguments before it."""
    names = {}
    with_arguments = 0
    for child in node:
        if child.tag != "function":
            continue
        if is_constructor(child) and len(child.findall("arg")):
            names[id(child)] = "_New" + str(with_arguments + 2)
        if len(child.findall("arg")):
            with_arguments += 1
    return names


def array_operations(prop):
    element = prop.get("Type", "")
    readonly = "readonly" in flag_list(prop)
    forms = {"index": "Index: int", "element": "Index: " + element, "value": "Value: " + element}
    out = []
    for name, writes, arguments, result in ARRAY_OPERATIONS:
        if writes and readonly:
            continue
        returns = element if result == "element" else result
        text = "_" + name + "_" + prop.get("Name", "") + "(" + ", ".join(forms[a] for a in arguments) + ")"
        out.append(code(text + (" -> " + returns if returns else "")))
    return out


def makers(node, uri):
    """A class's constructors by their generated names, and its copy: "_New" makes one with its defaults, "_New2" and
    on stand for the described constructors, "_Clone" copies an object. An abstract class has none of them, a
    record no copy, and a record of static members alone no "_New"."""
    rows = []
    flags = flag_list(node)
    record = "struct" in flags
    functions = [child for child in node if child.tag == "function"]
    abstract = any("virtual" in flag_list(child) and "pure" in flag_list(child) for child in functions)
    static = all("static" in flag_list(child) for child in node if child.tag in ("function", "property"))
    base = find_class(node.get("Type", ""))
    if base is not None:
        for child in base:
            if (child.tag == "function" and "virtual" in flag_list(child)) or \
                    (child.tag == "property" and "static" not in flag_list(child)):
                static = False
    if not abstract and not (static and record):
        kind = "value" if record else "object"
        # Called without arguments, a class takes the first described constructor that needs none, else its longest,
        # which then wants its arguments.
        described = [child for child in functions if is_constructor(child)]
        needing = [child for child in described
                   if child.findall("arg") and child.findall("arg")[0].get("Default") is None]
        if described and len(needing) == len(described):
            line = ("A new " + kind + " with its defaults. `" + uri + "()` is not that: without arguments it "
                    "calls the longest described constructor, which wants its arguments (\"expected ... "
                    "argument(s)\"); write `" + uri + "._New()` for the defaults.")
        else:
            line = "A new " + kind + " with its defaults."
        rows.append((code("_New() -> " + uri), line))
    names = constructor_names(node)
    for child in functions:
        if id(child) in names:
            rows.append((code(names[id(child)] + "(" + ", ".join(arguments_of(child)) + ") -> " + uri),
                         "The constructor `" + uri + "(...)` of these arguments by its own name, as messages name "
                         "it."))
    if not abstract and not record:
        rows.append((code("_Clone() -> " + uri), "A copy of the object: `copy = value:_Clone()`."))
    return rows


def generated_rows(node, uri):
    """The members the player makes beside the described ones, each with when a script needs it."""
    rows = makers(node, uri) if node.tag == "class" else []
    properties = [child for child in node if child.tag == "property" and "override" not in flag_list(child)]
    accessors = []
    for prop in properties:
        name = prop.get("Name", "")
        accessors.append(("_Branch_" if prop.get("Type") == "bool" else "_Get_") + name)
        if "readonly" not in flag_list(prop):
            accessors.append("_Set_" + name)
    if accessors:
        rows.append((", ".join(code(name) for name in accessors),
                     "The properties read and set as calls: `value:_Set_Name(v)` is `value.Name = v`."))
    for prop in properties:
        if "array" not in flag_list(prop):
            continue
        rows.append(("<br>".join(array_operations(prop)),
                     "Change `" + prop.get("Name", "") + "` in place. The property itself reaches Lua as a copy: "
                     "a change to the table it gives counts only once the table is assigned back."))
    for child in node:
        if child.tag != "function" or not child.get("Name"):
            continue
        name = child.get("Name")
        arguments = ", ".join(arguments_of(child))
        network = [part for part in child.get("NetworkFlags", "").split(",") if part]
        if "server" in network or "client" in network:
            senders = " and ".join(who for who in ("server", "client") if who in network)
            holder = uri if "static" in flag_list(child) else "value"
            rows.append((code("_Send_" + name + "(Connection: Networking.ConnectionRPC"
                              + (", " + arguments if arguments else "") + ") -> bool"),
                         "The name of the sender, which has no caller of its own: calling it fails (\"has no native "
                         "caller\"). Calling `" + name + "` by its name sends it: `connection:" + name + "(...)` (or `"
                         + holder + "." + name + "(connection, ...)`) sends the call to the player at the other end "
                         "of the connection, as `SendRPC` does, and gives 1 when it was queued. The " + senders
                         + " may send it."))
        if "branches" in flag_list(child):
            rows.append((code("_Branches_" + name + "(" + arguments + ") -> String"),
                         "The names of the ways out of the flow-script node `" + name + "`."))
    # A virtual member of the base is the class's own as well, and so is the callback made of it.
    base = find_class(node.get("Type", "")) if node.tag == "class" else None
    inherited = [child for child in base if child.tag == "function" and "virtual" in flag_list(child)
                 and "impure" not in flag_list(child)] if base is not None else []
    for child in [child for child in node if child.tag == "function" and child.get("Name")] + inherited:
        flags = flag_list(child)
        if "tick" in flags or "callback" in flags:
            this = [] if "static" in flags else ["This: " + uri]
            call = (uri + "." if "static" in flags else "value:") + child.get("Name") + "(...)"
            rows.append((code("_Callback_" + child.get("Name") + "(" + ", ".join(this + arguments_of(child))
                              + ") -> Callback"),
                         "A name without a caller of its own: calling it fails (\"has no native caller\"). `" + call
                         + "` itself gives the call packed as a `Root.Callback` (for a member that takes one), "
                         "instead of running it."))
    return rows


# ---- defaults -------------------------------------------------------------------------------------------------------

# Every module's classes, enumerations and flag sets by URI (nested ones too), for the text of a default.
TYPES = {}

HANDLE_FLAGS = ("pointer", "weak", "cpointer")


def data_members(uri):
    """The stored fields of a record, its base's first: what its brace list lists, in order."""
    chain = []
    node = TYPES.get(uri)
    while node is not None and node.tag == "class" and node not in chain:
        chain.insert(0, node)
        node = TYPES.get(node.get("Type", ""))
    return [prop for owner in chain for prop in owner.findall("property")
            if not set(flag_list(prop)) & {"static", "readonly", "transparent", "transient"}]


def record_default(uri, depth=0):
    """A record's own new value as a brace list of its fields' defaults, or None when a field has none or the list
    would not read at a glance."""
    fields = data_members(uri)
    if depth > 3 or not fields or len(fields) > 6:
        return None
    parts = []
    for field in fields:
        if set(flag_list(field)) & set(HANDLE_FLAGS + ("array",)):
            return None
        text = default_value(field, depth + 1)
        if text is None:
            return None
        parts.append(text)
    return "{" + ", ".join(parts) + "}"


def default_value(prop, depth=0):
    """The value a new object holds, as the reference writes it: the description's Default, where an empty one is
    the type's own empty value (0, false, "", the first constant, no flag, a record's own new value); a handle
    without one is null and an array without one empty. None when the description gives no default."""
    default = prop.get("Default")
    flags = flag_list(prop)
    kind = prop.get("Type", "")
    target = TYPES.get(kind)
    if "array" in flags:
        return default if default else "{}"
    if set(flags) & set(HANDLE_FLAGS):
        return default if default else "null"
    if default is None:
        return None
    if target is not None and target.tag in ENUM_TAGS:
        names = [part.rsplit(".", 1)[-1] for part in default.split("|") if part]
        if not names and target.tag == "enum":
            consts = target.findall("const")
            names = [consts[0].get("Name", "")] if consts else ["0"]
        return "|".join(names) if names else "none"
    if kind == "bool":
        return default or "false"
    if kind in ("String", "LocalizedString"):
        return default if default else '""'
    if target is not None and target.tag == "class":
        if default:
            return default
        return record_default(kind, depth) or (kind + "._New()")
    return default or "0"


def shown_default(prop):
    # A handle or an array whose new value the line describes has no plain default to show.
    if prop.get("Default") is None and prop.get("Description") and \
            set(flag_list(prop)) & set(HANDLE_FLAGS + ("array",)):
        return ""
    value = default_value(prop)
    if value is None:
        return ""
    if "array" in flag_list(prop) and value == "{}":
        return "empty"
    if TYPES.get(prop.get("Type", "")) is not None and TYPES[prop.get("Type", "")].tag == "flags" and value == "none":
        return "none"
    return code(value)


def missing_defaults(roots):
    """Each property whose description gives no default, as "Module: Owner.Name". A handle goes without one when a
    new object holds null, an array when it is empty; a handle or array that holds more, and a property whose value
    depends on the running player (a path, the mouse's place), say what they hold in their Description instead."""
    faults = []
    for module, root in roots.items():
        owners = [(module, root)] + [(module + "." + child.get("Name", ""), child) for child in root
                                     if child.tag == "class"]
        for owner, node in owners:
            for prop in node.findall("property"):
                if prop.get("Default") is not None:
                    continue
                if set(flag_list(prop)) & set(HANDLE_FLAGS + ("array",)) or prop.get("Description"):
                    continue
                faults.append(module + ": " + owner + "." + prop.get("Name", "") + " has no Default")
    return faults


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
                code(child.get("Name", "")), code(kind), shown_default(child), flags_of(child),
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
    generated = generated_rows(node, owner)
    if generated:
        out += ["| Made by the player | When a script needs it |", "| --- | --- |"]
        for names, line in generated:
            out.append("| " + names.replace("|", "\\|") + " | " + cell(line) + " |")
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


# The marks of tools/apidoc-styles.txt, and the theme each stands for (none: not drawn).
STYLE_MARKS = {"not drawn": None, "Custom theme only": "Custom", "System theme only": "System"}
# Class URI -> member -> its theme, or None when the control does not draw it; filled by read_style_marks.
STYLE_SHOWS = {}


def read_style_marks(path):
    """The marks file: a line "<class> <mark>: <members>", continued on indented lines; '#' starts a comment."""
    marks = {}
    if not path or not os.path.exists(path):
        return marks
    entries = []
    with open(path, encoding="utf-8") as handle:
        for number, line in enumerate(handle, 1):
            text = line.split("#", 1)[0].rstrip()
            if not text.strip():
                continue
            if text[0].isspace() and entries:
                entries[-1][2] += "," + text.strip()
                continue
            head, _, names = text.partition(":")
            uri, _, mark = head.partition(" ")
            if mark not in STYLE_MARKS or not names.strip():
                raise SystemExit("apidoc: %s:%d is no line \"<class> <mark>: <members>\"" % (path, number))
            entries.append([uri, mark, names, number])
    for uri, mark, names, number in entries:
        for name in [text.strip() for text in names.split(",") if text.strip()]:
            if name in marks.setdefault(uri, {}):
                raise SystemExit("apidoc: %s:%d marks %s of %s twice" % (path, number, name, uri))
            marks[uri][name] = STYLE_MARKS[mark]
    return marks


def style_lines(uri, styled):
    """The class's line of the members a stylesheet sets whose change shows, each shown in one theme only marked
    so, and the line of those it sets that the control does not draw."""
    marks = STYLE_SHOWS.get(uri, {})
    for name in marks:
        if name not in styled:
            raise SystemExit("apidoc: the style marks name %s of %s, which is none of its style members" % (name, uri))
    shown = [code(name) + (" (" + marks[name] + " theme only)" if marks.get(name) else "")
             for name in styled if name not in marks or marks[name]]
    hidden = [code(name) for name in styled if name in marks and not marks[name]]
    out = []
    if shown:
        out += ["A stylesheet sets: " + ", ".join(shown) + ".", ""]
    if hidden:
        out += ["It also sets " + ", ".join(hidden) + ", which this control does not draw.", ""]
    return out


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
            out += style_lines(uri, styled)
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


# The index's account of the members the player makes; each class's table "Made by the player" lists them by name.
GENERATED_NAMES = [
    "## Names the player makes",
    "",
    "Beside the members a page describes, the player makes these for each class and module; each class's table "
    "\"Made by the player\" lists them by name, and messages name them as they stand.",
    "",
    "- `_Get_<Property>` (`_Branch_<Property>` for a `bool`) and `_Set_<Property>`: a property read and set as a call. "
    "`value:_Set_Limit(3)` is `value.Limit = 3`.",
    "- `_GetAt_<Array>`, `_GetBackAt_<Array>`, `_Size_<Array>`, `_Add_<Array>`, `_InsertAt_<Array>`, "
    "`_Insert_<Array>`, `_RemoveAt_<Array>`, `_Remove_<Array>`, `_SetAt_<Array>`, `_SetBackAt_<Array>`, "
    "`_Clear_<Array>`: change an array property in place, indices counted from 0. An array property itself reaches "
    "Lua as a copy (a table): its changes count only once the table is assigned back "
    "(`local items = list.Items table.insert(items, 'x') list.Items = items`), so a script that adds one element "
    "calls `list:_Add_Items('x')`; a scene's objects added at run time are `scene:_Add_Children(actor)`.",
    "- `_New`, `_New2`, ...: the constructors by name. `_New()` makes a value with its defaults; `_New2` and on are the "
    "described constructors, in the order the class lists them (`Root.StreamMemory(data)` is "
    "`Root.StreamMemory._New2(data)`). A class called without arguments takes a described constructor that needs "
    "none, else its longest, which then wants its arguments: `Root.Vector2()` fails with the count error, and "
    "`Root.Vector2._New()` gives (0, 0). `_Clone()` copies an object.",
    "- `_Send_<Function>(Connection, ...)`: a network function (one whose flags name the server or the client) sent "
    "to the player at the other end of a `Networking.ConnectionRPC`, as `Networking.ConnectionRPC.SendRPC` sends a "
    "call with its argument stream; its network flags name who may send it (`server`: the host, `client`: a client). "
    "For a project's own network function (`App._Send_Post(connection, 'x')`) this is the sender, and calling the "
    "function by its name (`App.Post('x')`) runs it on this player only. For a module's network function the other "
    "way round: calling it by its name sends it (`connection:NetNoOp()`), and its `_Send_` name has no caller of its "
    "own (\"has no native caller and cannot be called from a script\").",
    "- `_Callback_<Function>`: the name of the call packed as a `Root.Callback`, for a module's tick or callback "
    "member. The name has no caller of its own (calling it fails with \"has no native caller\"): the member called "
    "by its name gives the callback instead of running (`timer:Tick()` is a `Root.Callback` of the timer's tick).",
]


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
             "`style`; the line \"A stylesheet sets:\" of a class names those whose change the control shows, "
             "its base's included (a member that one theme alone shows is marked so, as \"(Custom theme "
             "only)\"), and the line \"It also sets\" those it sets that the control does not draw.", "",
             "A property's Default is the value a new object holds (`Module.Class()`, a new object in a project "
             "file before its attributes are read): an enumeration by its constant's name, flags by their names "
             "(none: no flag set), a record as the brace list of its fields in order (`{0, 0, 0}` for a "
             "`Root.Vector3`), a handle `null` and an array empty unless the Default says otherwise. A property "
             "whose new value depends on the running player has no Default: its line says what it holds. Units "
             "stand in the line: angles are radians, times seconds, positions and sizes of scene objects scene "
             "units, of controls pixels.", "",
             "| Module | |", "| --- | --- |"]
    roots = {module: ET.parse(os.path.join(api, module, module + ".xml")).getroot() for module, _ in modules}
    index_of_classes = class_index(roots)
    for uri, marks in STYLE_SHOWS.items():
        if uri not in index_of_classes:
            raise SystemExit("apidoc: the style marks name %s, which is no class" % uri)
        unknown = sorted(set(marks) - set(style_members(uri, index_of_classes)))
        if unknown:
            raise SystemExit("apidoc: the style marks name %s of %s, which is none of its style members"
                             % (", ".join(unknown), uri))
    CLASSES.clear()
    TYPES.clear()
    for module, root in roots.items():
        for child in root:
            if child.tag == "class":
                CLASSES[module + "." + child.get("Name", "")] = child
            if child.tag == "class" or child.tag in ENUM_TAGS:
                uri = module + "." + child.get("Name", "")
                TYPES[uri] = child
                for nested in child:
                    if nested.tag in ENUM_TAGS:
                        TYPES[uri + "." + nested.get("Name", "")] = nested
    for module, summary in modules:
        folder = os.path.join(api, module)
        classes, comments = index_headers(folder, module)
        out[module + ".md"] = module_page(module, summary, roots[module], classes, comments, index_of_classes)
        index.append("| [" + module + "](" + module + ".md) | " + cell(summary) + " |")
    out["README.md"] = "\n".join(index + [""] + GENERATED_NAMES) + "\n"
    return out


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Writes the API reference from the API descriptions.")
    parser.add_argument("--api", default=os.path.join(here, "..", "API"), help="the API folder")
    parser.add_argument("--out", default=os.path.join(here, "..", "docs", "api"), help="the reference's folder")
    parser.add_argument("--check", action="store_true", help="only check that the pages in --out are current")
    parser.add_argument("--styles", help="which style members each control draws (default: tools/apidoc-styles.txt "
                                         "beside the API folder, none when there is none)")
    args = parser.parse_args(argv)
    STYLE_SHOWS.clear()
    STYLE_SHOWS.update(read_style_marks(args.styles or os.path.join(args.api, "..", "tools", "apidoc-styles.txt")))
    written = pages(args.api)
    roots = {module: ET.parse(os.path.join(args.api, module, module + ".xml")).getroot()
             for module, _ in modules_of(args.api)}
    faults = missing_defaults(roots)
    for fault in faults:
        print("apidoc: " + fault + ": give it the value a new object holds (Default=\"\" for the type's own "
              "empty value)", file=sys.stderr)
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
        return 1 if faults else 0
    os.makedirs(args.out, exist_ok=True)
    for name, text in written.items():
        with open(os.path.join(args.out, name), "w", encoding="utf-8") as handle:
            handle.write(text)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
