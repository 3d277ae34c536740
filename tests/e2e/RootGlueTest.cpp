// The Root glue as project scripts meet it through the real player: callbacks a script makes, owner links of assigned
// arrays, stream callers reached through APINode:Call, the settable null global, refused members and their texts,
// and stream operations a kind lacks, each row under pcall so that the run goes on after an error.
#include "LuaKind.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace QENTest;

namespace {

// Each row is { "expression", value } or { "expression", err = "exact error text" }; a row that does not load as an
// expression runs as a block. One "ROW n FAIL ..." line per failing row, then "ROWS <piece> <count> failed <n>".
const char* const kHarness = R"LUA(
local function say(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text)) end
local function show(v) return type(v) .. ':' .. tostring(v) end
local function RunRows(piece, rows)
  local failed = 0
  for n, row in ipairs(rows) do
    local chunk, problem = load('return ' .. row[1], '=row', 't', _ENV)
    if not chunk then chunk, problem = load(row[1], '=row', 't', _ENV) end
    local ok, got
    if chunk then ok, got = pcall(chunk) else ok, got = false, problem end
    local fault
    if row.err then
      if ok then fault = 'no error, got ' .. show(got)
      else
        local text = tostring(got):gsub('^[^\n]-:%d+: ', '')
        if text ~= row.err then fault = 'error ' .. text end
      end
    elseif not ok then fault = 'error ' .. tostring(got)
    elseif got ~= row[2] then fault = 'got ' .. show(got)
    end
    if fault then
      failed = failed + 1
      say('ROW ' .. n .. ' FAIL ' .. row[1] .. ' | ' .. fault .. ' | expected ' .. (row.err or show(row[2])))
    end
  end
  say('ROWS ' .. piece .. ' ' .. #rows .. ' failed ' .. failed)
end
)LUA";

struct Row {
    std::string expression;
    std::string expected; // a Lua value as source text; empty when the row expects an error
    std::string error;
};

Row Is(const std::string& expression, const std::string& expected)
{
    return { expression, expected, "" };
}

Row Fails(const std::string& expression, const std::string& error)
{
    return { expression, "", error };
}

std::string RowTable(const std::vector<Row>& rows)
{
    std::string text = "{\n";
    for (const Row& row : rows)
        text += "{ " + LuaQuoted(row.expression)
            + (row.error.empty() ? ", " + row.expected : ", err = " + LuaQuoted(row.error)) + " },\n";
    return text + "}";
}

// Runs the rows in a project's Start function with the plug-ins listed and returns the run; every row must pass.
QenResult ExpectRows(const std::string& piece, const std::vector<Row>& rows, const std::string& plugins = "")
{
    // Project scripts run line by line, so the harness and the rows go in as one chunk on one line.
    const std::string code = "load("
        + LuaQuoted(std::string(kHarness) + "\nRunRows(" + LuaQuoted(piece) + ", " + RowTable(rows) + ")") + ")()";
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
        + plugins + "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
    QenResult result = RunQen(options);
    EXPECT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    // Under the sanitizer, values a row left behind (a handle stored in Root.null) are freed cleanly at exit.
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    const std::string done = "ROWS " + piece + " " + std::to_string(rows.size()) + " failed 0";
    EXPECT_NE(result.log.find(done), std::string::npos) << "exit " << result.exitCode << "\n"
                                                        << result.err << result.log;
    std::istringstream lines(result.log);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" FAIL ") != std::string::npos)
            ADD_FAILURE() << line;
    return result;
}

} // namespace

