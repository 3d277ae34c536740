// SIGTERM, SIGINT and SIGHUP to a player without windows stop it as os.exit does: a script that loops (at the top of
// its run, inside pcall in a coroutine of its own, in a coroutine another one resumes, or in a project function it
// calls) stops at its next instruction, nothing of it or of its callers runs on, and the log ends with "Quitting
// application." and the exit line. A script inside one long C call (a pattern match that backtracks, a finalizer that
// loops, the open of a FIFO) never reaches an instruction: two seconds after the signal the player writes those lines
// from another thread and ends with the exit code the run would have had. A file saved while the stop comes is whole,
// the old one or the new one.
#include "TempFolder.h"
#include "e2e/QenRun.h"
#include "e2e/SignalledRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>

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
    // Each thread would loop on after the one it resumed, were that resume to come back: while the player quits, a
    // resume whose thread the stop ended raises the stop again in its caller.
    { "a loop in a coroutine that another coroutine resumes, each looping after it",
        "local inner = coroutine.create(function()\n  " + Say("'ready'")
            + "\n  while true do end\nend)\nlocal outer = coroutine.create(function()\n  coroutine.resume(inner)\n  "
              "while true do end\nend)\ncoroutine.resume(outer)\nwhile true do end\n"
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
            // The script stopped itself: the deadline, which ends one inside a long C call, had nothing to end.
            EXPECT_EQ(log.find("did not reach the stop"), std::string::npos) << log;
        }
    }
}

namespace {

std::string SignalText(int signal)
{
    return signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
}

} // namespace

TEST(StopSignals, AScriptInsideOneLongCallIsEndedTwoSecondsAfterTheSignalWithTheLastLinesAndItsExitCode)
{
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const std::string fifo = temp.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string warned = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Warning, 'warned'))\n";
    const struct {
        const char* name;
        std::string start;
        int exitCode;
    } cases[] = {
        { "a pattern match that backtracks",
            Say("'ready'") + "\nlocal found = string.find(('a'):rep(40), ('a-'):rep(40) .. 'b')\n" + Say("'never'"),
            0 },
        { "a finalizer that loops",
            "local held = setmetatable({}, { __gc = function() while true do end end })\n" + Say("'ready'")
                + "\nheld = nil\ncollectgarbage()\n" + Say("'never'"),
            0 },
        { "the open of a FIFO without a writer",
            Say("'ready'") + "\nlocal f = io.open('" + fifo + "', 'r')\n" + Say("'never'"), 0 },
        { "the open of a FIFO after a warning",
            warned + Say("'ready'") + "\nlocal f = io.open('" + fifo + "', 'r')\n" + Say("'never'"), 1 },
    };
    for (const auto& row : cases) {
        for (int signal : { SIGTERM, SIGINT, SIGHUP }) {
            const std::string name = SignalText(signal);
            SCOPED_TRACE(std::string(row.name) + ", " + name);
            QenRunOptions options;
            options.files["project.xml"] = Project(row.start, "");
            options.timeoutSeconds = 60;
            const SignalledRun run = RunAndSignal(options, "App [Info] ready", signal);
            ASSERT_TRUE(run.ready) << run.result.log << run.result.err;
            const std::string& log = run.result.log;
            EXPECT_EQ(run.result.exitCode, row.exitCode) << log << run.result.err;
            EXPECT_EQ(MissingInOrder(log,
                          { "App [Info] ready", "Engine [Info] Stopping on " + name + ".",
                              "Engine [Info] The user-interface thread did not reach the stop within 2 s: the player "
                              "ends without it.",
                              "Engine [Info] Quitting application." }),
                "")
                << log;
            EXPECT_NE(LastLine(log).find(
                          "Engine [Info] Finishing application with exit code: 0x" + std::to_string(row.exitCode)),
                std::string::npos)
                << log;
            EXPECT_EQ(Count(log, "Finishing application"), 1u) << log;
            EXPECT_EQ(log.find("never"), std::string::npos) << log;
            // The lines reach the terminal too.
            EXPECT_NE(run.result.err.find("Engine [Info] Quitting application."), std::string::npos) << run.result.err;
        }
    }
}

