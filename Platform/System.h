// Facts about the machine and the running process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform {

// The kernel release ("6.1.0-18-amd64"), shown in the start-up log line.
std::string KernelRelease();

// One word from the kernel's nondeterministic random source (getrandom).
uint32_t SystemRandom32();

// Grows the heap by bytes at once and asks the kernel to back that part with large pages, where the kernel gives
// them on request: a start-up that builds a large tree of small objects then touches a few large pages instead of
// thousands of small ones. Memory the program frees stays in the heap afterwards rather than going back to the
// system each time. Only a hint: nothing changes where the kernel or the allocator does not offer it.
void ReserveHeapInLargePages(size_t bytes);

} // namespace Platform
