// Facts about the machine and the running process, from POSIX calls.
#include "Platform/System.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>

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

namespace {

// Large pages for memory that asks for them: the kernel's setting names the chosen mode in brackets.
bool LargePagesOnRequest()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    const std::string modes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return modes.find("[madvise]") != std::string::npos;
}

constexpr size_t kLargePage = size_t(2) << 20;

} // namespace

void ReserveHeapInLargePages(size_t bytes)
{
    if (!LargePagesOnRequest())
        return;
    // One block taken and given back grows the heap: it must come from the heap, not from a mapping of its own (the
    // allocator's limit for that is 32 MiB), and its space must stay in the heap once freed.
    bytes = std::min(bytes, size_t(30) << 20);
    mallopt(M_TRIM_THRESHOLD, int(bytes * 2));
    mallopt(M_MMAP_THRESHOLD, int(size_t(32) << 20));
    auto* before = static_cast<char*>(sbrk(0));
    void* block = malloc(bytes);
    // A block that is never used may be optimised away with its allocation.
    if (block)
        *static_cast<volatile char*>(block) = 0;
    auto* after = static_cast<char*>(sbrk(0));
    free(block);
    // Back to the allocator's own threshold for blocks that get a mapping of their own.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    if (before == reinterpret_cast<char*>(-1) || after <= before)
        return;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(before) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(after) & ~(kLargePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

} // namespace Platform