// A native callback object made by a script is the target of the callbacks its members hand out; they run its
// virtual operations, which answer false and do nothing in the base class.
TEST(RootGlue, ScriptMadeNativeCallbacksRun)
{
    QenResult result = ExpectRows("callbacks",
        {
            Is("(function() local c = Root.CCallback() return c:CallBool():CallBool() end)()", "0"),
            Is("(function() local c = Root.CCallback() c:CallVoid():CallVoid() "
               "c:CallVoidString('text'):CallVoid() c:CallVoidObject(Root.Timer()):CallVoid() return 'ran' end)()",
                "'ran'"),
            Is("(function() local c = Root.CCallback() local w = Root.WaitCallback(c:CallVoid(), c:CallBool()) "
               "return w.Action:CallBool() .. ' ' .. w.Condition:CallBool() .. ' ' .. w.Action.Valid end)()",
                "'0 0 1'"),
            // The API node's type finds a node by its dotted name through its URI look-up slot.
            Is("Root.APINode.FindURI('Root.APINode'):CallFindURI('Root.Vector3').Name", "'Vector3'"),
            // A callback read from a parameter stream takes no bytes and arrives unbound.
            Is("(function() local s = Root.StreamMemory._New() s:WriteInt(2) "
               "Root.APINode.FindURI('Root.Log._Set_LogCallbacks'):Call(s, null) local n = "
               "Root.Log._Size_LogCallbacks() "
               "local valid = Root.Log._GetAt_LogCallbacks(0).Valid Root.Log._Clear_LogCallbacks() "
               "return n .. ' ' .. valid end)()",
                "'2 0'"),
            // The wait callback's constructors take their callbacks from a stream the same way.
            Is("(function() for _, uri in ipairs({ 'Root.WaitCallback._New2', 'Root.WaitCallback._New3' }) do "
               "Root.APINode.FindURI(uri):Call(Root.StreamMemory._New(), null) end "
               "local s = Root.StreamMemory._New() s:WriteDouble(1.5) "
               "Root.APINode.FindURI('Root.WaitCallback._New4'):Call(s, null) return s.Seek end)()",
                "8"),
        });
    EXPECT_EQ(result.log.find("no way to call it"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("cannot be read from a parameter stream"), std::string::npos) << result.log;
}

// Constructors reached through their stream callers make their value and hand it on; the call reports no error.
TEST(RootGlue, StreamConstructorsRunThroughAPINodeCalls)
{
    const std::string call = "Root.APINode.FindURI(uri):Call(s, null) ";
    QenResult result = ExpectRows("stream constructors",
        {
            Is("(function() for _, uri in ipairs({ 'Root.StreamMemory._New', 'Root.StreamFile._New', "
               "'Root.StreamVariants._New', 'Root.LogEntry._New' }) do local s = Root.StreamMemory._New() "
                    + call + "end return 'made' end)()",
                "'made'"),
            Is("(function() local uri = 'Root.StreamMemory._New2' local s = Root.StreamMemory._New() "
               "s:WriteString('bytes') "
                    + call + "return s.Seek end)()",
                "9"),
            Is("(function() local uri = 'Root.LogEntry._New2' local s = Root.StreamMemory._New() s:WriteInt(0) "
               "s:WriteInt(5) s:WriteString('from a stream') "
                    + call + "return s.Seek end)()",
                "25"),
        });
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("from a stream"), std::string::npos) << result.log;
}

