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

// Has the kernel back the whole pages of a freshly allocated range at once, where it can: one call in place of a
// fault at each page's first write. The range's contents are left as they are; a kernel without the call does nothing.
void PrefaultWritable(void* start, size_t bytes);

} // namespace Platform
