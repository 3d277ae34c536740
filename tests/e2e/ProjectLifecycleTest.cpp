// The project's lifecycle run by the real player: plug-in start, the application start, the done question each
// frame and the plug-ins' termination, observed through a project plug-in whose functions log their calls.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QENTest;

namespace {

// The probe's functions write to the standard error stream, where the player's log lines go too, so that one
// stream shows the order of both.
// An App line at Info: the log file gets it in order with the engine's own lines, Verbose ones too.
std::string Note(const std::string& text)
{
    return "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, '" + text + "'))";
}

std::string Function(const std::string& name, const std::string& code, const std::string& extra = "")
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\"" + extra + "><Script Code=\"" + code
        + "\"/></Children>";
}

// The plug-in "Probe" is provided by the project itself: its functions live under the application node.
std::string ProbeProject(const std::string& doneCode)
{
    return "<Root>"
           "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"App\"/>"
           "<API NodeType=\"namespace\">"
        + Function("PluginInit", Note("Probe: init")) + Function("PluginStart", Note("Probe: start"))
        + Function("Start", Note("Probe: application start")) + Function("PluginDone", doneCode, " Type=\"bool\"")
        + Function("PluginTerminate", Note("Probe: terminate")) + "</API></Root>";
}

QenRunOptions ProbeOptions(const std::string& doneCode)
{
    QenRunOptions options;
    options.files["project.xml"] = ProbeProject(doneCode);
    options.files["API/plugins.xml"]
        = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    return options;
}

// Positions of the lines in the text, in the order given; npos for a line that is missing.
std::vector<size_t> Positions(const std::string& text, const std::vector<std::string>& lines)
{
    std::vector<size_t> positions;
    for (const std::string& line : lines)
        positions.push_back(text.find(line));
    return positions;
}

void ExpectInOrder(const std::string& text, const std::vector<std::string>& lines)
{
    const std::vector<size_t> at = Positions(text, lines);
    for (size_t i = 0; i < at.size(); ++i) {
        ASSERT_NE(at[i], std::string::npos) << lines[i] << "\n" << text;
        if (i > 0)
            EXPECT_LT(at[i - 1], at[i]) << lines[i] << "\n" << text;
    }
}

} // namespace

TEST(ProjectLifecycle, ExampleStartScriptLogsThroughTheEngine)
{
    QenResult result = RunExample();
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    ExpectInOrder(result.log,
        { "Engine [Verbose] Initializing Root plugin.", "Engine [Verbose] Starting App.Start and tick functions.",
            "App [Info] Hello from the project script.", "Engine [Verbose] Displaying user interface.",
            "Engine [Info] Quitting application." });
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}

TEST(ProjectLifecycle, PluginStartsThenApplicationStartsThenDoneEndsTheRunOnce)
{
    // Done answers false twice, so the question is asked each frame until the third.
    // The count lives in a raw global: plain global names are the engine's script variables.
    const std::string done = "local n = (rawget(_G, 'ProbeDone') or 0) + 1 rawset(_G, 'ProbeDone', n) "
        + Note("Probe: done ' .. n .. '") + " return n >= 3";
    QenResult result = RunQen(ProbeOptions(done));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    ExpectInOrder(result.log,
        { "Engine [Verbose] Initializing App plugin.", "Probe: start\n",
            "Engine [Verbose] Starting App.Start and tick functions.", "Probe: application start\n",
            "Engine [Verbose] Displaying user interface.", "Probe: done 1\n", "Probe: done 2\n", "Probe: done 3\n",
            "Engine [Info] Quitting application.", "Probe: terminate\n", "Engine [Verbose] Terminating API." });
    // The run step looks the init node up before the application node is filled, so it finds nothing to call.
    EXPECT_EQ(Count(result.log, "Probe: init"), 0u) << result.log;
    EXPECT_EQ(Count(result.log, "Probe: start"), 1u) << result.log;
    EXPECT_EQ(Count(result.log, "Probe: application start"), 1u) << result.log;
    EXPECT_EQ(Count(result.log, "Probe: done"), 3u) << result.log;
    EXPECT_EQ(Count(result.log, "Probe: terminate"), 1u) << result.log;
}