// Formats and resources stored in their owner's arrays point back at it; a null element is refused.
TEST(RootGlue, AssignedArraysLinkTheirOwners)
{
    const std::string owner = "local r = Root.Resource() r.Name = 'owner' local f = Root.RFNull() ";
    ExpectRows("owner links",
        {
            Is("(function() " + owner + "r.Formats = { f } return f.Resource.Name end)()", "'owner'"),
            Is("(function() " + owner + "r.LinkedFormats = { f } return f.Resource.Name end)()", "'owner'"),
            Is("(function() " + owner + "r.MutedFormats = { f } return f.Resource.Name end)()", "'owner'"),
            Is("(function() " + owner + "r.MutedLinkedFormats = { f } return f.Resource.Name end)()", "'owner'"),
            Is("(function() " + owner + "r:_Add_Formats(f) return f.Resource.Name .. ' ' .. #r.Formats end)()",
                "'owner 1'"),
            // A project's resources take the project's owner setter, which refuses an empty element whole.
            Is("(function() local p = Root.Project() local r = Root.Resource() p.Resources = { r } "
               "return #p.Resources end)()",
                "1"),
            Fails("(function() local p = Root.Project() p.Resources = { Root.Resource(), null } end)()",
                "Root::Project::Resources: Unexpected null pointer of type: Root.Resource (Root.Project.Resources)"),
            Fails("(function() local p = Root.Project() p:_Add_Resources(null) end)()",
                "Root::Project::_Add_Resources: Unexpected null pointer of type: Root.Resource "
                "(Root.Project._Add_Resources)"),
            Fails("(function() " + owner + "r.Formats = { f, null } end)()",
                "Root::Resource::Formats: Unexpected null pointer of type: Root.ResourceFormat "
                "(Root.Resource.Formats)"),
            Is("(function() " + owner + "pcall(function() r.Formats = { f, null } end) return #r.Formats end)()", "0"),
        });
}

// The null global is empty until a script stores a handle in it; its getter returns what was stored.
TEST(RootGlue, TheNullGlobalCanBeSet)
{
    ExpectRows("null global",
        {
            Is("(function() local t = Root.Timer() t.Ticks = 5 Root.null = t local ticks = Root.null.Ticks "
               "Root.null = null return ticks end)()",
                "5"),
            // Emptied again, the getter hands out an empty handle: reading a member through it is an error.
            Is("(function() Root.null = null return (pcall(function() return Root.null.Ticks end)) end)()", "false"),
            // A handle left in the global when the run ends is released with the other values.
            Is("(function() Root.null = Root.Timer() return Root.null.Ticks end)()", "0"),
        });
}

// Members refused from Lua and the count texts of the log's hand-written members.
TEST(RootGlue, RefusedMembersAndCountTextsNameTheMember)
{
    std::vector<Row> rows = {
        Fails("Root.Log.Add(Root.LogEntry(), 2)",
            "Function 'Root::Log::Add' expected 1 argument(s), but 2 was provided. (Root.Log.Add(Entry: "
            "Root.LogEntry))"),
        Fails("Root.Log.Add()",
            "Function 'Root::Log::Add' expected 1 argument(s), but 0 was provided. (Root.Log.Add(Entry: "
            "Root.LogEntry))"),
        Fails("Root.LogEntry._New2(2, 3, 'a', 4)",
            "Function 'Root::LogEntry::_New2' expected 0 to 3 arguments, but 4 was provided. (Root.LogEntry(Process: "
            "Root.LogProcess = App, Level: Root.LogLevel = Info, Message: String = \"\"))"),
        // A structure's text is its stored, writable members in braces.
        Is("tostring(Root.Vector3(1, 2.5, 3))", "'{1,2.5,3}'"),
        Is("tostring(Root.Vector4._New2(1, 2, 3, 4))", "'{1,2,3,4}'"),
        Is("tostring(Root.Rect(1, 2, 30, 40))", "'{1,2,30,40}'"),
        Is("Root.LogEntry._New2().Level .. ' ' .. Root.LogEntry._New2(0, 5, 'x').Process", "'3 0'"),
    };
    // A package entry's link takes only a real package: other resources and other classes are refused.
    rows.push_back(Fails("(function() local e = Root.RFPackageEntry() e.Package = Root.Resource() end)()",
        "Value of type 'Root.Package' expected; found: Root.Resource"));
    rows.push_back(Is("(function() local e = Root.RFPackageEntry() local r = Root.Resource() r.Name = 'other' "
                      "pcall(function() e.Package = r end) return e.Package == null and e.Package.Name == nil end)()",
        "true"));
    // A flow-script node kind has no caller: calling it is one clear error naming it.
    rows.push_back(
        Fails("Root.Comment()", "Function 'Root.Comment' has no native caller and cannot be called from a script."));
    for (const char* number : { "11", "24", "26", "27" })
        rows.push_back(Fails(std::string("Root.Variant._New") + number + "(1)",
            std::string("Function 'Root::Variant::_New") + number
                + "' cannot be called from a script: it takes a raw memory address."));
    ExpectRows("refused members", rows);
}

