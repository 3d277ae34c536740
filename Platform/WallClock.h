// The system's real-time clock at sub-second resolution and the UTC calendar.
#pragma once

#include <cstdint>
#include <ctime>

namespace Platform {

// Nanoseconds since 1970-01-01 00:00:00 UTC, in steps of 100 ns.
int64_t UnixTimeNanoseconds();
// The UTC calendar time of seconds since 1970; false when it cannot be broken down.
bool ToUTCTime(int64_t secondsSinceEpoch, std::tm& calendar);

} // namespace Platform
