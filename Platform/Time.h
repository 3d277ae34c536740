// The system clock and its local calendar time.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace Platform {

// Seconds since 1970-01-01 00:00:00 UTC.
int64_t UnixTimeNow();
// The local calendar time (system time zone, daylight saving applied); false when it cannot be converted.
bool ToLocalTime(int64_t time, std::tm& local);
// The TZ variable's text, or a lone NUL when it is not set (which no set value equals): what a cache of local
// times compares to see that the zone's setting changed.
std::string_view TimeZoneSetting();
// strftime in the C locale into a buffer of capacity bytes, terminator included; empty when it does not fit.
std::string FormatCalendarTime(const char* format, const std::tm& time, size_t capacity);

} // namespace Platform