TEST(StopSignals, SighupDuringSavesLeavesTheFileWholeAndEndsAsOsExitDoes)
{
    const int size = 48 << 20;
    // The old file first; then the script saves the new one over it again and again until the signal stops it.
    const std::string start
        = "Root.SystemInfo.AppName = 'Saver'\nlocal path = Root.Filesystem.DataPath .. '/saved.txt'\n"
          "Root.Filesystem.FileWriteString(path, string.rep('A', "
        + std::to_string(size) + "))\nlocal new = string.rep('B', " + std::to_string(size) + ")\n" + Say("'ready'")
        + "\nwhile true do Root.Filesystem.FileWriteString(path, new) end\n";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QenRunOptions options;
        options.files["project.xml"] = Project(start, "");
        options.timeoutSeconds = 120;
        const SignalledRun run = RunAndSignal(options, "App [Info] ready", SIGHUP);
        ASSERT_TRUE(run.ready) << run.result.log << run.result.err;
        const std::string& log = run.result.log;
        EXPECT_EQ(run.result.exitCode, 0) << log << run.result.err;
        EXPECT_EQ(
            MissingInOrder(log,
                { "App [Info] ready", "Engine [Info] Stopping on SIGHUP.", "Engine [Info] Quitting application." }),
            "")
            << log;
        EXPECT_NE(LastLine(log).find("Engine [Info] Finishing application with exit code: 0x0"), std::string::npos)
            << log;
        const std::string folder = run.result.folder + "/../home/.local/share/Saver";
        const std::string saved = ReadFileBytes(folder + "/saved.txt");
        ASSERT_EQ(saved.size(), size_t(size));
        EXPECT_TRUE(saved == std::string(size_t(size), 'A') || saved == std::string(size_t(size), 'B'));
        // Stopped between two saves, nothing but the file is left in its folder; ended during one (a save that took
        // longer than the deadline), the new file it was writing may be left beside it.
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++entries;
        if (log.find("did not reach the stop") == std::string::npos)
            EXPECT_EQ(entries, 1u);
    }
}

// A model read that stalls (a damaged SMD file the library reads until the reader's 30 s run out) holds the
// user-interface thread in its wait for the reader: SIGTERM ends the run two seconds after it, not when the read gives
// up.
TEST(StopSignals, AStalledModelReadIsEndedTwoSecondsAfterTheSignal)
{
    QenRunOptions options;
    options.files["cut.smd"] = ReadFileBytes(SourcePath("tests/data/model-reader/cut.smd"));
    ASSERT_FALSE(options.files["cut.smd"].empty());
    options.packArguments = { "--split", "SmdCut=cut.smd" };
    options.files["project.xml"]
        = "<Root Name=\"Stopped\"><Resources><Root.Model Name=\"SmdCut\"><Formats><Root.RFPackageEntry/></Formats>"
          "</Root.Model></Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/>"
          "</Config></Plugins><Plugins Plugin=\"OpenGL\"/><API NodeType=\"namespace\">"
        + Function("Start",
            "SmdCut.AuxPaths = { 'cut.smd' }\n" + Say("'ready'") + "\nlocal format = SmdCut.RFModel\n" + Say("'never'"))
        + "</API></Root>";
    options.timeoutSeconds = 60;
    const SignalledRun run = RunAndSignal(options, "App [Info] ready", SIGTERM);
    ASSERT_TRUE(run.ready) << run.result.log << run.result.err;
    const std::string& log = run.result.log;
    // The exit code the run would have had: 1 after a warning or worse (without a display, the OpenGL context's).
    const std::string before = log.substr(0, log.find("Stopping on"));
    const int exitCode
        = before.find("[Warning]") != std::string::npos || before.find("[Error]") != std::string::npos ? 1 : 0;
    EXPECT_EQ(run.result.exitCode, exitCode) << log << run.result.err;
    EXPECT_EQ(MissingInOrder(log,
                  { "App [Info] ready", "Engine [Info] Stopping on SIGTERM.",
                      "Engine [Info] The user-interface thread did not reach the stop within 2 s: the player ends "
                      "without it.",
                      "Engine [Info] Quitting application.",
                      "Engine [Info] Finishing application with exit code: 0x" + std::to_string(exitCode) }),
        "")
        << log;
    EXPECT_EQ(log.find("never"), std::string::npos) << log;
    EXPECT_EQ(log.find("did not finish within 30 seconds"), std::string::npos) << log;
}
