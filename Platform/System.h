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

} // namespace Platform
