// The log: file name and line format, entries kept in memory, the exit code they give, and the
// callback pass with its nesting limit.
#include "API/Root/log/Log.h"

#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/system/RunFunctions.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/LogCapture.h"
#include "Base/SerialStreamRead.h"
#include "Base/SerialStreamWrite.h"
#include "Base/SerialXMLWrite.h"
#include "Base/TimeText.h"
#include "Engine/Engine.h"
#include "Engine/Startup.h"
#include "Root/RootEnums.gen.h"

#include <gtest/gtest.h>

#include <vector>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

using Root::Enum_LogLevel;
using Root::Enum_LogProcess;
using Root::Log;
using Root::LogEntry;

namespace {

// The file sandbox fixes its root at the first query, so the whole program runs in one scratch folder.
class ScratchFolder : public testing::Environment {
public:
    // Runs once before the first test. The tests use relative paths such as "Logs", so the change
    // of folder has to come before any of them.
    void SetUp() override
    {
        // A death test's child runs in the folder its parent made and is ended without a tear-down: it makes none.
        if (!GTEST_FLAG_GET(internal_run_death_test).empty())
            return;
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/qen-log-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        ASSERT_EQ(chdir(m_folder.c_str()), 0);
    }
    void TearDown() override
    {
        // With an error code passed in, remove_all reports a failure through it instead of
        // throwing during the tear-down.
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

private:
    std::string m_folder;
};

// Registered while the globals are initialised, which is before the tests are started. GoogleTest
// takes ownership of the object, so nothing here deletes it.
const auto* const g_scratch = testing::AddGlobalTestEnvironment(new ScratchFolder);

// A file that cannot be opened reads as an empty string, so a test sees it as missing text and not
// as an error of its own.
String ReadFile(const String& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The newline that ends the text adds no empty last line, so the size of the result equals the
// number of lines written. An empty text gives an empty list.
std::vector<String> Lines(const String& text)
{
    std::vector<String> lines;
    std::istringstream stream(text);
    for (String line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// What a log callback saw, and how it answers.
struct CallbackProbe {
    // Copies of the entries in the order in which the calls began; a nested call comes after the
    // one that caused it.
    std::vector<LogEntry> seen;
    bool answer = true;
    // Each call logs this text once more, when set.
    String logAgain;
};

// A caller is handed over as a plain function pointer, so its template index selects the probe it
// reports to. SetUp resets both before each test.
CallbackProbe g_probes[2];

template <int Index> void ProbeCaller(Root::Stream& parameters, void*, void* result)
{
    CallbackProbe& probe = g_probes[Index];
    // The entry arrives serialized in the parameter stream and is rebuilt with the same Serialize
    // that the round trip test covers.
    LogEntry entry;
    QEN::SerialStreamRead reader(&parameters);
    entry.Serialize(&reader);
    // Stored before logging again, because that log call can re-enter this function and would
    // otherwise put the inner entry first.
    probe.seen.push_back(entry);
    if (!probe.logAgain.empty())
        QEN::Log(Enum_LogProcess::E_App, Enum_LogLevel::E_Info, probe.logAgain);
    // The pointer may be null, so the answer is written only when there is a place for it.
    if (result)
        *static_cast<bool*>(result) = probe.answer;
}

// A callback holds its function weakly: the test keeps the nodes alive.
std::vector<QEN::StrongPtr<Root::APINode>> g_functions;

// Builds a function node by hand and gives it a native caller, so the callback pass ends up in
// ProbeCaller without a script. The node goes into g_functions, which is not emptied between
// tests; dropping it there would leave the weak callback without its function.
Root::Callback ProbeCallback(Root::APINode::ScripterCallerType caller)
{
    QEN::StrongPtr<Root::APINode> function = Root::APINode::Func__New();
    function->NodeType = int32_t(Root::Enum_APINodeType::E_function);
    function->Name = "LogCallback";
    function->ScripterCaller = caller;
    g_functions.push_back(function);
    return Root::Callback(function, nullptr, nullptr);
}

std::vector<LogEntry> g_handled;

// Answers false on purpose: for a callback that means quit, and the tests show that from the
// handler it has no such effect.
bool RecordingHandler(const LogEntry& entry)
{
    g_handled.push_back(entry);
    return false;
}

// The log keeps its state in statics, so each test starts from a known state and hands the former
// log core back afterwards. The tests depend on this reset, since they count entries and callbacks
// exactly.
class RootLog : public testing::Test {
protected:
    void SetUp() override
    {
        // The core that was active is remembered for TearDown, which makes it the active one
        // again.
        m_previousCore = QEN::SetLogCore(nullptr);
        // Log files are named to the second: a file left by an earlier test would be appended to.
        std::filesystem::remove_all("Logs");
        Log::Install();
        Log::Entries.clear();
        Log::LogCallbacks.clear();
        Log::Tag = "App";
        Log::gEntryHandler = nullptr;
        Root::gSystemLogOptions = Root::SystemLogOptions();
        for (CallbackProbe& probe : g_probes)
            probe = CallbackProbe();
        g_handled.clear();
    }
    void TearDown() override
    {
        // Ending the log closes the file and drops the callbacks while this fixture's core is
        // still in place; the former core returns last.
        Log::Func_End();
        Log::gEntryHandler = nullptr;
        QEN::SetLogCore(m_previousCore);
    }

    // Goes straight to Func_Add. The entry takes its time stamp when it is constructed, so tests
    // that compare whole lines build their entry themselves and set a fixed stamp.
    static void Add(Enum_LogProcess process, Enum_LogLevel level, const String& text)
    {
        LogEntry entry(process, level, text);
        Log::Func_Add(entry);
    }

    QEN::LogCore* m_previousCore = nullptr;
};

} // namespace

TEST_F(RootLog, StartOpensAFileNamedByTagAndTimeStamp)
{
    // The tag is set before the start because the file name is built from it.
    Log::Tag = "Game";
    Log::Func_Start();
    ASSERT_TRUE(Log::IsFileOpen());
    EXPECT_TRUE(std::regex_match(Log::Timestamp, std::regex("\\d{4}-\\d\\d-\\d\\d\\.\\d\\d-\\d\\d-\\d\\d")))
        << Log::Timestamp;
    // The log file name is an absolute path with a time stamp, for example
    // ".../Logs/Game.2025-05-01.09-57-38.log". The crash file name checked below is relative and
    // has no stamp.
    const String expected = Root::Filesystem::Get_RootPath() + "/Logs/Game." + Log::Timestamp + ".log";
    EXPECT_EQ(Log::LogFilename, expected);
    EXPECT_TRUE(std::filesystem::exists(expected));
    EXPECT_EQ(Log::Get_CrashFilename(), "Logs/Game.crash");
}

TEST_F(RootLog, WritesOneLinePerEntryWithItsOwnTimeStamp)
{
    struct Case {
        Enum_LogProcess process;
        Enum_LogLevel level;
        const char* message;
        const char* line; // without the time stamp; null when nothing is written
    };
    const Case cases[] = {
        { Enum_LogProcess::E_Engine, Enum_LogLevel::E_Warning, "Disk low.", "Engine [Warning] Disk low." },
        { Enum_LogProcess::E_Plugin, Enum_LogLevel::E_Debug, "", "Plugin [Debug] " },
        { Enum_LogProcess::E_App, Enum_LogLevel::E_Internal, "x [y] z", "App [Internal] x [y] z" },
        { Enum_LogProcess::E_Engine, Enum_LogLevel::E_Info, "Quitting application.",
            "Engine [Info] Quitting application." },
        { Enum_LogProcess::E_Relay, Enum_LogLevel::E_Error, "from elsewhere", nullptr },
    };
    Log::Func_Start();
    std::vector<String> expected;
    for (const Case& item : cases) {
        LogEntry entry(item.process, item.level, item.message);
        // A fixed stamp replaces the one made at construction, so that the whole line can be
        // compared.
        entry.Timestamp = "2025-05-01.09-57-38";
        Log::Func_Add(entry);
        if (item.line)
            expected.push_back(String("2025-05-01.09-57-38 ") + item.line);
    }
    // The path is copied before the end, so the read does not depend on what Func_End leaves in
    // LogFilename. Reading after the end also means that buffered lines have reached the file.
    const String path = Log::LogFilename;
    Log::Func_End();
    // Comparing the full list also proves what is absent: five entries give four lines, and
    // neither the start nor the end adds a line of its own.
    EXPECT_EQ(Lines(ReadFile(path)), expected);
    EXPECT_EQ(Log::Entries.size(), std::size(cases)); // the Relay entry is kept, only not written
    EXPECT_EQ(Log::Entries.back().Message, "from elsewhere");
}

// An entry is stamped with the local time of its making, in the zone set at that moment: entries made within one
// second under different zones carry their own zone's time.
TEST_F(RootLog, EntriesAreStampedInTheZoneSetWhenMade)
{
    // getenv returns a pointer into the environment, which a later setenv may invalidate, so the
    // value is copied at once. The pointer itself is used afterwards only to tell an unset
    // variable from a set one.
    const char* const saved = std::getenv("TZ");
    const String savedZone = saved ? saved : "";
    // The sign in a POSIX zone is reversed: "<+05>-5" is five hours ahead of UTC and "<-0330>3:30"
    // is three and a half hours behind. UTC comes back after another zone and the last zone is
    // repeated, so an offset remembered from an earlier entry would show up.
    const char* const zones[] = { "UTC0", "<+05>-5", "UTC0", "<-0330>3:30", "<-0330>3:30" };
    for (const char* zone : zones) {
        SCOPED_TRACE(zone);
        setenv("TZ", zone, 1);
        // The clock may move to the next second while the entry is made. Taking the time before
        // and after gives the range of seconds that are acceptable, usually just one.
        const int64_t before = QEN::GetUnixTime();
        const LogEntry entry(Enum_LogProcess::E_App, Enum_LogLevel::E_Info, "stamped");
        const int64_t after = QEN::GetUnixTime();
        // The oracle: the C library's own local time in that zone.
        std::vector<String> allowed;
        for (int64_t second = before; second <= after; ++second) {
            const auto value = static_cast<time_t>(second);
            std::tm local {};
            // localtime_r is not required to look at TZ again, so the changed variable is applied
            // explicitly.
            tzset();
            localtime_r(&value, &local);
            char text[32];
            // strftime returns the number of characters written, which serves as the length of the
            // new string.
            allowed.emplace_back(text, std::strftime(text, sizeof text, "%Y-%m-%d.%H-%M-%S", &local));
        }
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), entry.Timestamp), allowed.end()) << entry.Timestamp;
    }
    if (saved)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    // Brings the C library back in line with the restored variable, for the tests that follow.
    tzset();
}

TEST_F(RootLog, LinesReachTheFileAtOnceWhenFlushIsForced)
{
    Log::Func_Start();
    Root::gSystemLogOptions.LogForceFlush = true;
    Add(Enum_LogProcess::E_Engine, Enum_LogLevel::E_Info, "flushed");
    // The file is read while the log still has it open. Without the forced flush the line could
    // still be waiting in a buffer.
    EXPECT_NE(ReadFile(Log::LogFilename).find("Engine [Info] flushed\n"), String::npos);
}

TEST_F(RootLog, LevelOutsideTheTableIsReportedAndWrittenWithAnEmptyName)
{
    Log::Func_Start();
    QEN::LogCapture capture;
    // The table has 8 names, so the valid indexes are 0 to 7 and 9 lies outside. The entry must
    // still be written, with nothing between the brackets.
    LogEntry entry(Enum_LogProcess::E_Engine, static_cast<Enum_LogLevel>(9), "odd");
    entry.Timestamp = "2025-05-01.09-57-38";
    Log::Func_Add(entry);
    const String path = Log::LogFilename;
    Log::Func_End();
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Error, "Invalid 'String' array index: 9, size: 8")) << capture.Text();
    const std::vector<String> lines = Lines(ReadFile(path));
    ASSERT_FALSE(lines.empty());
    // Only the last line is compared, because the report about the index may have put a line of
    // its own into the same file.
    EXPECT_EQ(lines.back(), "2025-05-01.09-57-38 Engine [] odd");
}

