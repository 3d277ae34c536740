// The log front: the message limit, the cut notice, levels and process kinds, captures and threads.
#include "Base/Log.h"

#include "Base/LogCapture.h"
#include "Base/LogCore.h"

#include <gtest/gtest.h>

#include <thread>

using QEN::LogCapture;
using QEN::LogLevel;
using QEN::LogProcess;
using QEN::LogRecord;

// Follows an entry from the logging calls to where it ends up: a LogCapture, an installed LogCore,
// or the default core that writes to standard error. Along the way it checks that long texts are
// cut and announced by a second entry, and that process and level survive. Captures and cores are
// process-wide state, so each test sets up its own and removes it before the next one logs.
TEST(Log, CutsTextsOverTheLimitAndAnnouncesTheCut)
{
    struct Case {
        size_t length;
        size_t entries;
    };
    // The limit itself still passes whole: 65536 bytes give one entry, 65537 give the cut text and
    // a notice.
    const Case cases[] = { { 0, 1 }, { 1, 1 }, { 65536, 1 }, { 65537, 2 }, { 200000, 2 } };
    for (const Case& c : cases) {
        // A temporary and a named string may take different overloads, and both must cut alike.
        // The temporary is made from a copy, so the original text remains for the comparison.
        for (const bool handedOver : { false, true }) {
            SCOPED_TRACE(c.length);
            SCOPED_TRACE(handedOver ? "handed over" : "copied");
            LogCapture capture;
            const String text(c.length, 'x');
            if (handedOver)
                QEN::Log(QEN::LogProcess::E_App, QEN::LogLevel::E_Debug, String(text));
            else
                QEN::Log(QEN::LogProcess::E_App, QEN::LogLevel::E_Debug, text);
            const auto entries = capture.Entries();
            // An assertion that ends the test, because the lines below index into the entries.
            ASSERT_EQ(entries.size(), c.entries);
            EXPECT_EQ(entries[0].process, QEN::LogProcess::E_App);
            EXPECT_EQ(entries[0].level, QEN::LogLevel::E_Debug);
            EXPECT_EQ(entries[0].message, text.substr(0, 65536));
            if (c.entries == 2) {
                // The notice comes from the engine as a warning, whatever the process and level of
                // the cut entry, and gives the size before the cut.
                EXPECT_EQ(entries[1].process, QEN::LogProcess::E_Engine);
                EXPECT_EQ(entries[1].level, QEN::LogLevel::E_Warning);
                EXPECT_EQ(entries[1].message, "Truncated previous message size: " + std::to_string(c.length));
            }
        }
    }
}

TEST(Log, CutsByBytesInsideAMultiByteCharacter)
{
    LogCapture capture;
    const String text = String(65535, 'a') + "\xC3\xA9"; // the cut falls between the two bytes of U+00E9
    QEN::Log(QEN::LogProcess::E_Engine, QEN::LogLevel::E_Info, text);
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 2u);
    // The kept text ends in a lone lead byte, so a logged message is not necessarily valid UTF-8.
    EXPECT_EQ(entries[0].message, String(65535, 'a') + "\xC3");
    EXPECT_EQ(entries[1].message, "Truncated previous message size: 65537");
}

TEST(Log, FatalLevelDoesNotStopByItself)
{
    // Reaching the check after the call is itself the proof that a fatal entry returns to its
    // caller.
    LogCapture capture;
    QEN::Log(QEN::LogProcess::E_Plugin, QEN::LogLevel::E_Fatal, "still running");
    EXPECT_TRUE(capture.Contains(QEN::LogLevel::E_Fatal, "still running"));
}

TEST(Log, FormatsLinesWithProcessAndLevelNames)
{
    // Both arrays are indexed by the enum's number, so their order must follow the enums: level 3
    // with process 2 gives "App [Info] m". A new enum value needs a name here and a higher loop
    // bound.
    const char* const levels[] = { "Debug", "Trace", "Verbose", "Info", "Warning", "Error", "Fatal", "Internal" };
    const char* const processes[] = { "Engine", "Plugin", "App", "Relay" };
    for (int level = 0; level < 8; ++level) {
        for (int process = 0; process < 4; ++process) {
            const LogRecord record { static_cast<QEN::LogProcess>(process), static_cast<QEN::LogLevel>(level), "m" };
            EXPECT_EQ(QEN::FormatLogLine(record), String(processes[process]) + " [" + levels[level] + "] m");
        }
    }
}

