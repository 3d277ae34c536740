// A project script's environment through the real player: the first touch of a resource through App makes its object,
// the script's _ENV is the globals table, and a run's variables come before the globals without living in them.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QENTest;

namespace {

std::string Function(const std::string& name, const std::string& code, const std::string& extra = "",
    const std::string& children = "")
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
        { "a write through App", "App.Clock.Limit = 7\n" + Say("'written ' .. Clock.Limit"),
            "App [Info] written 7" },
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
    const QenResult result = RunQen(WindowlessProject(
        Function("Start", "App.Flow()\n" + Say("'started ' .. Clock.Started") + "\nApp.Finished = 1")
            + "<Children NodeType=\"function\" Name=\"Flow\">" + flow + "</Children>",
        ClockResource()));
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(Count(result.log, "App [Info] started 1"), 1u) << result.log;
    ExpectNoProblems(result);
}
