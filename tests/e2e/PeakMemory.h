// The peak resident size of a qen process that a test runs, read from /proc while it runs.
#pragma once

#include <cstdint>
#include <string>
#include <thread>

namespace QENTest {

// The peak resident size in KiB of the qen process that runs in the folder, watched until it ends.
class PeakMemory {
public:
    void Watch(const std::string& folder);
    int64_t Wait();

private:
    void Run(const std::string& folder);
    std::thread m_thread;
    int64_t m_peak = 0;
};

} // namespace QENTest