// Operations a stream kind lacks are the script's error; the run goes on. A temporary-files format refuses to
// delete a path outside its folder.
TEST(RootGlue, UnsupportedStreamOperationsAndIllegalTemporaryPathsAreLuaErrors)
{
    QenResult result = ExpectRows("stream kinds",
        {
            Fails("Root.StreamFile._New():ReadPointer()", "StreamFile does not support pointer access."),
            Fails("Root.StreamFile._New():WritePointer(Root.Timer())", "StreamFile does not support pointer access."),
            Fails("Root.StreamFile._New():ReadVariant()", "StreamFile does not support Variant access."),
            Fails("Root.StreamFile._New():WriteVariant(Root.Variant._New())",
                "StreamFile does not support Variant access."),
            Fails("Root.StreamMemory._New():ReadVariant()", "StreamMemory does not support Variant access."),
            Fails("Root.StreamMemory._New():WriteVariant(Root.Variant._New())",
                "StreamMemory does not support Variant access."),
            Is("(function() local s = Root.StreamMemory._New() local t = Root.Timer() t.Ticks = 9 s:WritePointer(t) "
               "s.Seek = 0 return s:ReadPointer().Ticks end)()",
                "9"),
            Fails("(function() local f = Root.RFTemporaryFiles() local r = Root.ResourceFilename() r.Path = "
                  "'Temp/a.dat' f:_Add_Files(r) f:Clear() end)()",
                "Illegal temporary path: Temp/a.dat"),
        });
    // The refused record stays with the format, whose destruction logs it as an Error: the run ends with 1.
    EXPECT_NE(result.log.find("Engine [Error] Illegal temporary path: Temp/a.dat"), std::string::npos) << result.log;
    EXPECT_EQ(result.exitCode, 1) << result.log;
}

// The Audio module's tick and plug-in start hand out callbacks of their nodes to scripts.
TEST(RootGlue, AudioTickAndPluginStartHandOutCallbacks)
{
    ExpectRows("audio callbacks",
        {
            Is("Audio.Tick().Valid", "1"),
            Is("Audio.Tick().Function.Name", "'Tick'"),
            Is("Audio.PluginStart(Root.RootConfig()).Function.Name", "'PluginStart'"),
            Is("(function() Audio.PluginStart(Root.RootConfig()):CallVoid() return 'started' end)()", "'started'"),
        },
        "<Plugins Plugin=\"Audio\"/>");
}

