// The project's lifecycle run by the real player: plug-in start, the application start, the done question each
// frame and the plug-ins' termination, observed through a project plug-in whose functions log their calls.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QENTest;

namespace {

// The probe's functions write to the standard error stream, where the player's log lines go too, so that one
// stream shows the order of both.
std::string Note(const std::string& text)
{
    return "io.stderr:write('" + text + "\\n')";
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
        if (i > 0) {
            EXPECT_LT(at[i - 1], at[i]) << lines[i] << "\n" << text;
        }
    }
}

} // namespace

TEST(ProjectLifecycle, ProjectWithoutDoneFunctionsQuitsAtTheFirstIdleFrame)
{
    QenRunOptions options = ProbeOptions(Note("Probe: done"));
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/>"
          "</Config></Plugins><Plugins Plugin=\"Gone\"/></Root>";
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    ExpectInOrder(result.err,
        { "Engine [Verbose] Initializing Root plugin.", "Engine [Verbose] Starting App.Start and tick functions.",
            "Engine [Verbose] Displaying user interface.", "Engine [Info] Quitting application." });
    EXPECT_EQ(result.err.find("Initializing Gone plugin."), std::string::npos) << result.err;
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
    EXPECT_NE(result.err.find("Engine [Verbose] Spawning API."), std::string::npos) << result.err;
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
