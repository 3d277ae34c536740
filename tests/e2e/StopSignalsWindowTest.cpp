// SIGTERM and SIGINT to a player whose window shows stop it as os.exit does: a window's handler that loops stops at
// its next instruction, a window that only waits is closed by the next idle pass, and the log ends with "Quitting
// application." and the exit line.
#include "e2e/Display.h"
#include "e2e/QenRun.h"
#include "e2e/SignalledRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

using namespace QENTest;

namespace {

std::string WindowProject(const std::string& shown)
{
    return "<Root Name=\"Stopped\"><Resources><GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats>"
           "<Root.RFInternal/></Formats><Object><GUI.Window Name=\"Main\" Caption=\"Stopped\"><Size X=\"300\" "
           "Y=\"200\"/><Event_Shown Code=\""
        + XmlAttribute(shown)
        + "\"/></GUI.Window></Object></GUI.WindowResource></Resources><Plugins Plugin=\"Root\"><Config>"
          "<Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins><Plugins Plugin=\"GUI\"><Config>"
          "<GUI.Config StartingWindow=\"Main\"/></Config></Plugins></Root>";
}

struct Case {
    const char* name;
    std::string shown;
    int signal;
};

const Case kCases[] = {
    { "a handler that loops", Say("'ready'") + "\nwhile true do end\n" + Say("'never'"), SIGTERM },
    { "a handler that loops", Say("'ready'") + "\nwhile true do end\n" + Say("'never'"), SIGINT },
    { "a window that waits", Say("'ready'"), SIGTERM },
};

} // namespace

TEST(StopSignalsWindow, APlayerWhoseWindowShowsStopsAsOsExitStopsItWithTheLogsLastLines)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "needs the test display";
    for (const Case& row : kCases) {
        const std::string name = row.signal == SIGTERM ? "SIGTERM" : "SIGINT";
        SCOPED_TRACE(std::string(row.name) + ", " + name);
        QenRunOptions options = GuiRunOptions();
        options.files["project.xml"] = WindowProject(row.shown);
        options.timeoutSeconds = 120;
        const SignalledRun run = RunAndSignal(options, "App [Info] ready", row.signal);
        ASSERT_TRUE(run.ready) << run.result.log << run.result.err;
        const std::string& log = run.result.log;
        EXPECT_EQ(run.result.exitCode, 0) << log << run.result.err;
        EXPECT_EQ(MissingInOrder(log,
                      { "App [Info] ready", "Engine [Info] Stopping on " + name + ".",
                          "Engine [Info] Quitting application." }),
            "")
            << log;
        EXPECT_NE(LastLine(log).find("Engine [Info] Finishing application with exit code: 0x0"), std::string::npos)
            << log;
        EXPECT_EQ(log.find("never"), std::string::npos) << log;
        EXPECT_EQ(log.find("[Error]"), std::string::npos) << log;
    }
}
