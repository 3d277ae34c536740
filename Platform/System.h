// Facts about the machine and the running process.
#pragma once

#include <string>

namespace Platform {

// The kernel release ("6.1.0-18-amd64"), shown in the start-up log line.
std::string KernelRelease();

} // namespace Platform
