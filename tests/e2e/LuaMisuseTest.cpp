// Script misuse that the player logs and goes past, through the real player: each row of a project's start script is
// one Lua line, and the log shows the row's Error at its level, then what the row gave, then the next row. Misused
// members, array operations given the wrong count, tables read as text, and tables read as variants that hold
// themselves or nest 10, 1,000 and 100,000 deep.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QENTest;

namespace {

struct Row {
    const char* name;
    std::string code; // the body of a Lua function; what it returns is the row's result
    const char* logged; // the Error the row logs, or null
    const char* result; // tostring of the row's result
};

std::string Nested(int depth)
{
    return "local t = 1 for i = 1, " + std::to_string(depth) + " do t = { t } end";
}

// The rows, one line each, in a start function whose declared array variable Numbers holds ints; the project's own
// functions and classes (the App namespace) beside it.
QenRunOptions Options(const std::vector<Row>& rows, const std::string& members = "")
{
    std::string code;
    for (const Row& row : rows)
        code += "local r = (function() " + row.code + " end)() "
            + Say(std::string("'row ") + row.name + ": ' .. tostring(r)") + "\n";
    const std::string start = "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\"" + XmlAttribute(code)
        + "\"><API><Children NodeType=\"property\" Name=\"Numbers\" Type=\"int\" Flags=\"array\"/></API>"
          "</Script></Children>";
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"App\"/><API NodeType=\"namespace\">"
        + start + members + "</API></Root>";
    options.files["API/plugins.xml"]
        = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"App\" ProjectName=\"Misuse\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    return options;
}

std::string Function(const std::string& name, const std::string& head, const std::string& code)
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\"" + head + "<Script Code=\"" + XmlAttribute(code)
        + "\"/></Children>";
}

void ExpectRows(const std::vector<Row>& rows, const QenResult& result)
{
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    EXPECT_EQ(result.log.find("Lua error"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    size_t errors = 0;
    size_t from = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.logged) {
            const std::string line = std::string("Engine [Error] ") + row.logged + "\n";
            const size_t at = result.log.find(line, from);
            ASSERT_NE(at, std::string::npos) << line << result.log.substr(from);
            // Nothing else was logged at Error on the way.
            const size_t other = result.log.find("[Error]", from);
            EXPECT_EQ(other, at + std::string("Engine ").size()) << result.log.substr(from);
            from = at + line.size();
            ++errors;
        }
        // Right after its Error, if any: the row went on to its end.
        const std::string said = std::string("App [Info] row ") + row.name + ": " + row.result + "\n";
        const size_t at = result.log.find(said, from);
        ASSERT_NE(at, std::string::npos) << said << result.log.substr(from);
        // One Error at most: none other before the row's result.
        const size_t next = result.log.find("[Error]", from);
        EXPECT_TRUE(next == std::string::npos || next > at) << result.log.substr(from);
        from = at + said.size();
    }
    EXPECT_EQ(Count(result.log, "[Error]"), errors) << result.log;
    // A logged Error is reported by the exit code; the run still ends as it should.
    EXPECT_EQ(result.exitCode, errors ? 1 : 0) << result.log;
    EXPECT_NE(result.log.find("Engine [Info] Quitting application.", from), std::string::npos) << result.log;
}

} // namespace

// A member a class does not have reads as nil and takes no value; a function member takes none either, a property
// read or set on the class table has no object, and an object is no array. A method called with "." (or on nil, on a
// value of another class, under pcall) has no object: it gives nothing, and the row goes on.
TEST(LuaMisuse, MisusedMembersAreLoggedAndTheRowGoesOn)
{
    const std::vector<Row> rows = {
        { "read", "local v = Root.Vector3(1, 2, 3) return v.Q", "\"Q\" is not a member of \"Vector3\".", "nil" },
        { "write", "local v = Root.Vector3(1, 2, 3) v.Q = 5 return v.X + v.Y + v.Z",
            "\"Q\" is not a member of \"Vector3\".", "6.0" },
        { "index", "return Root.Timer()[2]",
            "Attempting to access object of type \"Timer\" as if it were an array (index: \"2\").", "nil" },
        { "function set", "local t = Root.Timer() t.Reset = 1 return type(t.Reset)",
            "Setter used on non-property. (Root.Timer.Reset is a function)", "function" },
        { "class read", "return Root.Timer.Interval", "Function expected instance: Root.Timer.Interval", "nil" },
        { "class write", "Root.Timer.Interval = Root.Timer().Interval return 'set'",
            "Property expected instance: Root.Timer.Interval", "set" },
        { "namespace", "return Root.Colour", "\"Colour\" is not a member of \"Root\".", "nil" },
        // The slips a first project makes most: a member misspelt, an event assigned, a null handle read.
        { "near name", "local t = Root.Timer() return t.Intervall",
            "\"Intervall\" is not a member of \"Timer\". (did you mean Interval?)", "nil" },
        { "event set", "local t = Root.Timer() t.Ticked = 5 return 'set'",
            "Setter used on non-property. (Root.Timer.Ticked is an event)", "set" },
        { "null handle read", "local n = Root.APINode() return n.Parent.Rules",
            "\"Rules\" is not a member of \"APINode\". (the value is a null Root.APINode handle: what gave it found "
            "nothing)",
            "nil" },
        { "null handle text", "return (tostring(Root.APINode().Parent):gsub('0x%x+', 'address'))", nullptr,
            "Root.APINode: address (null)" },
        { "object text", "return (tostring(Root.Timer()):gsub('0x%x+', 'address'))", nullptr, "Root.Timer: address" },
        { "method with a dot", "local t = Root.Timer() t.Ticks = 3 return select('#', t.Reset()) .. ' ' .. t.Ticks",
            "Function expected instance: Root.Timer.Reset (a method: call it on its object with a colon, "
            "value:Reset())",
            "0 3" },
        { "method on nil", "return select('#', Root.Timer.Reset(nil))", "Function expected instance: Root.Timer.Reset",
            "0" },
        { "method on another class", "return select('#', Root.Timer.Reset(Root.Vector2(1, 2)))",
            "Function expected instance: Root.Timer.Reset", "0" },
        { "method in pcall", "return (select('#', pcall(Root.Timer.Reset, 5)))",
            "Function expected instance: Root.Timer.Reset", "1" },
        // An object operation stands for the native copy constructor and has no script caller: a Lua error.
        { "copy",
            "local ok, e = pcall(function() return Root.Resource():_Copy() end) "
            "return tostring(ok) .. ' ' .. e:match(\"Function .*\")",
            nullptr, "false Function 'Root.Resource._Copy' has no native caller and cannot be called from a script." },
        { "good", "local v = Root.Vector3(1, 2, 3) return v.Y", nullptr, "2.0" },
    };
    ExpectRows(rows, RunQen(Options(rows)));
}

