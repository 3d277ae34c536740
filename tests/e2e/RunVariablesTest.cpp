// A run's variables through the real player, beside lua5.3 running the same text with them as globals: one variable
// for the run's own text, the functions it defines, code it makes with load and its reads and writes through _G,
// before and after a pause and for each run of a function in turn; a project's variables are globals of one value
// with the engine's; a project function runs the script of the node a look-up finds; a collection the script asks for
// raises its first failing collector's error there.
#include "TempFolder.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace QENTest;

namespace {

std::string Function(const std::string& name, const std::string& code, const std::string& arguments = "")
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\">" + arguments + "<Script Code=\"" + XmlAttribute(code)
        + "\"/></Children>";
}

QenResult RunFunctions(const std::string& functions)
{
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"App\"/><API NodeType=\"namespace\">"
        + functions + "<Children NodeType=\"function\" Name=\"PluginDone\" Type=\"bool\"><Script Code=\""
        + XmlAttribute("return rawget(_G, 'Done') == 1") + "\"/></Children></API></Root>";
    options.files["API/plugins.xml"]
        = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    return RunQen(options);
}

// What lua5.3 prints for the text with the prelude before it, the pause a no-op.
std::string RunLua(const std::string& prelude, const std::string& text)
{
    const TempFolder folder;
    const std::filesystem::path file = folder.File("script.lua");
    {
        std::ofstream out(file);
        out << "Root = { Delay = function() end, Time = tonumber } " << prelude << "\n" << text << "\n";
    }
    return RunCommand("lua5.3 " + file.string() + " 2>&1");
}

} // namespace

TEST(RunVariables, ARunsVariableIsOneVariableForItsTextLoadAndTheGlobalsTable)
{
    const std::string body = "Text = Text .. '+'\n"
                             "print(load('return Text')(), _G.Text)\n"
                             "local function get() return Text end\n"
                             "Text = 'second'\n"
                             "_G.Text = 'viaG'\n"
                             "print(Text, load('return Text')(), get())\n"
                             "Root.Delay(Root.Time(0))\n"
                             "load('Text = \"loaded\"')()\n"
                             "print(Text, _G.Text, get())\n"
                             "_G.Text = 'last'\n"
                             "print(Text, load('return Text')(), get())";
    const QenResult result
        = RunFunctions(Function("F", body, "<Children NodeType=\"arg\" Name=\"Text\" Type=\"String\"/>")
            + Function("Start", "App.F('t')\nrawset(_G, 'Done', 1)"));
    const std::string expected = RunLua("Text = 't'", body);
    EXPECT_EQ(expected, "t+\tt+\nviaG\tviaG\tviaG\nloaded\tloaded\tloaded\nlast\tlast\tlast\n");
    EXPECT_EQ(result.out, expected) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}

// Runs of one function one after the other (the second in the thread the first gave back), each read by name from
// code made with load: before and after a pause, and from a function the run's text calls as its last, which takes
// the run's place in its thread.
TEST(RunVariables, EachRunReadsItsOwnVariablesByNameAlsoFromWhatItEndsIn)
{
    const std::string body = "print(load('return Text')())\n"
                             "Text = Text .. '!'\n"
                             "local function last() print(load('return Text')(), Text) end\n"
                             "Root.Delay(Root.Time(0))\n"
                             "print(load('return Text')())\n"
                             "return last()";
    const QenResult result
        = RunFunctions(Function("F", body, "<Children NodeType=\"arg\" Name=\"Text\" Type=\"String\"/>")
            + Function("Start", "App.F('a')\nApp.F('b')\nrawset(_G, 'Done', 1)"));
    const std::string expected = RunLua("", "local function F()\n" + body + "\nend\nText = 'a'\nF()\nText = 'b'\nF()");
    EXPECT_EQ(expected, "a\na!\na!\ta!\nb\nb!\nb!\tb!\n");
    EXPECT_EQ(result.out, expected) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}

