// The current time and its text forms in local time.
#pragma once

#include "Base/String.h"

#include <cstdint>

namespace QEN {

// Seconds since 1970-01-01 00:00:00 UTC by the system clock.
int64_t GetUnixTime();
// The local time as "%Y-%m-%d.%H-%M-%S", as in "2024-03-05.14-07-09"; empty when it cannot be converted.
String TimeStamp(int64_t time);
// The local time formatted with the C conversions in the C locale; empty for an empty format, or when
// the result takes more than ten bytes per format byte.
String FormatTime(const String& format, int64_t time);

} // namespace QEN