// Rectangles and boxes from Lua: edge points, touching pairs, expansion and the normalizing constructor. An edge
// point counts only with inclusive set; the box tests its depth too.
TEST(RootGlue, RectangleAndBoxEdgeCases)
{
    ExpectRows("rects and boxes",
        {
            Is("Root.Rect(0, 0, 10, 10):ContainsVector(Root.Vector2(5, 0))", "0"),
            Is("Root.Rect(0, 0, 10, 10):ContainsVector(Root.Vector2(5, 0), 1)", "1"),
            Is("Root.Rect(0, 0, 10, 10):ContainsVector(Root.Vector2(5, 5))", "1"),
            Is("Root.Box(0, 0, 0, 1, 1, 1):ContainsVector(Root.Vector3(0.5, 0.5, 2))", "0"),
            Is("Root.Rect(0, 0, 1, 1):IntersectRect(Root.Rect(1, 0, 1, 1))", "0"),
            Is("Root.Box(0, 0, 0, 1, 1, 1):IntersectBox(Root.Box(1, 0, 0, 1, 1, 1))", "1"),
            Is("Root.Box(0, 0, 0, 1, 1, 1):ContainsVector(Root.Vector3(0.5, 0, 0))", "0"),
            Is("(function() local b = Root.Box(0, 0, 0, 2, 4, 6) local c = b.Center "
               "return c.X .. ' ' .. c.Y .. ' ' .. c.Z .. ' ' .. b.Back end)()",
                "'1.0 2.0 3.0 6.0'"),
            Is("(function() local b = Root.Box._New3(Root.Vector3(10, 0, 0), Root.Vector3(-4, 2, 2)) "
               "return b.X .. ' ' .. b.Width end)()",
                "'6.0 4.0'"),
            Is("(function() local b = Root.Box(0, 0, 0, 1, 1, 1) b:ExpandBox(Root.Box(2, 2, 2, 1, 1, 1)) "
               "return tostring(b) end)()",
                "'{0,0,0,3,3,3}'"),
            Is("(function() local b = Root.Box(0, 0, 0, 1, 1, 1) b:ExpandBox(Root.Box(2, 2, 2, 1, 1, 1), 1) "
               "return tostring(b) end)()",
                "'{2,2,2,1,1,1}'"),
            Fails("Root.Box._New2(1, 2, 3, 4, 5)",
                "Function 'Root::Box::_New2' expected 6 argument(s), but 5 was provided. (Root.Box(X: float, Y: float, "
                "Z: float, Width: float, Height: float, Depth: float), or one of its 2 other forms)"),
        });
}

// An API node's children from Lua: the array operations link a stored child to its parent, a removed one keeps it.
TEST(RootGlue, APINodeChildrenKeepTheirParent)
{
    const std::string nodes = "local p = Root.APINode() p.Name = 'parent' local c = Root.APINode() c.Name = 'child' ";
    ExpectRows("api node children",
        {
            Is("(function() " + nodes + "p:_Add_Children(c) return c.Parent.Name end)()", "'parent'"),
            Is("(function() " + nodes + "p:_Add_Children(c) p:_RemoveAt_Children(0) "
                    + "return c.Parent.Name .. ' ' .. p:_Size_Children() end)()",
                "'parent 0'"),
            Is("(function() " + nodes + "local o = Root.APINode() p:_Add_Children(c) p:_Insert_Children(o, c) "
                    + "return p:_Size_Children() end)()",
                "1"),
            Is("(function() " + nodes + "local d = Root.APINode() d.Name = 'last' p:_Add_Children(c) "
                    + "p:_Add_Children(d) return p:_GetBackAt_Children(0).Name end)()",
                "'last'"),
            Is("(function() " + nodes + "local d = Root.APINode() p:_Add_Children(c) p:_SetAt_Children(0, d) "
                    + "return d.Parent.Name end)()",
                "'parent'"),
            // A node above it is refused with an Error and the children stay as they were.
            Is("(function() " + nodes + "p:_Add_Children(c) c:_Add_Children(p) p:_Add_Children(p) "
                    + "return p:_Size_Children() .. ' ' .. c:_Size_Children() .. ' ' .. p:GetURI() end)()",
                "'1 0 parent'"),
            Fails("Root.APINode():_Add_Children(null)", "Unexpected null pointer of type: Root.APINode"),
            Is("Root.APINode.FindURI('Root.APINode').IsClass", "1"),
        });
}

// Numbers a script gives past the int range: a font's screen size stops at the limit, NaN gives 0, and the rectangle
// conversion keeps its own rule (the lowest int).
TEST(RootGlue, HugeNumbersConvertWithoutLeavingTheIntRange)
{
    const std::string font = "local f = Root.Font() ";
    ExpectRows("huge numbers",
        {
            Is("(function() " + font + "f.Parameters.Size = 2147483647 return f.SizeDpi end)()", "2147483647"),
            Is("(function() " + font + "f.Parameters.Size = -2147483648 return f.SizeDpi end)()", "-2147483648"),
            Is("(function() " + font + "f.Parameters.Size = 12 return f.SizeDpi end)()", "12"),
            Is("(function() local r = Root.RectInt(0, 0, 1, 1) r.Size = Root.Vector2(1e10, 0 / 0) "
               "return r.Width .. ' ' .. r.Height end)()",
                "'-2147483648 -2147483648'"),
        });
}