TEST_F(RootLog, EntriesAreKeptBeforeStartAndAfterEnd)
{
    Add(Enum_LogProcess::E_App, Enum_LogLevel::E_Info, "before");
    Log::Func_Start();
    Add(Enum_LogProcess::E_App, Enum_LogLevel::E_Info, "during");
    const String path = Log::LogFilename;
    Log::Func_End();
    Add(Enum_LogProcess::E_App, Enum_LogLevel::E_Info, "after");
    ASSERT_EQ(Log::Entries.size(), 3u);
    EXPECT_EQ(Log::Entries[0].Message, "before");
    EXPECT_EQ(Log::Entries[2].Message, "after");
    // Three entries are kept in memory, but the file holds just the one added between start and
    // end.
    const std::vector<String> lines = Lines(ReadFile(path));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("App [Info] during"), String::npos);
}

TEST_F(RootLog, WarningOrWorseGivesExitCodeOne)
{
    struct Case {
        Enum_LogLevel worst;
        int exitCode;
    };
    const Case cases[] = {
        { Enum_LogLevel::E_Debug, 0 },
        { Enum_LogLevel::E_Info, 0 },
        { Enum_LogLevel::E_Warning, 1 },
        { Enum_LogLevel::E_Error, 1 },
        { Enum_LogLevel::E_Fatal, 1 },
        { Enum_LogLevel::E_Internal, 1 },
    };
    // The entry under test stands between two harmless ones, so the exit code has to come from the
    // whole list and not from its first or last entry.
    for (const Case& item : cases) {
        SCOPED_TRACE(static_cast<int>(item.worst));
        // Emptied for each case; a warning left over from an earlier one would keep the exit code
        // at 1.
        Log::Entries.clear();
        Add(Enum_LogProcess::E_Engine, Enum_LogLevel::E_Verbose, "step");
        Add(Enum_LogProcess::E_App, item.worst, "worst");
        Add(Enum_LogProcess::E_Engine, Enum_LogLevel::E_Info, "end");
        EXPECT_EQ(QEN::ExitCodeFromLog(), item.exitCode);
    }
}

