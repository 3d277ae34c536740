// The sleep of the frame pacing: never shorter than asked, and without the kernel's default lateness allowance.
#include "Platform/SteadyClock.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <thread>

namespace {

long TimerSlack()
{
    return prctl(PR_GET_TIMERSLACK, 0UL, 0UL, 0UL, 0UL);
}

// Each test sleeps in threads of its own: a new thread takes its creator's setting, and the main thread keeps the
// process's default for the others to compare with.
TEST(SteadyClock, SleepLastsAtLeastItsLength)
{
    std::thread sleeper([] {
        for (const int64_t nanoseconds : { int64_t(1), int64_t(200000), int64_t(2000000) }) {
            const int64_t start = Platform::SteadyNanoseconds();
            Platform::SleepNanoseconds(nanoseconds);
            EXPECT_GE(Platform::SteadyNanoseconds() - start, nanoseconds);
        }
    });
    sleeper.join();
}

TEST(SteadyClock, ASleepingThreadAsksForNoSlack)
{
    const long standard = TimerSlack();
    ASSERT_GT(standard, 1);
    long before = 0;
    long after = 0;
    long untouched = 0;
    std::thread sleeper([&] {
        before = TimerSlack();
        Platform::SleepNanoseconds(100000);
        after = TimerSlack();
    });
    sleeper.join();
    std::thread other([&] { untouched = TimerSlack(); });
    other.join();
    EXPECT_EQ(before, standard);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(untouched, standard);
}

TEST(SteadyClock, NothingToSleepReturnsAtOnce)
{
    const long standard = TimerSlack();
    std::thread idle([standard] {
        Platform::SleepNanoseconds(0);
        Platform::SleepNanoseconds(-5);
        EXPECT_EQ(TimerSlack(), standard);
    });
    idle.join();
}

} // namespace
