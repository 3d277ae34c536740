// The monotonic clock over clock_gettime and the sleep over nanosleep.
#include "Platform/SteadyClock.h"

#include <sys/prctl.h>

#include <cerrno>
#include <ctime>

namespace Platform {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

} // namespace

int64_t SteadyNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

void SleepNanoseconds(int64_t nanoseconds)
{
    if (nanoseconds <= 0)
        return;
    // The kernel may end a sleep up to 50 us late by default, a twentieth of a 1 ms frame; a sleeping thread asks
    // for its own length instead.
    thread_local const bool precise = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)precise;
    timespec remaining { static_cast<time_t>(nanoseconds / kNanosecondsPerSecond),
        static_cast<long>(nanoseconds % kNanosecondsPerSecond) };
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) { }
}

} // namespace Platform
