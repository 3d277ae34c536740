// Facts about the machine and the running process, from POSIX calls.
#include "Platform/System.h"

#include <sys/random.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace Platform {

std::string KernelRelease()
{
    utsname name {};
    if (uname(&name) != 0)
        return "unknown";
    return name.release;
}

uint32_t SystemRandom32()
{
    uint32_t value = 0;
    // Four bytes never come back short once the pool is ready; a signal may interrupt the wait for it.
    while (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
        if (errno != EINTR)
            break;
    }
    return value;
}

} // namespace Platform
