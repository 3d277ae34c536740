// How the real player fails: script misuse of the engine's own readers, generated callers and casts that raises is a
// Lua error the script can catch while the run goes on (the misuse it logs and goes past is LuaMisuseTest's), a script
// language without a runner fails that script only, and the terminal shows what the log file gets from Info up.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace QENTest;

namespace {

std::string Function(
    const std::string& name, const std::string& code, const std::string& language = "", const std::string& extra = "")
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\"" + extra + "><Script"
        + (language.empty() ? "" : " Language=\"" + language + "\"") + " Code=\"" + XmlAttribute(code)
        + "\"/></Children>";
}

std::string Project(const std::string& functions)
{
    return "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"App\"/><API NodeType=\"namespace\">"
        + functions + "</API></Root>";
}

QenRunOptions Options(const std::string& functions)
{
    QenRunOptions options;
    options.files["project.xml"] = Project(functions);
    options.files["API/plugins.xml"]
        = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    return options;
}

// The log's lines without their timestamps.
std::vector<std::string> Entries(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream stream(log);
    for (std::string line; std::getline(stream, line);) {
        const size_t space = line.find(' ');
        lines.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    return lines;
}

bool ShownOnTerminal(const std::string& entry)
{
    for (const char* level : { "[Info]", "[Warning]", "[Error]", "[Fatal]", "[Internal]" })
        if (entry.find(std::string(" ") + level + " ") != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(ScriptFailures, EngineMisuseRaisesCatchableErrorsAndTheRunGoesOn)
{
    const struct {
        const char* name;
        const char* call; // a Lua statement
        const char* message; // the error's text, after the script position
    } cases[] = {
        { "language", "App.Styled()", "No scripter: 4" },
        { "log count", "Root.Log.Add()",
            "Function 'Root::Log::Add' expected 1 argument(s), but 0 was provided. (Root.Log.Add(Entry: "
            "Root.LogEntry))" },
        { "record number", "Root.Timer().Interval = 5", "Value of type 'Root.Time' expected; found: number" },
        { "record table", "Root.Vector2.Add({}, Root.Vector2._New())",
            "Value of type 'Root.Vector2' expected; found: table" },
        { "record nil", "Root.Vector2.Add(nil, Root.Vector2._New())",
            "Value of type 'Root.Vector2' expected; found: nil" },
        { "pointer", "Root.Vector2.Add(Root.Vector2(1, 2), Root.Vector2)",
            "Value of type 'Root.Vector2' expected to be a pointer (argument 2 of 'Add')." },
        { "type", "Root.APINode.FindURI('Root.Color'):IsA(5)",
            "Could not resolve to type: number (argument 1 of 'IsA')" },
        // A class called with a value casts it, by its handle's type.
        { "cast", "App.Bare(Root.Timer())", "Value of type 'App.Bare' expected; found: Root.Timer" },
        { "cast of a record", "App.Bare(Root.Vector2(1, 2))",
            "Value of type 'App.Bare' expected; found: Root.Vector2" },
        // Objects compare by identity, as handles: a record is none.
        { "identity", "return Root.Timer() == Root.Vector2(1, 2)",
            "Value of type 'Abstract' expected; found: Root.Vector2" },
    };
    std::string start = "local cases = { ";
    for (const auto& c : cases)
        start += std::string("{ '") + c.name + "', function() " + c.call + " end }, ";
    start += "} for _, case in ipairs(cases) do "
             "  local ok, message = pcall(case[2]) "
             "  Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, "
             "    'Case ' .. case[1] .. ': ' .. tostring(ok) .. ' ' .. tostring(message))) "
             "end "
        + Say("'cases done'");
    QenRunOptions options = Options(Function("Start", start) + Function("Styled", "body { color: red }", "CSS")
        + "<Children NodeType=\"class\" Name=\"Bare\" Type=\"Root.Instance\"/>");
    QenResult result = RunQen(options);
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    // Every failure was caught: nothing was logged at Error, so the run ends well.
    EXPECT_EQ(result.exitCode, 0) << result.log;
    for (const char* level : { "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = std::string("App [Info] Case ") + c.name + ": false ";
        const size_t at = result.log.find(prefix);
        ASSERT_NE(at, std::string::npos) << result.log;
        const std::string message
            = result.log.substr(at + prefix.size(), result.log.find('\n', at) - at - prefix.size());
        // The position of the row that called, then the text.
        const size_t colon = message.find(": ");
        ASSERT_NE(colon, std::string::npos) << message;
        EXPECT_EQ(message.substr(colon + 2), c.message) << message;
    }
    EXPECT_NE(result.log.find("App [Info] cases done"), std::string::npos) << result.log;
}

// The engine runs a function of a language it has no runner for: that run fails with a logged Error and the
// application goes on to its normal end, whose exit code reports the Error.
TEST(ScriptFailures, ALanguageWithoutARunnerOutsideAScriptIsALoggedError)
{
    QenResult result = RunQen(Options(Function("Start", "body { color: red }", "CSS")));
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    EXPECT_EQ(result.exitCode, 1) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    const size_t refused = result.log.find("Engine [Error] No scripter: 4\n");
    ASSERT_NE(refused, std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Engine [Info] Quitting application.", refused), std::string::npos) << result.log;
}

// The example project: its script's line shows on the terminal, the Verbose, Trace and Debug entries stay in the
// log file, and every entry from Info up that the file got shows, in the file's order.
TEST(ScriptFailures, TheTerminalShowsTheLogFilesEntriesFromInfoUp)
{
    QenResult result = RunExample();
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_NE(result.err.find("App [Info] Hello from the project script.\n"), std::string::npos) << result.err;
    for (const char* level : { "[Verbose]", "[Trace]", "[Debug]" })
        EXPECT_EQ(result.err.find(level), std::string::npos) << result.err;
    EXPECT_NE(result.log.find("Engine [Verbose] Displaying user interface."), std::string::npos) << result.log;
    size_t from = 0;
    size_t shown = 0;
    for (const std::string& entry : Entries(result.log)) {
        if (!ShownOnTerminal(entry))
            continue;
        const size_t at = result.err.find(entry + "\n", from);
        ASSERT_NE(at, std::string::npos) << entry << "\n" << result.err;
        from = at + entry.size();
        ++shown;
    }
    EXPECT_GE(shown, 3u) << result.log;
}

// Per-frame traces are the log file's, not the terminal's, whichever process kind adds them; the script's line at
// Info shows.
TEST(ScriptFailures, PerFrameTracesStayInTheLogFile)
{
    const std::string frame = "local n = (rawget(_G, 'Frames') or 0) + 1 rawset(_G, 'Frames', n) "
                              "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Trace, 'frame ' .. n)) "
                              "if n == 5 then "
        + Say("'five frames'") + " Root.Quit() end";
    // Never done: only the quit ends the run.
    QenRunOptions options = Options(Function("PluginDone", "return false", "", " Type=\"bool\"")
        + Function("Frame", frame, "", " Flags=\"tick\" TickCallInterval=\"0\""));
    QenResult result = RunQen(options);
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    for (int n = 1; n <= 5; ++n)
        EXPECT_NE(result.log.find("App [Trace] frame " + std::to_string(n) + "\n"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("[Trace]"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("App [Info] five frames\n"), std::string::npos) << result.err;
}
