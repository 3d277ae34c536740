// SIGTERM and SIGINT to a player without windows stop it as os.exit does: a script that loops (at the top of its run,
// inside pcall in a coroutine of its own, or in a project function it calls) stops at its next instruction, nothing
// of it or of its callers runs on, and the log ends with "Quitting application." and the exit line.
#include "e2e/QenRun.h"
#include "e2e/SignalledRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

using namespace QENTest;

namespace {

std::string Function(const std::string& name, const std::string& code)
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\"><Script Code=\"" + XmlAttribute(code)
        + "\"/></Children>";
}

// The project's Start function and, when given, a function Spin that the start may call.
std::string Project(const std::string& start, const std::string& spin)
{
    return "<Root Name=\"Stopped\"><Resources/><Plugins Plugin=\"Root\"><Config><Root.RootConfig "
           "BrandingType=\"NoBranding\"/></Config></Plugins><API NodeType=\"namespace\">"
        + Function("Start", start) + (spin.empty() ? "" : Function("Spin", spin)) + "</API></Root>";
}

struct Case {
    const char* name;
    std::string start;
    std::string spin;
};

const Case kCases[] = {
    { "a loop at the top of the run", Say("'ready'") + "\nwhile true do end\n" + Say("'never'"), "" },
    { "a loop inside pcall in a coroutine",
        "local co = coroutine.create(function()\n  pcall(function()\n    " + Say("'ready'")
            + "\n    while true do end\n  end)\n  " + Say("'never'") + "\nend)\ncoroutine.resume(co)\n"
            + Say("'never'"),
        "" },
    { "a loop in a project function the run calls", "App.Spin()\n" + Say("'never'"),
        Say("'ready'") + "\nwhile true do end\n" + Say("'never'") },
};

} // namespace

TEST(StopSignals, APlayerWithoutWindowsStopsAsOsExitStopsItWithTheLogsLastLines)
{
    for (const Case& row : kCases) {
        for (int signal : { SIGTERM, SIGINT }) {
            const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
            SCOPED_TRACE(std::string(row.name) + ", " + name);
            QenRunOptions options;
            options.files["project.xml"] = Project(row.start, row.spin);
            options.timeoutSeconds = 120;
            const SignalledRun run = RunAndSignal(options, "App [Info] ready", signal);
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
            EXPECT_EQ(Count(log, "Quitting application."), 1u) << log;
            EXPECT_EQ(log.find("never"), std::string::npos) << log;
            EXPECT_EQ(log.find("[Error]"), std::string::npos) << log;
        }
    }
}