// A class called from a script runs the first constructor whose argument bounds admit the count, else the one with
// the most arguments, whose own count check then speaks; the explicit creator makes the default value.
TEST(RootGlue, ConstructorCallsPickTheirConstructorByTheArgumentCount)
{
    ExpectRows("constructor choice",
        {
            Fails("Root.Vector3()",
                "Function 'Root::Vector3::_New2' expected 3 argument(s), but 0 was provided. (Root.Vector3(X: float, "
                "Y: float, Z: float), or one of its 2 other forms) (Root.Vector3._New() gives the default value)"),
            Is("(function() local v = Root.Vector3._New() return v.X == 0 and v.Y == 0 and v.Z == 0 end)()", "true"),
            Is("(function() local v = Root.Vector3(1, 2.5, 3) return v.X .. ',' .. v.Y .. ',' .. v.Z end)()",
                "'1.0,2.5,3.0'"),
            Fails("Root.Vector2()",
                "Function 'Root::Vector2::_New2' expected 2 argument(s), but 0 was provided. (Root.Vector2(X: float, "
                "Y: float), or its one other form) (Root.Vector2._New() gives the default value)"),
            Fails("Root.FontParameters()",
                "Function 'Root::FontParameters::_New2' expected 1 to 5 arguments, but 0 was provided. "
                "(Root.FontParameters(Family: String, Size: int = 12, Outline: float = 0, Bold: bool = false, Italics: "
                "bool = false)) (Root.FontParameters._New() gives the default value)"),
            Is("(function() local p = Root.FontParameters('Sans') return p.Family .. ' ' .. p.Size .. ' ' "
               ".. p.Outline .. ' ' .. tostring(p.Bold == false or p.Bold == 0) end)()",
                "'Sans 12 0.0 true'"),
            Is("(function() local p = Root.FontParameters('Sans', 10, 0, true, false) return p.Family .. ' ' "
               ".. p.Size end)()",
                "'Sans 10'"),
            Is("(function() local p = Root.ImageParameters() return p.Scale.X == 1 and p.Scale.Y == 1 "
               "and p.Crop.Width == 1 and p.Crop.X == 0 and p.BlendingImageMode == 0 end)()",
                "true"),
            Fails("Root.StreamMemory()",
                "Function 'Root::StreamMemory::_New2' expected 1 argument(s), but 0 was provided. "
                "(Root.StreamMemory(Data: String)) (Root.StreamMemory._New() gives the default value)"),
            Is("Root.StreamMemory._New().Size", "0"),
            // A class without declared constructors is still made by its creator.
            Is("Root.Timer() ~= nil", "true"),
        });
}

