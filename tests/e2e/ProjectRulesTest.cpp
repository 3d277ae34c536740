// The rules the README and the first-project guide give a project's scripts, each through the real player: a project
// without a window written as the guide writes it, one row of script a rule, and object resources that are made only
// when a script first touches them.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QENTest;

namespace {

std::string Function(const std::string& name, const std::string& code, const std::string& extra = "")
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\"" + extra + "><Script Code=\"" + XmlAttribute(code)
        + "\"/></Children>";
}

// A project without a window kept running by its App plug-in, as the guide writes it: the description file, the
// plug-in's line, its entry in the project and the function, which answers true once a script sets Finished.
QenRunOptions WindowlessProject(const std::string& members, const std::string& resources = "")
{
    QenRunOptions options;
    options.files["API/App.xml"]
        = "<namespace Name=\"App\"><function Name=\"PluginDone\" Flags=\"static\" Type=\"bool\"/></namespace>";
    options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"App\"/></Root>";
    options.files["project.xml"] = "<Root Name=\"Rules\"><Resources>" + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"App\"/><API NodeType=\"namespace\">"
          "<Children NodeType=\"property\" Name=\"Finished\" Type=\"int\" GeneratedFlags=\"user\"/>"
        + Function("PluginDone", "return App.Finished == 1", " Type=\"bool\"") + members + "</API></Root>";
    return options;
}

} // namespace

// The guide's project without a window: its start script waits, and the run goes on until the script says it is done.
TEST(ProjectRules, AProjectWithoutAWindowRunsUntilItsPluginDoneAnswersTrue)
{
    QenRunOptions options = WindowlessProject(Function(
        "Start", Say("'waiting'") + "\nRoot.Delay(Root.Time(0.3))\n" + Say("'waited'") + "\nApp.Finished = 1"));
    const QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(MissingInOrder(result.log, { "App [Info] waiting", "App [Info] waited", "Quitting application." }), "")
        << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}

// The same project without its App plug-in: nothing keeps the run going, which ends while the start script waits.
TEST(ProjectRules, WithoutAWindowOrAPluginDoneTheRunEndsWhileTheStartScriptWaits)
{
    QenRunOptions options;
    options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/></Root>";
    options.files["project.xml"] = "<Root Name=\"Rules\"><Resources/><Plugins Plugin=\"Root\"><Config><Root.RootConfig "
                                   "BrandingType=\"NoBranding\"/></Config></Plugins><API NodeType=\"namespace\">"
        + Function("Start", Say("'waiting'") + "\nRoot.Delay(Root.Time(0.3))\n" + Say("'waited'")) + "</API></Root>";
    const QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(MissingInOrder(result.log, { "App [Info] waiting", "Quitting application." }), "") << result.log;
    EXPECT_EQ(result.log.find("App [Info] waited"), std::string::npos) << result.log;
}