// The same program for lua5.3, with the player's run of a project function as the Parts have it: the run's variables
// are published as globals for as long as it goes on, taken back (their values kept) while a run it calls goes on,
// and the globals they took the place of are put back once it has ended.
const char* const kRunsAsGlobals = R"(
local running = {}
function Run(variables, text, ...)
  local outer = running[#running]
  if outer then
    for name in pairs(outer.values) do outer.values[name] = rawget(_G, name) rawset(_G, name, outer.saved[name]) end
  end
  local saved = {}
  for name, value in pairs(variables) do saved[name] = rawget(_G, name) rawset(_G, name, value) end
  running[#running + 1] = { values = variables, saved = saved }
  load(text)(...)
  running[#running] = nil
  for name in pairs(variables) do rawset(_G, name, saved[name]) end
  if outer then
    for name, value in pairs(outer.values) do outer.saved[name] = rawget(_G, name) rawset(_G, name, value) end
  end
end
)";

// Prints the value a walk of the globals finds under the name, or nil.
const char* const kWalked
    = "local function walked(name) for key, value in pairs(_G) do if key == name then return value "
      "end end end\n";

TEST(RunVariables, AProjectsVariablesAreGlobalsOfOneValueWithTheEnginesEntry)
{
    const std::string start = std::string(kWalked)
        + "print(rawget(_G, 'Shared'), walked('Shared'), Shared)\n"
          "App.Shared = 5\n"
          "print(rawget(_G, 'Shared'), walked('Shared'), Shared)\n"
          "rawset(_G, 'Shared', 6)\n"
          "print(App.Shared, Shared, _G.Shared)\n"
          "Shared = 7\n"
          "print(rawget(_G, 'Shared'), App.Shared)\n"
          "App.G(3)\n"
          "print(Shared, rawget(_G, 'Shared'), App.Shared)";
    const std::string g = std::string(kWalked)
        + "print(Shared, _G.Shared, rawget(_G, 'Shared'), walked('Shared'))\n"
          "Root.Delay(Root.Time(0))\n"
          "Shared = Shared + 1\n"
          "print(_G.Shared, load('return Shared')(), rawget(_G, 'Shared'))";
    const QenResult result
        = RunFunctions("<Children NodeType=\"property\" Name=\"Shared\" Type=\"int\" GeneratedFlags=\"user\"/>"
            + Function("G", g, "<Children NodeType=\"arg\" Name=\"Shared\" Type=\"int\"/>")
            + Function("Start", start + "\nrawset(_G, 'Done', 1)"));
    const std::string expected = RunLua(std::string(kRunsAsGlobals)
            + "Shared = 0 App = setmetatable({}, { __index = _G, __newindex = _G })\n"
              "rawset(App, 'G', function(value) Run({ Shared = value }, "
            + LuaQuoted(g) + ") end)",
        start);
    EXPECT_EQ(expected, "0\t0\t0\n5\t5\t5\n6\t6\t6\n7\t7\n3\t3\t3\t3\n4\t4\t4\n7\t7\t7\n");
    EXPECT_EQ(result.out, expected) << result.log;
    EXPECT_EQ(Count(result.log, "[Warning] Variable name conflict: Shared"), 1u) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}

// A run's variable named like a global (a library here) is that global for all the run's code while the run goes on,
// before and after a pause; a run it calls meanwhile, and every run after it, finds the library.
TEST(RunVariables, ARunsVariableNamedLikeAGlobalTakesItsPlaceWhileTheRunGoesOn)
{
    const std::string g = std::string(kWalked)
        + "print(string, _G.string, load('return string')(), rawget(_G, 'string'), walked('string'))\n"
          "string = 'b'\n"
          "print(_G.string, load('return string')())\n"
          "_G.string = 'c'\n"
          "print(string, rawget(_G, 'string'))\n"
          "App.H()\n"
          "Root.Delay(Root.Time(0))\n"
          "print(string, _G.string, walked('string'))\n"
          "rawset(_G, 'string', 'd')\n"
          "print(string, load('return string')())";
    const std::string h = "print('H', type(string), string.upper('h'))";
    const std::string start = "App.G('a')\nprint(type(string), string.upper('x'), type(rawget(_G, 'string')))";
    const QenResult result
        = RunFunctions(Function("G", g, "<Children NodeType=\"arg\" Name=\"string\" Type=\"String\"/>")
            + Function("H", h) + Function("Start", start + "\nrawset(_G, 'Done', 1)"));
    const std::string expected
        = RunLua(std::string(kRunsAsGlobals) + "App = {}\n" + "function App.G(value) Run({ string = value }, "
                + LuaQuoted(g) + ") end\n" + "function App.H() Run({}, " + LuaQuoted(h) + ") end",
            start);
    EXPECT_EQ(expected, "a\ta\ta\ta\ta\nb\tb\nc\tc\nH\ttable\tH\nc\tc\tc\nd\td\ntable\tX\ttable\n");
    EXPECT_EQ(result.out, expected) << result.log;
    EXPECT_EQ(Count(result.log, "[Warning] Variable name conflict: string"), 1u) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}

// A project function runs the script of the node a look-up finds: a script given to it, or changed in place, is what
// the next call runs; once the node is taken off its parent, a call runs nothing and says so.
TEST(RunVariables, AProjectFunctionRunsTheScriptOfTheNodeALookUpFinds)
{
    const std::string start = "local node = Root.APINode.FindURI('App.F')\n"
                              "print(App.F())\n"
                              "local script = Root.Script()\n"
                              "script.Language = 3\n"
                              "script.Code = \"return 'given'\"\n"
                              "node.Script = script\n"
                              "print(App.F(), F())\n"
                              "node.Script.Code = \"return 'changed'\"\n"
                              "print(App.F())\n"
                              "local parent = node.Parent\n"
                              "for i = 0, parent:_Size_Children() - 1 do\n"
                              "  if parent:_GetAt_Children(i) == node then parent:_RemoveAt_Children(i) break end\n"
                              "end\n"
                              "print(select('#', App.F()), select('#', F()))";
    const QenResult result = RunFunctions(
        "<Children NodeType=\"function\" Name=\"F\" Type=\"String\"><Script Code=\"return 'old'\"/></Children>"
        + Function("Start", start + "\nrawset(_G, 'Done', 1)"));
    EXPECT_EQ(result.out, "old\ngiven\tgiven\nchanged\n0\t0\n") << result.log;
    EXPECT_EQ(Count(result.log, "[Error] Function called after its member was removed: App.F"), 2u) << result.log;
    EXPECT_EQ(Count(result.log, "[Error]"), 2u) << result.log;
}

// collectgarbage raises the first failing "__gc" handler's error of the collection it runs, as lua5.3 does, and the
// script goes on past its pcall.
TEST(RunVariables, ACollectionAScriptAsksForRaisesItsCollectorsError)
{
    const std::string text = "setmetatable({}, { __gc = function() error('boom') end })\n"
                             "local ok, message = pcall(collectgarbage)\n"
                             "print(ok, (message:gsub('%(.*: boom%)', '(boom)')))\n"
                             "print(pcall(collectgarbage, 'collect'))\n"
                             "print('after')";
    const QenResult result = RunFunctions(Function("Start", text + "\nrawset(_G, 'Done', 1)"));
    const std::string expected = RunLua("", text);
    EXPECT_EQ(expected, "false\terror in __gc metamethod (boom)\ntrue\t0\nafter\n");
    EXPECT_EQ(result.out, expected) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}