TEST_F(RootLog, EntrySerializesProcessAndLevelByName)
{
    LogEntry entry(Enum_LogProcess::E_Plugin, Enum_LogLevel::E_Error, "Broken.");
    entry.Timestamp = "2025-05-01.09-57-38";
    QEN::SerialXMLWrite writer;
    // A fresh entry is the default to compare with; process and level must then appear as names
    // and not as numbers.
    const LogEntry defaults;
    writer.SerializeMember("Entry", &entry, &defaults);
    String text;
    writer.Print(text);
    EXPECT_NE(text.find("Process=\"Plugin\""), String::npos) << text;
    EXPECT_NE(text.find("Level=\"Error\""), String::npos) << text;

    Root::StreamMemory stream;
    QEN::SerialStreamWrite out(&stream);
    entry.Serialize(&out);
    // Writing leaves the position at the end, so the stream is rewound before it is read back.
    stream.Set_Seek(0);
    LogEntry back;
    QEN::SerialStreamRead in(&stream);
    back.Serialize(&in);
    EXPECT_EQ(back, entry);
}

TEST_F(RootLog, WithoutCallbacksTheEntryHandlerSeesEachEntry)
{
    // The handler is the fallback for a log without callbacks; the next test shows that it stays
    // silent once a callback is registered.
    Log::gEntryHandler = &RecordingHandler;
    Add(Enum_LogProcess::E_Engine, Enum_LogLevel::E_Error, "shown");
    ASSERT_EQ(g_handled.size(), 1u);
    EXPECT_EQ(g_handled[0].Message, "shown");
    // Its false answer is ignored: nothing quits.
    EXPECT_FALSE(Root::Get_QuitRequested());
}