// A cache format's files are engine objects under the node of QEN::Abstract: the stored form makes them, the array
// operations hand them around, compare them by value and take nothing but such a file.
TEST(RootGlue, CacheFilesHoldTheirFilesAsEngineObjects)
{
    // Two formats read from the same stored form: equal files that are distinct objects.
    const std::string read
        = "local xml = '<Root><Files ContentType=\"text/plain\" Hash=\"aa\"/>"
          "<Files ContentType=\"image/png\" Hash=\"bb\"/></Root>' "
          "local type = Root.APINode.FindURI('Root.RFCacheFiles') "
          "local f = Root.Text.ReadXMLObject(xml, type) local h = Root.Text.ReadXMLObject(xml, type) ";
    const std::string text = "Root.Text.WriteXMLObject";
    ExpectRows("cache files",
        {
            Is("(function() " + read + "return #f.Files .. ' ' .. f:_Size_Files() .. ' ' .. #f:_Get_Files() end)()",
                "'2 2 2'"),
            // Files reach the script as objects of QEN::Abstract; their stored form is the record's.
            Is("(function() " + read
                    + "return " QEN_LUA_KIND "(f.Files[1]) .. ' ' .. "
                      "" QEN_LUA_KIND "(f:_GetAt_Files(1)) end)()",
                "'Class__StrongPtr__Abstract Class__StrongPtr__Abstract'"),
            Is("(function() " + read + "local x = " + text
                    + "(f:_GetBackAt_Files(0)) return x:find('Hash=\"bb\"', 1, true) ~= nil end)()",
                "true"),
            // Assigned, added, inserted and set elements are the same files; the source format keeps its own list.
            Is("(function() " + read
                    + "local g = Root.RFCacheFiles() g.Files = f.Files g:_Add_Files(h:_GetAt_Files(0)) "
                      "g:_InsertAt_Files(0, h:_GetAt_Files(1)) g:_SetBackAt_Files(0, f:_GetAt_Files(1)) "
                      "return g:_Size_Files() .. ' ' .. f:_Size_Files() .. ' ' .. "
                    + text + "(g) end)()",
                "'4 2 ' .. Root.Text.WriteXMLObject(Root.Text.ReadXMLObject('<Root><Files ContentType=\"image/png\" "
                "Hash=\"bb\"/><Files ContentType=\"text/plain\" Hash=\"aa\"/><Files ContentType=\"image/png\" "
                "Hash=\"bb\"/><Files ContentType=\"image/png\" Hash=\"bb\"/></Root>', "
                "Root.APINode.FindURI('Root.RFCacheFiles')))"),
            // Insert and Remove find the first file equal by value, also when it is another object.
            Is("(function() " + read
                    + "f:_Remove_Files(h:_GetAt_Files(1)) f:_Insert_Files(h:_GetAt_Files(0), "
                      "h:_GetAt_Files(1)) local x = "
                    + text
                    + "(f) return f:_Size_Files() .. ' ' .. "
                      "x:find('bb', 1, true) .. ' ' .. x:find('aa', 1, true) end)()",
                "(function() local x = Root.Text.WriteXMLObject(Root.Text.ReadXMLObject('<Root><Files "
                "ContentType=\"image/png\" Hash=\"bb\"/><Files ContentType=\"text/plain\" Hash=\"aa\"/></Root>', "
                "Root.APINode.FindURI('Root.RFCacheFiles'))) return '2 ' .. x:find('bb', 1, true) .. ' ' .. "
                "x:find('aa', 1, true) end)()"),
            Is("(function() " + read
                    + "local c = f:_Clone() c:_Clear_Files() f:_RemoveAt_Files(0) "
                      "return f:_Size_Files() .. ' ' .. c:_Size_Files() .. ' ' .. h:_Size_Files() end)()",
                "'1 0 2'"),
            // Another object, or none, is refused with the member named, and the list stays as it was.
            Fails("(function() " + read + "f:_Add_Files(Root.Timer()) end)()",
                "Value of type 'Root.ResourceCacheFile' expected; found: Root.Timer (argument 1 of '_Add_Files')"),
            Fails("(function() " + read + "f:_Insert_Files(Root.RFNull(), h:_GetAt_Files(0)) end)()",
                "Value of type 'Root.ResourceCacheFile' expected; found: Root.RFNull (argument 1 of '_Insert_Files')"),
            Fails("(function() " + read + "f:_SetAt_Files(0, null) end)()",
                "Root::RFCacheFiles::_SetAt_Files: Unexpected null pointer of type: Root.ResourceCacheFile "
                "(Root.RFCacheFiles._SetAt_Files)"),
            Fails("(function() " + read + "f:_Remove_Files(null) end)()",
                "Root::RFCacheFiles::_Remove_Files: Unexpected null pointer of type: Root.ResourceCacheFile "
                "(Root.RFCacheFiles._Remove_Files)"),
            Fails("(function() " + read + "f.Files = { h:_GetAt_Files(0), Root.Image() } end)()",
                "Value of type 'Root.ResourceCacheFile' expected; found: Root.Image (the value set to "
                "'Root.RFCacheFiles.Files')"),
            Fails("(function() " + read + "f.Files = { h:_GetAt_Files(0), null } end)()",
                "Root::RFCacheFiles::Files: Unexpected null pointer of type: Root.ResourceCacheFile "
                "(Root.RFCacheFiles.Files)"),
            // A value that is no array names the node the files are read under.
            Fails("(function() " + read + "f.Files = 5 end)()",
                "Array of type 'Abstract' expected but non-array was provided."),
            Fails("(function() " + read + "f.Files = 'files' end)()",
                "Array of type 'Abstract' expected but non-array was provided."),
            Fails("(function() " + read + "f.Files = Root.Variant._New5(3) end)()",
                "Array of type 'Abstract' expected but non-array was provided."),
            Is("(function() " + read
                    + "pcall(function() f.Files = { null } end) "
                      "pcall(function() f:_Add_Files(Root.Timer()) end) return f:_Size_Files() .. ' ' .. tostring("
                    + text + "(f) == " + text + "(h)) end)()",
                "'2 true'"),
        });
}