// Array operations given the wrong count do nothing; a table where text is read gives the empty text, also inside a
// string array; an array table has no such method.
TEST(LuaMisuse, ArrayCountsAndTablesReadAsTextAreLoggedAndTheRowGoesOn)
{
    const std::vector<Row> rows = {
        { "add none", "Numbers:Add() return Numbers.Size",
            "Function 'array add' expected 1 argument(s), but 0 was provided.", "0" },
        { "insert one", "Numbers:Add(4) Numbers:InsertAt(1) return Numbers:GetAt(0) .. ' ' .. Numbers.Size",
            "Function 'array insert at' expected 2 argument(s), but 1 was provided.", "4 1" },
        { "clear one", "Numbers:Clear(1) return #Numbers",
            "Function 'array clear' expected 0 argument(s), but 1 was provided.", "1" },
        { "text", "local p = Root.FontParameters('Sans') p.Family = { 1, 2 } return '[' .. p.Family .. ']'",
            "Array cannot be converted to string.", "[]" },
        { "text array", "local r = Root.Resource() r.Tags = { 'a', { 1 }, 'c' } return table.concat(r.Tags, '|')",
            "Array cannot be converted to string.", "a||c" },
        { "table method", "return Root.Resource().Tags.Foo", "Unknown array function: Foo", "nil" },
        { "good", "Numbers:Add(9) return Numbers:GetBackAt(0)", nullptr, "9" },
    };
    ExpectRows(rows, RunQen(Options(rows)));
}

// A table read as a variant (here a map's value): nested 10 deep it is read; 1,000 and 100,000 deep, or holding itself
// (also where a pcall runs the call), it is one Error and the empty value, and the player goes on.
TEST(LuaMisuse, TablesThatHoldThemselvesOrNestDeepAreOneErrorAndTheNextRowRuns)
{
    const std::string set = " local m = Root.MapStringVariant() m:Set('k', t) return m:Get('k').IsEmpty";
    const std::vector<Row> rows = {
        { "depth 10", Nested(10) + set, nullptr, "0" },
        { "depth 1000", Nested(1000) + set, "Lua table nested deeper than 64 levels.", "1" },
        { "depth 100000", Nested(100000) + set, "Lua table nested deeper than 64 levels.", "1" },
        { "cycle", "local t = { 1, 2 } t[3] = t" + set, "Lua table contains itself.", "1" },
        { "cycle of two", "local t, u = { 1 }, { 2 } t[2] = u u[2] = { t }" + set, "Lua table contains itself.", "1" },
        { "cycle in pcall", "local t = {} t[1] = t return (pcall(function() Root.MapStringVariant():Set('k', t) end))",
            "Lua table contains itself.", "true" },
        { "shared", "local s = { 1 } local t = { s, s, s }" + set, nullptr, "0" },
        { "function", "local t = print" + set, "Invalid Lua type to convert to Variant: function", "1" },
        { "mixed", "local t = { Root.Timer(), 1 }" + set, "Lua table contains pointers mixed with regular values.",
            "1" },
        { "after", "return 'next'", nullptr, "next" },
    };
    ExpectRows(rows, RunQen(Options(rows)));
}

