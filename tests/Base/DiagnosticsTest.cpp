// The fatal stop and the crash guard, run in child processes.
#include "Base/Diagnostics.h"

#include "Base/Assert.h"
#include "Base/GuardFailure.h"
#include "Base/Log.h"
#include "Base/LogCapture.h"
#include "Base/LogCore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using ::testing::ExitedWithCode;

namespace {

int TouchProtectedPage(void*)
{
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
    return 0;
}

// Every entry, as the log file gets it, on the standard error stream that the death test reads: the terminal shows
// Info and above only, and the stack dump is Verbose.
struct EveryEntryCore : QEN::LogCore {
    void Add(const QEN::LogRecord& record) override { std::fputs((QEN::FormatLogLine(record) + "\n").c_str(), stderr); }
};

void InstallEveryEntryCore()
{
    static EveryEntryCore core;
    QEN::SetLogCore(&core);
}

int ReturnSeven(void*)
{
    return 7;
}

} // namespace

using DiagnosticsDeathTest = ::testing::Test;

TEST_F(DiagnosticsDeathTest, FailedAssertionLogsTheExpressionAndExitsWithOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int count = 2;
    EXPECT_EXIT(QEN_ASSERT(count == 3), ExitedWithCode(1), "Engine \\[Fatal\\] Failed assertion: count == 3\n");
}

TEST_F(DiagnosticsDeathTest, FatalStopWithoutARunningScriptLogsTheTextAndExitsWithOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(QEN::FatalStop("Broken invariant"), ExitedWithCode(1), "Engine \\[Fatal\\] Broken invariant\n");
}

namespace {

struct OfferedFailure {
    String text;
};

[[noreturn]] void ThrowOffered(const String& text)
{
    throw OfferedFailure { text };
}

} // namespace

// A running script's call takes the failure as its own error: nothing is logged at Fatal and the process goes on.
TEST(Diagnostics, FatalStopAndFailedAssertionGoToTheRunningScriptFirst)
{
    const QEN::GuardFailureHandler previous = QEN::SetGuardFailureHandler(&ThrowOffered);
    const struct {
        void (*stop)();
        const char* text;
    } cases[] = {
        { [] { QEN::FatalStop("No scripter: 4"); }, "No scripter: 4" },
        { [] { QEN::FailAssertion("m_Connection"); }, "Failed assertion: m_Connection" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QEN::LogCapture capture;
        String offered;
        try {
            c.stop();
        } catch (const OfferedFailure& failure) {
            offered = failure.text;
        }
        EXPECT_EQ(offered, c.text);
        EXPECT_EQ(capture.Count(), 0u);
    }
    QEN::SetGuardFailureHandler(previous);
}

TEST_F(DiagnosticsDeathTest, FatalExitDumpsTheStackAndTheMemoryLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallEveryEntryCore();
            QEN::FatalExit();
        },
        ExitedWithCode(1),
        "Engine \\[Verbose\\] 0x[0-9a-f]+ \\(.*Engine \\[Trace\\] Memory usage: [0-9.]+ MB / [0-9.]+ MB\n");
}

TEST_F(DiagnosticsDeathTest, FaultInsideTheGuardedRunLogsTheExceptionCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 3221225477 is the access-violation code, 0xC0000005.
    EXPECT_EXIT(
        {
            gDebuggerAttached = false;
            QEN::RunGuarded(TouchProtectedPage, nullptr);
        },
        ExitedWithCode(1), "Engine \\[Fatal\\] Exception occurred: 3221225477\n");
}

namespace {

std::FILE* g_crashLogFile = nullptr;

struct CrashRun {
    int status = -1;
    std::string file; // what the crash guard wrote to the log file
    std::string terminal; // the standard error stream
};

std::string ReadAll(int descriptor)
{
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = read(descriptor, buffer, sizeof(buffer))) > 0;)
        text.append(buffer, size_t(count));
    return text;
}

// Runs the guarded fault in a child whose log file is an unnamed temporary file; `before` runs first in the child.
CrashRun RunCrashInChild(void (*before)(), int (*run)(void*))
{
    CrashRun result;
    std::FILE* file = std::tmpfile();
    g_crashLogFile = file;
    int errorPipe[2];
    if (!file || pipe(errorPipe) != 0)
        return result;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(errorPipe[0]);
        dup2(errorPipe[1], STDERR_FILENO);
        close(errorPipe[1]);
        gDebuggerAttached = false;
        if (before)
            before();
        QEN::SetCrashLogFile(file);
        QEN::RunGuarded(run, nullptr);
        _exit(99);
    }
    close(errorPipe[1]);
    result.terminal = ReadAll(errorPipe[0]);
    close(errorPipe[0]);
    waitpid(child, &result.status, 0);
    std::rewind(file);
    result.file = ReadAll(fileno(file));
    std::fclose(file);
    return result;
}

