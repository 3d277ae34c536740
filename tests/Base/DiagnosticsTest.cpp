// The fatal stop and the crash guard, run in child processes.
#include "Base/Diagnostics.h"

#include "Base/Assert.h"
#include "Base/GuardFailure.h"
#include "Base/Log.h"
#include "Base/LogCapture.h"
#include "Base/LogCore.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/mman.h>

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

TEST_F(DiagnosticsDeathTest, CrashGuardDumpsTheStackOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallEveryEntryCore();
            gDebuggerAttached = false;
            QEN::RunGuarded(TouchProtectedPage, nullptr);
        },
        ExitedWithCode(1),
        "Engine \\[Trace\\] Memory usage: [^\n]*\nEngine \\[Fatal\\] Exception occurred: 3221225477\n$");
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