// Calls of the project's own functions and classes, values read or converted the wrong way, variables that do not
// exist and array-table methods given the wrong count: each row logs its Error, gives what the row returns, and the
// next row runs. A fixed count of arguments is logged and the function still runs (a missing one at its default, the
// first surplus ones unread); a count outside a range runs nothing.
TEST(LuaMisuse, CallAndValueMisuseIsLoggedAndTheNextRowRuns)
{
    const std::string members
        = Function("Twice", " Type=\"int\"><Children NodeType=\"arg\" Name=\"A\" Type=\"int\"/>", "return A * 2")
        + Function("Range",
            " Type=\"int\"><Children NodeType=\"arg\" Name=\"A\" Type=\"int\"/>"
            "<Children NodeType=\"arg\" Name=\"B\" Type=\"int\" Default=\"5\"/>",
            "return A + B")
        + Function("NoValue", " Type=\"int\">", "local unused = 1") + Function("Unwanted", ">", "return 5")
        + "<Children NodeType=\"class\" Name=\"Shape\" Type=\"Root.Instance\"><Children NodeType=\"function\" "
          "Name=\"Area\" Flags=\"virtual,pure\" Type=\"double\"/></Children>";
    const std::string tags = "local t = Root.Resource().Tags ";
    const std::vector<Row> rows = {
        { "no constructor", "return App.Shape()", "Constructor has not been generated: App.Shape", "nil" },
        { "fixed count over", "return App.Twice(4, 9)",
            "Function 'App.Twice' expected 1 argument(s), but 2 was provided.", "18" },
        { "fixed count under", "return App.Twice()", "Function 'App.Twice' expected 1 argument(s), but 0 was provided.",
            "0" },
        { "range over", "return App.Range(1, 2, 3)",
            "Function 'App.Range' expected 1 to 2 arguments, but 3 was provided.", "nil" },
        { "range under", "return App.Range()", "Function 'App.Range' expected 1 to 2 arguments, but 0 was provided.",
            "nil" },
        { "range", "return App.Range(1)", nullptr, "6" },
        { "no value", "return App.NoValue()", "Function expected a return value: App.NoValue", "nil" },
        { "unwanted value", "return App.Unwanted()",
            "Function did not expect a return value: App.Unwanted (a function that returns a value names its type: "
            "Type=\"int\", for one, on its node)",
            "nil" },
        { "variant read", "return debug.getmetatable(Numbers).__index(5, 1)", "Variant function expected instance.",
            "nil" },
        { "variant size", "return debug.getmetatable(Numbers).__len(5)", "Size function expected instance.", "nil" },
        { "collector", "return debug.getmetatable(Root.Timer()).__gc(5)", "Invalid instance destruction.", "nil" },
        { "text of null", "local p = Root.FontParameters('Sans') p.Family = null return '[' .. p.Family .. ']'",
            "String conversion function expected instance.", "[]" },
        { "text of an object",
            "local p = Root.FontParameters('Sans') p.Family = Root.Timer() return '[' .. p.Family .. ']'",
            "Invalid use of string conversion.", "[]" },
        // A record that holds text has a finalizer; a plain one (a vector) lives inside its value and has none.
        { "collected record",
            "local v = Root.FontParameters('Sans') getmetatable(v).__gc(v) local m = Root.MapStringVariant() "
            "m:Set('k', v) return m:Get('k').IsEmpty",
            "Lua is a nil pointer.", "1" },
        { "record held in place given a finalizer",
            "local v = Root.Vector2(1, 2) getmetatable(Root.FontParameters('Sans')).__gc(v) "
            "local m = Root.MapStringVariant() m:Set('k', v) return m:Get('k').IsEmpty",
            "Lua is a nil pointer.", "1" },
        { "empty element", "local m = Root.MapStringVariant() m:Set('k', { {} }) return m:Get('k').IsEmpty",
            "Lua table contains an invalid value.", "1" },
        { "to number", "return _QEN_TONUMBER({})", "Invalid Lua type to convert to number: table", "nil" },
        // A name found nowhere is reported once, however many places were searched; a plain Lua global not at all.
        { "unknown global", "return Nope", "Variable does not exist: Nope", "nil" },
        { "new global", "Nope = 1 return rawget(_G, 'Nope')", "Variable does not exist: Nope", "nil" },
        { "plain global", "return debug.getmetatable(_G).__index(_G, 'print') == print", nullptr, "true" },
        { "plain global set", "rawset(_G, 'Plain', 7) return debug.getmetatable(_G).__index(_G, 'Plain')", nullptr,
            "7" },
        { "table get at", tags + "return select('#', t:GetAt())",
            "Function 'Lua table get at' expected 1 argument(s), but 0 was provided.", "0" },
        { "table insert at", tags + "t:InsertAt(0) return #t",
            "Function 'Lua table insert at' expected 2 argument(s), but 1 was provided.", "0" },
        { "table add", tags + "t:Add(1) return #t",
            "Unimplemented Lua table accessor: 512 (the array method Add on a Lua table: an array property reaches Lua "
            "as a copy, so change the table and assign it back)",
            "0" },
        { "bad index", "return Numbers:GetAt(5)", "Invalid 'int' array index: 5, size: 0", "0" },
        { "after", "return 'next'", nullptr, "next" },
    };
    ExpectRows(rows, RunQen(Options(rows, members)));
}