int FaultWithTheLogBuffered(void*)
{
    // A line the log file's buffer still holds when the fault comes.
    std::fputs("buffered line\n", g_crashLogFile);
    return TouchProtectedPage(nullptr);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

// The crash guard writes the log file's lines itself (the fault may have come inside the allocator): one stack entry
// whose first frame is the faulting function, the memory line, the exception; the terminal gets the Fatal line. The
// log core sees none of them.
TEST(Diagnostics, CrashGuardWritesTheStackOnceThenTheMemoryLineAndTheException)
{
    const CrashRun run = RunCrashInChild(InstallEveryEntryCore, FaultWithTheLogBuffered);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_EQ(run.terminal, "Engine [Fatal] Exception occurred: 3221225477\n");
    const std::vector<std::string> lines = Lines(run.file);
    ASSERT_GE(lines.size(), 6u) << run.file;
    EXPECT_EQ(lines[0], "buffered line");
    const std::regex stamp("[0-9]{4}-[0-9]{2}-[0-9]{2}\\.[0-9]{2}-[0-9]{2}-[0-9]{2} ");
    const std::regex frame("0x[0-9a-f]+ \\([^()]+\\): .+");
    // The entry's first line holds the faulting function's frame.
    const std::string verbose = "Engine [Verbose] ";
    ASSERT_TRUE(std::regex_search(lines[1], stamp)) << lines[1];
    ASSERT_EQ(lines[1].substr(20, verbose.size()), verbose) << lines[1];
    const std::string first = lines[1].substr(20 + verbose.size());
    EXPECT_TRUE(std::regex_match(first, frame)) << first;
    EXPECT_NE(first.find("TouchProtectedPage"), std::string::npos) << run.file;
    size_t at = 2;
    for (; at < lines.size() && !lines[at].empty(); ++at)
        EXPECT_TRUE(std::regex_match(lines[at], frame)) << lines[at];
    EXPECT_NE(run.file.find("RunGuarded"), std::string::npos) << run.file;
    // The entry's text ends with a line feed, as the walker's text does; then the two lines.
    ASSERT_EQ(lines.size(), at + 3) << run.file;
    EXPECT_TRUE(std::regex_match(
        lines[at + 1], std::regex("[0-9.-]{19} Engine \\[Trace\\] Memory usage: [0-9.]+ MB / [0-9.]+ MB")))
        << lines[at + 1];
    EXPECT_TRUE(
        std::regex_match(lines[at + 2], std::regex("[0-9.-]{19} Engine \\[Fatal\\] Exception occurred: 3221225477")))
        << lines[at + 2];
    EXPECT_EQ(run.file.find("Verbose", run.file.find("Verbose") + 1), std::string::npos) << run.file;
}

// Without a log file the terminal's line is all there is.
TEST(Diagnostics, CrashGuardWithoutALogFileWritesTheTerminalLineOnly)
{
    const CrashRun run = RunCrashInChild(nullptr, TouchProtectedPage);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_EQ(run.terminal, "Engine [Fatal] Exception occurred: 3221225477\n");
}

// The stamp and the megabytes as the log's own formatting writes them, from the C library's calendar and printf.
TEST(Diagnostics, CrashLinesFormatStampsAndMegabytesAsTheLogDoes)
{
    const int64_t times[]
        = { 0, 59, 86399, 86400, 951782400, 951868799, 1709210096, 4102444800, 253402300799, -1, -86401 };
    for (int64_t time : times) {
        SCOPED_TRACE(time);
        char stamp[20];
        QEN::CrashTimeStamp(time, stamp);
        std::tm calendar {};
        const time_t value = time_t(time);
        ASSERT_NE(gmtime_r(&value, &calendar), nullptr);
        char expected[32];
        std::strftime(expected, sizeof(expected), "%Y-%m-%d.%H-%M-%S", &calendar);
        EXPECT_EQ(std::string(stamp, 19), expected);
        EXPECT_EQ(stamp[19], 0);
    }
    for (uint64_t bytes :
        { uint64_t(0), uint64_t(1024), uint64_t(12500000), uint64_t(12340000), uint64_t(12000000), uint64_t(1234567),
            uint64_t(1235000), uint64_t(4096) * 1000, uint64_t(987654) * 1024, uint64_t(1) << 40 }) {
        SCOPED_TRACE(bytes);
        Platform::FixedText text;
        QEN::AddCrashMegabytes(bytes, text);
        EXPECT_EQ(std::string(text.Data(), text.Size()), QEN::FormatMegabytes(bytes));
    }
}

TEST(Diagnostics, GuardedRunReturnsTheRunsResult)
{
    gDebuggerAttached = false;
    EXPECT_EQ(QEN::RunGuarded(ReturnSeven, nullptr), 7);
    gDebuggerAttached = true;
    EXPECT_EQ(QEN::RunGuarded(ReturnSeven, nullptr), 7);
}

TEST(Diagnostics, MemoryLineIsLoggedAtTrace)
{
    QEN::LogCapture capture;
    QEN::LogMemoryUsage();
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, QEN::LogLevel::E_Trace);
    EXPECT_EQ(entries[0].process, QEN::LogProcess::E_Engine);
    EXPECT_TRUE(entries[0].message.starts_with("Memory usage: ")) << entries[0].message;
}

TEST(Diagnostics, FormatsMegabytesWithoutTrailingZeros)
{
    struct Case {
        uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        { 0, "0 MB" },
        { 12500000, "12.5 MB" },
        { 12340000, "12.34 MB" },
        { 12000000, "12 MB" },
        { 1234567, "1.23 MB" },
        { 1235000, "1.24 MB" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(QEN::FormatMegabytes(c.bytes), c.text);
    }
}

TEST(Diagnostics, InitDiagnosticsSeesNoDebugger)
{
    QEN::InitDiagnostics();
    EXPECT_FALSE(gDebuggerAttached);
    gDebuggerAttached = true;
}
