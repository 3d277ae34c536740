// Stop signals: the first is a request that the installing thread takes (also when another thread receives it), the
// second ends the process by the signal, and a forked child ends by it as it would without the handlers. A request
// the installing thread does not reach in time runs the overdue function on the deadline's thread; one it reaches
// does not. Each case installs the handlers in a death test's child of its own.
#include "Platform/Signals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

std::atomic<int> g_interrupts { 0 };
std::atomic<pid_t> g_interruptedThread { 0 };

void CountInterrupt()
{
    g_interruptedThread = pid_t(syscall(SYS_gettid));
    ++g_interrupts;
}

bool WaitForInterrupt()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_interrupts == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return g_interrupts > 0;
}

constexpr int kSignals[] = { SIGINT, SIGTERM, SIGHUP };

// Sent to the installing thread itself or to another thread, the first signal is one request, taken there.
void RequestThenEnd(int signal, bool fromOtherThread)
{
    const pid_t installer = pid_t(syscall(SYS_gettid));
    Platform::InstallStopSignals(&CountInterrupt);
    if (Platform::StopSignal() != 0)
        _exit(10);
    if (fromOtherThread) {
        // raise() on a thread sends the signal to that thread alone.
        std::thread other([signal] { raise(signal); });
        other.join();
    } else {
        raise(signal);
    }
    if (!WaitForInterrupt())
        _exit(11);
    if (Platform::StopSignal() != signal || g_interrupts != 1 || g_interruptedThread != installer)
        _exit(12);
    std::fprintf(stderr, "request taken\n");
    raise(signal);
    _exit(13);
}

} // namespace

TEST(StopSignalsDeathTest, TheFirstSignalIsARequestOfTheInstallingThreadAndTheSecondEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signal : kSignals) {
        for (bool fromOtherThread : { false, true }) {
            SCOPED_TRACE(std::string(Platform::SignalName(signal)) + (fromOtherThread ? " to another thread" : ""));
            EXPECT_EXIT(RequestThenEnd(signal, fromOtherThread), testing::KilledBySignal(signal), "request taken");
        }
    }
}

TEST(StopSignalsDeathTest, AForkedChildEndsByTheSignalAsWithoutTheHandlers)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Platform::InstallStopSignals(&CountInterrupt);
            const pid_t child = fork();
            if (child == 0) {
                raise(SIGTERM);
                _exit(20);
            }
            int status = 0;
            waitpid(child, &status, 0);
            const bool ended = WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
            _exit(ended && Platform::StopSignal() == 0 && g_interrupts == 0 ? 0 : 21);
        },
        testing::ExitedWithCode(0), "");
}

namespace {

std::atomic<pid_t> g_overdueThread { 0 };

void EndOverdue(int reason)
{
    std::fprintf(stderr, "overdue after %s\n", Platform::SignalName(reason));
    _exit(g_overdueThread.exchange(pid_t(syscall(SYS_gettid))) == 0 ? 30 : 31);
}

// The installing thread never looks again after the request (it sleeps, as one stuck inside a long call would).
void StuckAfterRequest(bool reached, bool fromAnotherThread)
{
    Platform::InstallStopSignals(&CountInterrupt);
    Platform::SetStopDeadline(300, &EndOverdue);
    const pid_t installer = pid_t(syscall(SYS_gettid));
    if (fromAnotherThread) {
        std::thread([] { Platform::RequestStop(Platform::kCloseRequest); }).join();
        // The interrupt still runs on the installing thread.
        if (!WaitForInterrupt() || g_interruptedThread != installer)
            _exit(12);
    } else {
        raise(SIGHUP);
    }
    if (reached)
        Platform::StopReached();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    _exit(reached ? 0 : 13);
}

} // namespace

TEST(StopSignalsDeathTest, ARequestNotReachedInTimeIsEndedByTheDeadlineThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StuckAfterRequest(false, false), testing::ExitedWithCode(30), "overdue after SIGHUP");
    EXPECT_EXIT(StuckAfterRequest(false, true), testing::ExitedWithCode(30), "overdue after a signal");
    EXPECT_EXIT(StuckAfterRequest(true, false), testing::ExitedWithCode(0), "");
}

TEST(StopSignals, NamesTheSignals)
{
    EXPECT_STREQ(Platform::SignalName(SIGINT), "SIGINT");
    EXPECT_STREQ(Platform::SignalName(SIGTERM), "SIGTERM");
    EXPECT_STREQ(Platform::SignalName(SIGHUP), "SIGHUP");
}
