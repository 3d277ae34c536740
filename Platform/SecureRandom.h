// Unpredictable bytes from the operating system, for secrets; never from a seeded generator.
#pragma once

#include <cstddef>

namespace Platform {

// Fills the buffer from the kernel's random source; false when it could not be filled whole.
bool FillSecureRandom(void* buffer, size_t count);

} // namespace Platform