// Root.Crash ends the player at once with exit code 1, also under pcall, and logs nothing before it.
TEST(RootGlue, CrashEndsThePlayerAtOnce)
{
    QenRunOptions options;
    const std::string code = Say("'before the crash'") + " pcall(Root.Crash, 'ignored', 2) " + Say("'after the crash'");
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 1) << result.err << result.log;
    EXPECT_NE(result.log.find("before the crash"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("after the crash"), std::string::npos) << result.log;
    // No reason is logged on the way out: the end is the request itself, not a failure (the exit's own stack dump
    // at Verbose may follow).
    const std::string after = result.log.substr(result.log.find("before the crash"));
    for (const char* level : { "[Fatal]", "[Error]", "[Warning]" })
        EXPECT_EQ(after.find(level), std::string::npos) << level << "\n" << result.log;
}

// A package whose Root description lacks a class the type registration binds: the registration says so at Error
// before the member registration's look-up of that class stops the start.
TEST(RootGlue, AMissingTypeNodeIsReportedBeforeTheStartStops)
{
    for (const char* missing : { "Math", "Vector2", "Value", "Stream", "Timer" }) {
        SCOPED_TRACE(missing);
        std::string description = ReadFileBytes(SourcePath("API/Root/Root.xml"));
        const std::string open = std::string("    <class Name=\"") + missing + "\"";
        const size_t begin = description.find(open);
        ASSERT_NE(begin, std::string::npos);
        const size_t end = description.find("\n    </class>\n", begin);
        ASSERT_NE(end, std::string::npos);
        description.erase(begin, end + std::string("\n    </class>\n").size() - begin);
        QenRunOptions options;
        options.files["API/Root.xml"] = description;
        options.files["project.xml"]
            = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
              "</Plugins></Root>";
        QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        EXPECT_EQ(result.exitCode, 1) << result.log;
        const std::string line = "Engine [Error] Could not register type.\n";
        const size_t reported = result.log.find(line);
        ASSERT_NE(reported, std::string::npos) << result.log;
        EXPECT_EQ(result.log.find("Could not register type.", reported + line.size()), std::string::npos) << result.log;
        const size_t registering = result.log.find("Registering classes.");
        ASSERT_NE(registering, std::string::npos) << result.log;
        EXPECT_LT(registering, reported);
        EXPECT_EQ(result.log.find("[Fatal]"), result.log.find("[Fatal]", reported)) << result.log;
        EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    }
}