// One row a rule: each logs what the rule says a script sees, and the log holds the lines the rule names.
TEST(ProjectRules, EachRuleOfTheScriptsHoldsInItsRow)
{
    struct RuleRow {
        const char* rule;
        std::string code;
        std::vector<std::string> lines; // in this order, after the row's own "row NAME" line
    };
    const std::string dataFile = "Root.Filesystem.DataPath .. '/notes.txt'";
    const RuleRow rows[] = {
        { "a name that exists nowhere",
            "Nowhere = 5\n" + Say("'nowhere ' .. tostring(Nowhere) .. ' ' .. tostring(rawget(_G, 'Nowhere'))"),
            { "[Error] Variable does not exist: Nowhere", "[Error] Variable does not exist: Nowhere",
                "App [Info] nowhere nil nil" } },
        // Both numbers are true in Lua; a comparison with 1 tells them apart. The data folder is where a file goes.
        { "booleans are numbers",
            "local path = " + dataFile + "\nlocal before = Root.Filesystem.FileExists(path)\n"
                + "local file = io.open(path, 'w')\nfile:write('note')\nfile:close()\n"
                + Say(
                    "'exists ' .. math.type(before) .. ' ' .. before .. ' ' .. (before and 'taken' or 'skipped') .. ' "
                    "then ' .. Root.Filesystem.FileExists(path) .. ' ' .. tostring(Root.Filesystem.FileExists(path) == "
                    "1)"),
            { "App [Info] exists integer 0 taken then 1 true" } },
        { "a path outside the data folder", Say("'outside ' .. Root.Filesystem.FileExists('/etc/hostname')"),
            { "[Error] Unsafe file access outside of data root: /etc/hostname", "App [Info] outside 0" } },
        { "a declared property without the user flag",
            "local ok, message = pcall(function() return App.Plain end)\n" + Say("'plain ' .. message"),
            { "App [Info] plain App.Start:", ": Property 'App.Plain' has no native getter." } },
        // Inside its run, code made with load reads the run's variables, one named like a global among them; later,
        // in another run, it finds none of them.
        { "code made with load",
            "local seen = App.Loaded('argument', 'own')\nlocal f = rawget(_G, 'Made')\nlocal a, b = f()\n"
                + Say("'loaded ' .. seen .. ', later ' .. tostring(a) .. ' ' .. type(b)"),
            { "[Warning] Variable name conflict: type", "[Error] Variable does not exist: Text",
                "App [Info] loaded argument own own, later nil function" } },
        { "a pause where Lua cannot suspend",
            "local ok, message = pcall(table.sort, { 3, 2, 1 }, function(a, b) Root.Delay(Root.Time(0)) return a < b "
            "end)\n"
                + Say("'sort ' .. tostring(ok) .. ' ' .. message"),
            { "App [Info] sort false attempt to yield across a C-call boundary" } },
        // A tick function counts the frames in Frames.
        { "a delay of no time",
            "local function frames() return rawget(_G, 'Frames') or 0 end\nlocal from = frames()\n"
            "Root.Delay(Root.Time(0))\nlocal one = frames() - from\nRoot.Delay(Root.Time(0))\n"
            "Root.Delay(Root.Time(0))\n"
                + Say("'frames ' .. one .. ' ' .. frames() - from"),
            { "App [Info] frames 1 3" } },
        { "a delay of a quarter second",
            "local from = Root.Time.Now().TotalSeconds\nRoot.Delay(Root.Time(0.25))\n"
            "local waited = Root.Time.Now().TotalSeconds - from\n"
                + Say("'waited ' .. tostring(waited > 0.2 and waited < 10)"),
            { "App [Info] waited true" } },
        { "debug.setuservalue on an engine value",
            "local ok, message = pcall(debug.setuservalue, Root.Vector3(1, 2, 3), {})\n"
                + Say("'setuservalue ' .. tostring(ok) .. ' ' .. message"),
            { "App [Info] setuservalue false ", "the user value of an engine value cannot be changed" } },
        { "debug.setupvalue on a C function",
            "local ok, message = pcall(debug.setupvalue, print, 1, 5)\n"
                + Say("'setupvalue ' .. tostring(ok) .. ' ' .. message"),
            { "App [Info] setupvalue false ", "the upvalues of a C function cannot be changed" } },
        // The project's plug-in list names Root and App alone.
        { "a module the plug-in list leaves out", Say("'game ' .. type(rawget(_G, 'Game')) .. ' ' .. type(Root)"),
            { "App [Info] game nil table" } },
        { "a value that holds nothing is null, not nil",
            Say("'null ' .. tostring(App.Holder == null) .. ' ' .. tostring(App.Holder == nil) .. ' ' .. "
                "(App.Holder and 'true' or 'false')"),
            { "App [Info] null true false true" } },
    };
    const std::string loaded = "<Children NodeType=\"function\" Name=\"Loaded\" Type=\"String\">"
                               "<Children NodeType=\"arg\" Name=\"Text\" Type=\"String\"/>"
                               "<Children NodeType=\"arg\" Name=\"type\" Type=\"String\"/><Script Code=\""
        + XmlAttribute("local made = load('return Text, type')\nrawset(_G, 'Made', made)\nlocal a, b = made()\n"
                       "return a .. ' ' .. tostring(b):sub(1, 8) .. ' ' .. type")
        + "\"/></Children>";
    for (const RuleRow& row : rows) {
        SCOPED_TRACE(row.rule);
        QenRunOptions options = WindowlessProject(
            Function("Start", Say(LuaQuoted(std::string("row ") + row.rule)) + "\n" + row.code + "\nApp.Finished = 1")
            + loaded
            + Function("Count", "rawset(_G, 'Frames', (rawget(_G, 'Frames') or 0) + 1)",
                " Flags=\"tick\" TickCallInterval=\"0\"")
            + "<Children NodeType=\"property\" Name=\"Plain\" Type=\"int\"/>"
            + "<Children NodeType=\"property\" Name=\"Holder\" Type=\"Root.Image\" Flags=\"pointer\" "
              "GeneratedFlags=\"user\"/>");
        const QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        std::vector<std::string> lines = { std::string("App [Info] row ") + row.rule };
        lines.insert(lines.end(), row.lines.begin(), row.lines.end());
        lines.push_back("Quitting application.");
        EXPECT_EQ(MissingInOrder(result.log, lines), "") << result.log;
        EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
        EXPECT_EQ(result.log.find("Lua error"), std::string::npos) << result.log;
        // An Error or a Warning makes the exit code 1.
        const bool warned
            = result.log.find("[Warning]") != std::string::npos || result.log.find("[Error]") != std::string::npos;
        EXPECT_EQ(result.exitCode, warned ? 1 : 0) << result.log;
    }
}

// Two timers kept as object resources, both stored as started: only the one a script touches is made, and ticks.
TEST(ProjectRules, AnObjectResourceIsMadeWhenAScriptFirstTouchesIt)
{
    auto timer = [](const std::string& name) {
        return "<Root.ObjectResource Name=\"" + name
            + "\" Type=\"Root.Timer\"><Formats><Root.RFInternal/></Formats><Object><Root.Timer Started=\"true\">"
              "<Interval Value=\"100000\"/><Event_Ticked Code=\""
            + XmlAttribute("rawset(_G, '" + name + "Ticks', (rawget(_G, '" + name + "Ticks') or 0) + 1)")
            + "\"/></Root.Timer></Object></Root.ObjectResource>";
    };
    // "Touched" every 10 ms for 300 ms; "Untouched" would tick as often.
    QenRunOptions options = WindowlessProject(Function("Start",
                                                  "local _ = Touched\nRoot.Delay(Root.Time(0.3))\n"
                                                      + Say("'touched ' .. tostring(rawget(_G, 'TouchedTicks') or 0) "
                                                            ".. ' untouched ' .. tostring(rawget(_G, 'UntouchedTicks') "
                                                            "or 0)")
                                                      + "\nApp.Finished = 1"),
        timer("Touched") + timer("Untouched"));
    const QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    const size_t at = result.log.find("App [Info] touched ");
    ASSERT_NE(at, std::string::npos) << result.log;
    int touched = -1, untouched = -1;
    ASSERT_EQ(std::sscanf(result.log.c_str() + at, "App [Info] touched %d untouched %d", &touched, &untouched), 2);
    EXPECT_GE(touched, 5) << result.log;
    EXPECT_EQ(untouched, 0) << result.log;
}
