// Real-time clock and UTC calendar through POSIX.
#include "Platform/WallClock.h"

#include <time.h>

namespace Platform {

int64_t UnixTimeNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // Callers expect the 100 ns resolution of a file-time clock.
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec / 100 * 100;
}

bool ToUTCTime(int64_t secondsSinceEpoch, std::tm& calendar)
{
    const auto seconds = static_cast<time_t>(secondsSinceEpoch);
    return gmtime_r(&seconds, &calendar) != nullptr;
}

} // namespace Platform
