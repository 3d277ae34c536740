// A project script's environment through the real player: the first touch of a resource through App makes its object,
// the script's _ENV is the globals table, and a run's variables come before the globals without living in them.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QENTest;

namespace {

std::string Function(
    const std::string& name, const std::string& code, const std::string& extra = "", const std::string& children = "")
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\"" + extra + ">" + children + "<Script Code=\""
        + XmlAttribute(code) + "\"/></Children>";
}

// A project without a window, kept running until a script sets App.Finished; PluginDone also counts the frames.
QenRunOptions WindowlessProject(const std::string& members, const std::string& resources = "")
{
    QenRunOptions options;
    options.files["API/App.xml"]
        = "<namespace Name=\"App\"><function Name=\"PluginDone\" Flags=\"static\" Type=\"bool\"/></namespace>";
    options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"App\"/></Root>";
    options.files["project.xml"] = "<Root Name=\"Environment\"><Resources>" + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"App\"/><API NodeType=\"namespace\">"
          "<Children NodeType=\"property\" Name=\"Finished\" Type=\"int\" GeneratedFlags=\"user\"/>"
        + Function("PluginDone",
            "rawset(_G, 'Frames', (rawget(_G, 'Frames') or 0) + 1)\nreturn App.Finished == 1 or Frames > 600",
            " Type=\"bool\"")
        + members + "</API></Root>";
    return options;
}

// A timer kept as an object resource, not started, whose limit is 5.
std::string ClockResource()
{
    return "<Root.ObjectResource Name=\"Clock\" Type=\"Root.Timer\"><Formats><Root.RFInternal/></Formats><Object>"
           "<Root.Timer Limit=\"5\"><Interval Value=\"100000\"/></Root.Timer></Object></Root.ObjectResource>";
}

void ExpectNoProblems(const QenResult& result)
{
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}

} // namespace

// The first read of an object resource through App makes its object as the first read of its bare name does, inside
// pcall or not; so does a flow graph whose node sets one of its members.
TEST(RunEnvironment, TheFirstTouchThroughAppMakesTheObject)
{
    const struct {
        const char* name;
        std::string code;
        std::string line;
    } cases[] = {
        { "through App in pcall",
            "local ok, limit = pcall(function() return App.Clock.Limit end)\n"
                + Say("'first ' .. tostring(ok) .. ' ' .. tostring(limit) .. ' then ' .. App.Clock.Limit"),
            "App [Info] first true 5 then 5" },
        { "through App", Say("'first ' .. App.Clock.Limit .. ' then ' .. App.Clock.Limit"),
            "App [Info] first 5 then 5" },
        { "a write through App", "App.Clock.Limit = 7\n" + Say("'written ' .. Clock.Limit"), "App [Info] written 7" },
        { "by its name", Say("'first ' .. Clock.Limit .. ' then ' .. App.Clock.Limit"), "App [Info] first 5 then 5" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QenResult result
            = RunQen(WindowlessProject(Function("Start", c.code + "\nApp.Finished = 1"), ClockResource()));
        EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
        EXPECT_EQ(Count(result.log, c.line), 1u) << result.log;
        ExpectNoProblems(result);
    }
}

TEST(RunEnvironment, AFlowGraphSettingAMemberOfAnUntouchedResourceMakesItsObject)
{
    const std::string flow = "<Script Language=\"Flow\"><RootNode><Nodes><Entries Node=\"Root.Start\"/>"
                             "<Connections Node=\"1\"/></Nodes><Nodes><Entries Node=\"Root.Identifier\" "
                             "Arguments0=\"Clock.Started\"/><Entries Node=\"Root.Value.Set\" Arguments0=\"true\"/>"
                             "</Nodes></RootNode></Script>";
    const QenResult result = RunQen(
        WindowlessProject(Function("Start", "App.Flow()\n" + Say("'started ' .. Clock.Started") + "\nApp.Finished = 1")
                + "<Children NodeType=\"function\" Name=\"Flow\">" + flow + "</Children>",
            ClockResource()));
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(Count(result.log, "App [Info] started 1"), 1u) << result.log;
    ExpectNoProblems(result);
}

namespace {

std::string Argument(const std::string& name, const std::string& type)
{
    return "<Children NodeType=\"arg\" Name=\"" + name + "\" Type=\"" + type + "\"/>";
}

} // namespace

// A run's variables are found before the globals (an argument named like one hides it in that run, with the warning
// once), never among them, and the functions the run makes keep them, each run its own.
TEST(RunEnvironment, RunVariablesComeBeforeTheGlobalsAndStayWithTheirRun)
{
    const std::string keep = Function("Keep",
        "local seen = type .. ' ' .. Text .. ' ' .. tostring(rawget(_G, 'Text')) .. ' ' .. tostring(_ENV == _G)\n"
        "rawset(_G, 'Kept' .. Text, function() return Text .. ' ' .. type end)\n"
        "Text = Text .. '!'\nreturn seen",
        " Type=\"String\"", Argument("Text", "String") + Argument("type", "String"));
    const std::string start = "local a = App.Keep('one', 'x')\nlocal b = App.Keep('two', 'y')\n"
        + Say("'kept ' .. a .. ' | ' .. b .. ' | ' .. Keptone() .. ' | ' .. Kepttwo() .. ' | ' .. type(type)")
        + "\nApp.Finished = 1";
    const QenResult result = RunQen(WindowlessProject(Function("Start", start) + keep));
    EXPECT_EQ(Count(result.log, "App [Info] kept x one nil true | y two nil true | one! x | two! y | function"), 1u)
        << result.log;
    EXPECT_EQ(Count(result.log, "[Warning]"), 1u) << result.log;
    EXPECT_EQ(Count(result.log, "[Warning] Variable name conflict: type\n"), 1u) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}

// Two runs of one text at once, the first paused while a tick function starts the second: each sees its own
// variables, before and after its pause.
TEST(RunEnvironment, OverlappingRunsOfOneTextEachSeeTheirOwnVariables)
{
    const std::string slow = Function("Slow",
        "local before = Text\nRoot.Delay(Root.Time(0.2))\n" + Say("'slow ' .. before .. ' ' .. Text") + "\nreturn Text",
        " Type=\"String\"", Argument("Text", "String"));
    const std::string tick = Function("Tick",
        "if rawget(_G, 'Began') == 1 and not rawget(_G, 'Second') then\n  rawset(_G, 'Second', 1)\n  "
            + Say("'second ' .. App.Slow('second')") + "\nend",
        " Flags=\"tick\" TickCallInterval=\"0\"");
    const std::string start = "rawset(_G, 'Began', 1)\n" + Say("'first ' .. App.Slow('first')")
        + "\nRoot.Delay(Root.Time(0.3))\nApp.Finished = 1";
    const QenResult result = RunQen(WindowlessProject(Function("Start", start) + slow + tick));
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const char* line : { "App [Info] slow first first\n", "App [Info] slow second second\n",
             "App [Info] first first\n", "App [Info] second second\n" })
        EXPECT_EQ(Count(result.log, line), 1u) << line << result.log;
    // The second run began while the first waited.
    EXPECT_EQ(MissingInOrder(result.log, { "App [Info] slow first first", "App [Info] slow second second" }), "")
        << result.log;
    ExpectNoProblems(result);
}

