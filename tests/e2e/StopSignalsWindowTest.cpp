// SIGTERM and SIGINT to a player whose window shows stop it as os.exit does: a window's handler that loops stops at
// its next instruction, a window that only waits is closed by the next idle pass, and the log ends with "Quitting
// application." and the exit line. The window manager's close of the only window stops a looping handler the same
// way, and one inside a long C call from another thread; the close of one of two windows, or of a window whose looping
// handler keeps a debug hook of its own (which goes on running), waits for the loop, as it would have, and SIGTERM ends
// those runs.
#include "e2e/CloseRequest.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"
#include "e2e/SignalledRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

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

struct CloseCase {
    const char* what;
    std::string shown;
    bool stops; // the close stops the player; else SIGTERM does, after a while
    const char* goesOn; // a line the run logs after the close, when it goes on
};

// A frame first, so that the window is on the display before the loop holds the thread that would send it there.
const std::string kFrame = "Root.Delay(Root.Time(0))\n";
const std::string kLoop = Say("'ready'") + "\nwhile true do end\n" + Say("'never'");

const CloseCase kCloseCases[] = {
    { "the only window while its handler loops", kFrame + kLoop, true, nullptr },
    // No instruction runs until the match ends: the close is seen from another thread, and the run ends from there.
    { "the only window while its handler is inside one long C call",
        kFrame + Say("'ready'") + "\nlocal found = string.find(('a'):rep(40), ('a-'):rep(40) .. 'b')\n"
            + Say("'never'"),
        true, nullptr },
    { "one of two windows while a handler loops",
        "local other = GUI.Window()\nother.Caption = 'Other'\nother:Show()\n" + kFrame + kLoop, false, nullptr },
    { "the only window while a handler with a debug hook of its own loops",
        kFrame + "local count = 0\ndebug.sethook(function()\n  count = count + 1\n  if count % 20000 == 0 then "
            + Say("'hook ' .. count // 20000") + " end\nend, '', 10000)\n" + kLoop,
        false, "App [Info] hook 3" },
};

bool WaitForLine(const std::function<std::string()>& log, const std::string& line, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (log().find(line) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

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

TEST(StopSignalsWindow, TheWindowManagersCloseOfTheOnlyWindowStopsALoopingHandlerAsOsExitDoes)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || RunCommand("command -v xdotool").empty())
        GTEST_SKIP() << "needs the test display with xdotool";
    const std::string stopped = "Engine [Info] Stopping on the window manager's close.";
    for (const CloseCase& row : kCloseCases) {
        SCOPED_TRACE(row.what);
        QenRunOptions options = GuiRunOptions();
        options.files["project.xml"] = WindowProject(row.shown);
        options.timeoutSeconds = 120;
        bool wentOn = false;
        const SignalledRun run = RunAndAct(options, "App [Info] ready", [&](int pid, const auto& log) {
            const std::string id = WaitForWindow("Stopped", 60);
            if (id.empty() || !SendCloseRequest(id))
                return false;
            if (row.stops)
                return true;
            // The run goes on: its own line comes after the close, or a while passes; then SIGTERM ends it.
            if (row.goesOn)
                wentOn = WaitForLine(log, row.goesOn, 60);
            else
                std::this_thread::sleep_for(std::chrono::seconds(2));
            return kill(pid, SIGTERM) == 0;
        });
        ASSERT_TRUE(run.ready) << run.result.log << run.result.err;
        const std::string& log = run.result.log;
        EXPECT_EQ(run.result.exitCode, 0) << log << run.result.err;
        const std::string by = row.stops ? stopped : "Engine [Info] Stopping on SIGTERM.";
        EXPECT_EQ(MissingInOrder(log, { "App [Info] ready", by, "Engine [Info] Quitting application." }), "") << log;
        EXPECT_EQ(Count(log, "Engine [Info] Stopping on"), 1u) << log;
        EXPECT_NE(LastLine(log).find("Engine [Info] Finishing application with exit code: 0x0"), std::string::npos)
            << log;
        if (row.goesOn)
            EXPECT_TRUE(wentOn) << log;
        EXPECT_EQ(log.find("never"), std::string::npos) << log;
        EXPECT_EQ(log.find("[Error]"), std::string::npos) << log;
    }
}