TEST_F(RootLog, CallbacksReceiveTheEntryInOrderAndTheHandlerDoesNot)
{
    Log::gEntryHandler = &RecordingHandler;
    Log::LogCallbacks.push_back(ProbeCallback(&ProbeCaller<0>));
    Log::LogCallbacks.push_back(ProbeCallback(&ProbeCaller<1>));
    // A Relay entry is not written to the file, yet the callbacks receive it like any other.
    LogEntry entry(Enum_LogProcess::E_Relay, Enum_LogLevel::E_Warning, "relayed");
    Log::Func_Add(entry);
    ASSERT_EQ(g_probes[0].seen.size(), 1u);
    ASSERT_EQ(g_probes[1].seen.size(), 1u);
    EXPECT_EQ(g_probes[0].seen[0], entry);
    EXPECT_EQ(g_probes[1].seen[0], entry);
    EXPECT_TRUE(g_handled.empty());
    // The depth has to return to 0 after a pass, since the nesting limit is measured with it.
    EXPECT_EQ(Log::LogCallbackDepth, 0);
}

TEST_F(RootLog, CallbackThatLogsRecursesOnlyToTheLimit)
{
    Log::Func_Start();
    // The probe logs on every call, so only the nesting limit ends the recursion. "first" is
    // passed on at the first level and its "again" at the second; the "again" logged from there
    // reaches no callback.
    g_probes[0].logAgain = "again";
    Log::LogCallbacks.push_back(ProbeCallback(&ProbeCaller<0>));
    Add(Enum_LogProcess::E_App, Enum_LogLevel::E_Info, "first");
    // The outer pass and one nested pass call the callback; the third entry is only written and kept.
    ASSERT_EQ(g_probes[0].seen.size(), 2u);
    EXPECT_EQ(g_probes[0].seen[0].Message, "first");
    EXPECT_EQ(g_probes[0].seen[1].Message, "again");
    ASSERT_EQ(Log::Entries.size(), 3u);
    EXPECT_EQ(Log::Entries[2].Message, "again");
    EXPECT_EQ(Log::LogCallbackDepth, 0);
    const String path = Log::LogFilename;
    Log::Func_End();
    // The limit stops the callbacks and not the writing: all three entries have their line.
    EXPECT_EQ(Lines(ReadFile(path)).size(), 3u);
}

