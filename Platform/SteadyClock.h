// The monotonic clock that paces frames and drives timers, and the short sleep between frames.
#pragma once

#include <cstdint>

namespace Platform {

// Nanoseconds of the monotonic clock; only differences mean anything.
int64_t SteadyNanoseconds();
// Sleeps at least the given nanoseconds, resuming after interruptions.
void SleepNanoseconds(int64_t nanoseconds);

} // namespace Platform
