// Facts about the machine and the running process, from POSIX calls.
#include "Platform/System.h"

#include <sys/mman.h>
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

void PrefaultWritable(void* start, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(page - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)start;
    (void)bytes;
#endif
}

} // namespace Platform