TEST_F(RootLog, EndDropsTheCallbacksButKeepsTheEntries)
{
    Log::gEntryHandler = &RecordingHandler;
    Log::LogCallbacks.push_back(ProbeCallback(&ProbeCaller<0>));
    Add(Enum_LogProcess::E_App, Enum_LogLevel::E_Info, "one");
    Log::Func_End();
    EXPECT_TRUE(Log::LogCallbacks.empty());
    // With the callbacks gone the entry falls through to the handler. It therefore sees "two" and
    // not "one", which the callback had taken.
    Add(Enum_LogProcess::E_App, Enum_LogLevel::E_Info, "two");
    EXPECT_EQ(g_probes[0].seen.size(), 1u);
    ASSERT_EQ(g_handled.size(), 1u);
    EXPECT_EQ(g_handled[0].Message, "two");
    EXPECT_EQ(Log::Entries.size(), 2u);
}

TEST_F(RootLog, ReportDoesNothingWhileReportsAreOff)
{
    Log::CrashReportEnabled = false;
    // The capture would count a message of any level, so a switched-off report must also be
    // silent.
    QEN::LogCapture capture;
    Log::Func_Report("2025-05-01.09-57-38");
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(RootLog, EntriesFromSeveralThreadsAreAllKept)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                QEN::Log(Enum_LogProcess::E_Engine, Enum_LogLevel::E_Trace, std::to_string(t));
        });
    }
    // All threads are joined before the size is read, so nothing is still adding. 4 threads with
    // 200 entries each must give 800; an unguarded append could lose some.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(Log::Entries.size(), static_cast<size_t>(kThreads * kEach));
}