TEST(ProjectLifecycle, ProjectWithoutDoneFunctionsQuitsAtTheFirstIdleFrame)
{
    QenRunOptions options = ProbeOptions(Note("Probe: done"));
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/>"
          "</Config></Plugins><Plugins Plugin=\"Gone\"/></Root>";
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    ExpectInOrder(result.log,
        { "Engine [Verbose] Initializing Root plugin.", "Engine [Verbose] Starting App.Start and tick functions.",
            "Engine [Verbose] Displaying user interface.", "Engine [Info] Quitting application." });
    EXPECT_EQ(result.log.find("Initializing Gone plugin."), std::string::npos) << result.log;
}

// A quit from inside the frame tick: an application tick function ends the run in its third frame, while the other
// tick functions of that frame are still to come; the plug-ins' termination releases the OpenGL renderer, whose own
// tick goes with it instead of being called once more as a lost callback.
TEST(ProjectLifecycle, AQuitFromATickFunctionEndsTheRunCleanly)
{
    const std::string frame = "local n = (rawget(_G, 'Frames') or 0) + 1\nrawset(_G, 'Frames', n)\nif n == 3 then\n"
        + Note("Probe: quitting in frame ' .. n .. '") + "\nRoot.Quit()\nend";
    // The probe is never done: only the quit ends the run.
    QenRunOptions options = ProbeOptions("return false");
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"App\"/><API NodeType=\"namespace\">"
        + Function("PluginDone", "return false", " Type=\"bool\"")
        + Function("Frame", XmlAttribute(frame), " Flags=\"tick\" TickCallInterval=\"0\"") + "</API></Root>";
    // The renderer's tick node is described by the GUI module.
    options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"GUI\"/><Plugin Name=\"OpenGL\"/>"
                                       "<Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    ExpectInOrder(result.log,
        { "Engine [Verbose] Initializing OpenGL plugin.", "Probe: quitting in frame 3\n",
            "Engine [Info] Quitting application.", "Engine [Info] Finishing application with exit code: 0x0" });
    EXPECT_EQ(result.log.find("Lost callback function"), std::string::npos) << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}

TEST(ProjectLifecycle, ConfigurationThatForbidsLoggingEndsTheLogFile)
{
    QenRunOptions options;
    // Written with blanks, the raw-text test does not see it; the configuration read later does.
    options.files["project.xml"] = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig AllowLogging = \"false\" "
                                   "BrandingType=\"NoBranding\"/>"
                                   "</Config></Plugins></Root>";
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(result.logFiles.size(), 1u) << result.err;
    EXPECT_NE(result.log.find("Serializing project info and resources."), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("Spawning API."), std::string::npos) << result.log;
    // Later entries still reach the terminal.
    EXPECT_EQ(result.log.find("Quitting application."), std::string::npos) << result.log;
    EXPECT_NE(result.err.find("Engine [Info] Quitting application."), std::string::npos) << result.err;
}

TEST(ProjectLifecycle, BrandingPopupWithoutWindowsIsSkippedWithANote)
{
    QenRunOptions options;
    options.files["project.xml"] = "<Root><Plugins Plugin=\"Root\"/></Root>";
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log;
    const size_t note = result.log.find("Engine [Verbose] Branding popup skipped: no window system is registered.");
    ASSERT_NE(note, std::string::npos) << result.log;
    EXPECT_LT(note, result.log.find("Starting App.Start and tick functions.")) << result.log;
}

TEST(ProjectLifecycle, ModuleFunctionsJoinTheApplicationNodeUnderTheirFolder)
{
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Resources><Root.Module Name=\"Tools\" FolderPath=\"Lib\"><Object>"
          "<Root.APINode NodeType=\"namespace\" Name=\"Tools\">"
        + Function("Hello", Note("Module: hello")) + "</Root.APINode></Object></Root.Module></Resources>"
        + "<API NodeType=\"namespace\">" + Function("Start", "App.Lib.Hello()") + "</API></Root>";
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    ExpectInOrder(result.log,
        { "Engine [Verbose] Starting App.Start and tick functions.", "Module: hello\n",
            "Engine [Info] Quitting application." });
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}