TEST(Log, ReachesAnInstalledCore)
{
    struct CountingCore : QEN::LogCore {
        void Add(const LogRecord& record) override { records.push_back(record); }
        std::vector<LogRecord> records;
    } core;
    QEN::LogCore* previous = QEN::SetLogCore(&core);
    QEN::Log(QEN::LogProcess::E_Relay, QEN::LogLevel::E_Error, "to the core");
    // Restored before the assertions, since a failed ASSERT leaves the function and the log would
    // keep a pointer to a core that died with the stack frame.
    QEN::SetLogCore(previous);
    QEN::Log(QEN::LogProcess::E_Relay, QEN::LogLevel::E_Error, "not to the core");
    ASSERT_EQ(core.records.size(), 1u);
    EXPECT_EQ(core.records[0].message, "to the core");
    EXPECT_EQ(core.records[0].process, QEN::LogProcess::E_Relay);
}

TEST(Log, EntriesFromSeveralThreadsAllArrive)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    // Created before the threads start and counted after all have joined, so the total must be
    // exactly 4 * 500 = 2000. The order between threads is left unchecked.
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i)
                QEN::Log(QEN::LogProcess::E_Engine, QEN::LogLevel::E_Debug, std::to_string(t));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(capture.Count(), static_cast<size_t>(kThreads * kPerThread));
}

TEST(Log, EachLevelHelperLogsTheEnginesOwnEntryAtItsLevel)
{
    // Plain function pointers let helpers and captureless lambdas share one table; the parameter
    // type picks the overload. The lambda around LogTrace passes a temporary, to reach the
    // overload a named string would not select.
    const struct {
        void (*helper)(const String& text);
        QEN::LogLevel level;
    } cases[] = {
        { QEN::LogDebug, QEN::LogLevel::E_Debug },
        { QEN::LogTrace, QEN::LogLevel::E_Trace },
        { [](const String& text) { QEN::LogTrace(String(text)); }, QEN::LogLevel::E_Trace },
        { QEN::LogVerbose, QEN::LogLevel::E_Verbose },
        { QEN::LogInfo, QEN::LogLevel::E_Info },
        { QEN::LogWarning, QEN::LogLevel::E_Warning },
        { QEN::LogError, QEN::LogLevel::E_Error },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QEN::LogLevelName(c.level));
        // The first way uses the named helper, the second LogAt with the same level; both must
        // leave one identical entry.
        for (int way = 0; way < 2; ++way) {
            LogCapture capture;
            if (way == 0)
                c.helper("helper text");
            else
                QEN::LogAt(c.level, "helper text");
            const auto entries = capture.Entries();
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].process, QEN::LogProcess::E_Engine);
            EXPECT_EQ(entries[0].level, c.level);
            EXPECT_EQ(entries[0].message, "helper text");
        }
    }
}

TEST(Log, TheTerminalShowsInfoAndAbove)
{
    const std::pair<QEN::LogLevel, bool> cases[]
        = { { QEN::LogLevel::E_Debug, false }, { QEN::LogLevel::E_Trace, false }, { QEN::LogLevel::E_Verbose, false },
              { QEN::LogLevel::E_Info, true }, { QEN::LogLevel::E_Warning, true }, { QEN::LogLevel::E_Error, true },
              { QEN::LogLevel::E_Fatal, true }, { QEN::LogLevel::E_Internal, true } };
    for (const auto& [level, shown] : cases) {
        SCOPED_TRACE(QEN::LogLevelName(level));
        // The predicate and the real output are checked against the same flag, so the two cannot
        // drift apart unnoticed.
        EXPECT_EQ(QEN::ShowsOnTerminal(level), shown);
        // The default core writes what it shows to the standard error stream.
        testing::internal::CaptureStderr();
        QEN::Log(QEN::LogProcess::E_App, level, "terminal line");
        const std::string err = testing::internal::GetCapturedStderr();
        // The whole stream is compared, so a hidden level must write nothing and a shown one
        // exactly one line with its newline.
        EXPECT_EQ(err, shown ? "App [" + String(QEN::LogLevelName(level)) + "] terminal line\n" : "");
    }
}