// Inside the main loop a false answer stops the scripts at once and ends the run at the loop's next idle pass, after
// the code that logged (a draw, an event) has returned. Run in a child: the quit is for the rest of the process.
TEST_F(RootLog, InsideTheMainLoopAFalseAnswerEndsTheRunAtTheIdlePass)
{
    // In this style the child starts the test program afresh and runs just this test up to the
    // exit statement. That is why ScratchFolder::SetUp has to recognise a child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    g_probes[0].answer = false;
    Log::LogCallbacks.push_back(ProbeCallback(&ProbeCaller<0>));
    EXPECT_EXIT(
        {
            QEN::Engine engine;
            QEN::gEngine = &engine;
            Log::SetQuitAtIdle(true);
            Add(Enum_LogProcess::E_App, Enum_LogLevel::E_Error, "stop");
            QEN::gEngine = nullptr;
            int failures = 0;
            const auto check = [&failures](bool holds, const char* what) {
                // A failed expectation in the child would not reach the parent, so failures are
                // counted and become the exit code. The parent accepts only code 0 together with
                // "checked" on stderr.
                if (!holds) {
                    std::fprintf(stderr, "failed: %s\n", what);
                    ++failures;
                }
            };
            check(engine.mQuitting, "the running engine stops its scripts");
            check(!Root::Get_QuitRequested(), "no quit under the code that logged");
            check(Log::Get_QuitPending(), "pending");
            {
                // An idle pass nested in a callback that pumps the events, in two levels.
                const Log::QuitHold outer;
                const Log::QuitHold inner;
                check(!Log::RunPendingQuit(), "no quit in a nested idle pass");
            }
            {
                const Log::QuitHold outer;
                check(!Log::RunPendingQuit(), "no quit while one callback still runs");
            }
            check(!Root::Get_QuitRequested(), "still no quit inside the callbacks");
            check(Log::RunPendingQuit(), "the idle pass quits");
            check(Root::Get_QuitRequested(), "quit after the idle pass");
            check(!Log::RunPendingQuit(), "once");
            std::fprintf(stderr, "checked\n");
            std::_Exit(failures);
        },
        ::testing::ExitedWithCode(0), "checked");
}

// Last: a false answer quits the application for the rest of the program.
TEST_F(RootLog, FalseAnswerQuitsAndTheOtherCallbacksStillRun)
{
    // Quitting at idle is not requested here, so the false answer quits within the pass itself.
    // The quit logs its own message while "stop" has reached only the first probe. The second
    // probe therefore sees "Quitting application." before "stop".
    g_probes[0].answer = false;
    Log::LogCallbacks.push_back(ProbeCallback(&ProbeCaller<0>));
    Log::LogCallbacks.push_back(ProbeCallback(&ProbeCaller<1>));
    QEN::Engine engine;
    // The global points to a local engine and is cleared again before that engine goes out of
    // scope. The object itself lives on to the end of the test, so its flag can still be read
    // below.
    QEN::gEngine = &engine;
    Add(Enum_LogProcess::E_App, Enum_LogLevel::E_Error, "stop");
    QEN::gEngine = nullptr;
    EXPECT_TRUE(Root::Get_QuitRequested());
    EXPECT_TRUE(engine.mQuitting) << "the running engine stops its scripts";
    // The quit's own message passes through the callbacks first, in a nested pass.
    ASSERT_EQ(g_probes[1].seen.size(), 2u);
    EXPECT_EQ(g_probes[1].seen[0].Message, "Quitting application.");
    EXPECT_EQ(g_probes[1].seen[1].Message, "stop");
}
