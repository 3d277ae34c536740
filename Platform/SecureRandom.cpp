// The kernel's random source through getrandom.
#include "Platform/SecureRandom.h"

#include <cerrno>
#include <cstdint>

#include <sys/random.h>

namespace Platform {

bool FillSecureRandom(void* buffer, size_t count)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    // Large requests may come back short, and a signal may interrupt the wait for the pool's first seeding.
    while (count > 0) {
        const ssize_t got = getrandom(bytes, count, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += got;
        count -= size_t(got);
    }
    return true;
}

} // namespace Platform