// A run that assigns _ENV changes it for itself alone: the next run of the same text, with variables or without,
// starts with the globals again.
TEST(RunEnvironment, AssigningEnvChangesItForThatRunAlone)
{
    const std::string code = "local first = _ENV == _G\n_ENV = { tostring = tostring }\nreturn tostring(first)";
    const std::string start = "local a, b = App.Plain(), App.Plain()\nlocal c, d = App.Given(1), App.Given(2)\n"
        + Say("'env ' .. a .. ' ' .. b .. ' ' .. c .. ' ' .. d") + "\nApp.Finished = 1";
    const QenResult result
        = RunQen(WindowlessProject(Function("Start", start) + Function("Plain", code, " Type=\"String\"")
            + Function("Given", "local n = N\n" + code + " .. n .. N", " Type=\"String\"", Argument("N", "int"))));
    EXPECT_EQ(Count(result.log, "App [Info] env true true true11 true22"), 1u) << result.log;
    ExpectNoProblems(result);
}

// An App property flagged scripted is read through its getter script and written through its setter script, which
// gets the value as Value; a getter that reads its own property gets the stored value.
TEST(RunEnvironment, AScriptedPropertyRunsItsGetterAndSetter)
{
    const std::string property
        = "<Children NodeType=\"property\" Name=\"P\" Type=\"int\" Flags=\"scripted\" GeneratedFlags=\"user\">"
          "<GetterScript Code=\""
        + XmlAttribute("rawset(_G, 'Gets', (rawget(_G, 'Gets') or 0) + 1)\nreturn (rawget(_G, 'Stored') or 42) + App.P")
        + "\"/><SetterScript Code=\"" + XmlAttribute("rawset(_G, 'Stored', Value * 2)") + "\"/></Children>";
    const std::string start = "local first = App.P\nApp.P = 5\nlocal second = App.P\n"
        + Say("'scripted ' .. first .. ' ' .. second .. ' ' .. rawget(_G, 'Stored') .. ' ' .. rawget(_G, 'Gets')")
        + "\nApp.Finished = 1";
    const QenResult result = RunQen(WindowlessProject(Function("Start", start) + property));
    EXPECT_EQ(Count(result.log, "App [Info] scripted 42 10 10 2"), 1u) << result.log;
    ExpectNoProblems(result);
}

// A value's type is named as the API names it wherever a script meets the name: its metatable's __name, the engine's
// "found:" and Lua's own messages.
TEST(RunEnvironment, ValuesAreNamedByTheirTypesAPINames)
{
    const struct {
        const char* expression;
        const char* name;
    } rows[] = {
        { "Root.Vector2(1, 2)", "Root.Vector2" },
        { "Root.Vector2", "Root.Vector2" },
        { "Root.Difficulty", "Root.Difficulty" },
        { "Root", "Root" },
        { "Root.Text", "Root.Text" },
        { "null", "null" },
    };
    std::string start;
    for (const auto& row : rows) {
        start += std::string("do\n  local v = ") + row.expression
            + "\n  local found = select(2, pcall(function() local t = Root.Timer() t.Interval = v end))\n"
              "  local lua = select(2, pcall(function() return v .. 'x' end))\n  "
            + Say(std::string("'") + row.expression
                + " ' .. getmetatable(v).__name .. ' | ' .. found:match('found: (%S+)') .. ' | ' .. "
                  "lua:match('concatenate a (%S+) value')")
            + "\nend\n";
    }
    const QenResult result = RunQen(WindowlessProject(Function("Start", start + "App.Finished = 1")));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expression);
        const std::string name = row.name;
        EXPECT_EQ(Count(result.log,
                      std::string("App [Info] ") + row.expression + " " + name + " | " + name + " | " + name + "\n"),
            1u)
            << result.log;
    }
    ExpectNoProblems(result);
}
