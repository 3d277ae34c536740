// Reads the enumeration records from a description through the engine's own XML tree.
#include "tools/bindgen/EnumModel.h"

#include "Base/StringUtil.h"
#include "Base/XMLTree.h"

namespace Bindgen {

namespace {

// Turns a module description and its natives table into plain records. ReadEnumModule parses the
// XML and hands the top namespace to ReadScope, which walks it depth first and appends
// enumerations and top-level classes in document order. ParseHandWrittenEnums and
// ParseTypeRowTable each read the same natives text, split it through LineWords and pick out their
// own line kinds, so one table serves both. They collect bad lines in the caller's error list and
// go on, while ReadEnumModule stops with one problem text.
String AttributeOf(const QEN::XMLTreeElement& element, const char* name)
{
    const std::string_view* value = element.FindAttribute(name);
    return value ? String(*value) : String();
}

String NameOf(const QEN::XMLTreeElement& element)
{
    return AttributeOf(element, "Name");
}

bool IsEnumElement(const QEN::XMLTreeElement& element)
{
    return element.Name() == "enum" || element.Name() == "flags";
}

// The uri grows by ".Name" at each class level, while an empty holder marks the module level. An
// enumeration Mode inside class Window of module GUI gets uri "GUI.Window.Mode" and holder
// "Window"; at module level it gets "GUI.Mode" and an empty holder.
void ReadScope(const QEN::XMLTreeElement& scope, const String& uri, const String& holder, EnumModule& module)
{
    for (const QEN::XMLTreeElement* child = scope.FirstChild(); child; child = child->NextSibling()) {
        if (IsEnumElement(*child)) {
            EnumRecord record;
            record.name = NameOf(*child);
            record.description = AttributeOf(*child, "Description");
            record.uri = uri + "." + record.name;
            record.holder = holder;
            record.kind = child->Name() == "flags" ? EnumKind::FlagSet : EnumKind::Enumeration;
            for (const QEN::XMLTreeElement* value = child->FirstChild("const"); value;
                 value = value->NextSibling("const"))
                record.constants.push_back({ NameOf(*value), AttributeOf(*value, "Description") });
            module.enums.push_back(std::move(record));
        } else if (child->Name() == "class") {
            const String name = NameOf(*child);
            // Classes nested in another class are walked for their enumerations but get no
            // ClassRecord.
            if (holder.empty()) {
                // The commas put around the list make the search match a whole flag: "a,struct"
                // becomes ",a,struct," and matches, while "structured" does not.
                const String flags = "," + AttributeOf(*child, "Flags") + ",";
                module.classes.push_back({ uri + "." + name, name, flags.find(",struct,") != String::npos });
            }
            ReadScope(*child, uri + "." + name, holder + name, module);
        }
    }
}

// Words of a table line, its comment dropped.
std::vector<String> LineWords(String line)
{
    const size_t comment = line.find('#');
    if (comment != String::npos)
        line.erase(comment);
    // A carriage return left by a CR LF line end would otherwise stick to the last word and end up
    // in a header name.
    for (char& c : line)
        if (c == '\t' || c == '\r')
            c = ' ';
    std::vector<String> words;
    for (const String& word : QEN::SplitString(line, " "))
        if (!word.empty())
            words.push_back(word);
    return words;
}

} // namespace

bool ReadEnumModule(const String& xml, EnumModule& module, String& problem)
{
    QEN::XMLTree tree;
    tree.Parse(xml.data(), xml.size());
    const QEN::XMLTreeElement* top = tree.Root();
    // The module is touched only after this check, so a failed read leaves the caller's old
    // content in place.
    if (tree.Error() || !top || top->Name() != "namespace" || NameOf(*top).empty()) {
        problem = tree.Error() ? tree.ErrorText() : String("the document is no <namespace> description");
        return false;
    }
    module.name = NameOf(*top);
    // Only the two lists filled here are emptied; handWritten and types come from the natives
    // table and stay as they are.
    module.enums.clear();
    module.classes.clear();
    ReadScope(*top, module.name, {}, module);
    return true;
}

std::map<String, HandWrittenEnum> ParseHandWrittenEnums(const String& text, std::vector<String>& errors)
{
    std::map<String, HandWrittenEnum> enums;
    for (const String& line : QEN::SplitString(text, "\n")) {
        const std::vector<String> words = LineWords(line);
        if (words.empty() || words[0] != "enum")
            continue;
        // All four words are needed, the keyword included. When two lines name the same URI the
        // later one wins, because the map entry is assigned anew.
        if (words.size() != 4)
            errors.push_back(QEN::TrimString(line, " \t\r") + ": expected \"enum <URI> <C++ type> <header>\"");
        else
            enums[words[1]] = { words[2], words[3] };
    }
    return enums;
}

TypeRowTable ParseTypeRowTable(const String& text, std::vector<String>& errors)
{
    // The glue generator's own line kinds, which name no class header.
    static const std::set<String> kOtherKinds = { "after", "link", "through", "object", "sequence", "late", "enum" };
    TypeRowTable table;
    for (const String& line : QEN::SplitString(text, "\n")) {
        const std::vector<String> words = LineWords(line);
        if (words.empty() || kOtherKinds.count(words[0]))
            continue;
        if (words[0] == "types") {
            if (words.size() < 2)
                errors.push_back(QEN::TrimString(line, " \t\r") + ": expected \"types <header>...\"");
            table.headers.insert(table.headers.end(), words.begin() + 1, words.end());
            continue;
        }
        // Four line kinds share one form, a keyword and then class URIs, so the keyword merely
        // chooses the set. With "glued GUI.A GUI.B" both URIs go into table.glued. A line that
        // matches none falls through to the owner form below.
        std::set<String>* classes = words[0] == "abstract" ? &table.abstract
            : words[0] == "glued"                          ? &table.glued
            : words[0] == "custom"                         ? &table.custom
            : words[0] == "unbound"                        ? &table.unbound
                                                           : nullptr;
        if (classes) {
            if (words.size() < 2)
                errors.push_back(QEN::TrimString(line, " \t\r") + ": expected \"" + words[0] + " <class URI>...\"");
            classes->insert(words.begin() + 1, words.end());
            continue;
        }
        // The first header named for an owner is kept and later lines for the same owner change
        // nothing here, unlike the enum lines, where the last one wins.
        if (words.size() >= 2 && !table.classHeaders.count(words[0]))
            table.classHeaders[words[0]] = words[1];
    }
    return table;
}

} // namespace Bindgen
