// The single-threaded job pool.
#include "Support/jolt/JobSystem.h"

#include <algorithm>
#include <thread>

namespace Support::Jolt {

JobSystemThreadPool::JobSystemThreadPool(uint maxJobs, uint maxBarriers, int numThreads)
    : m_MaxJobs(maxJobs)
    , m_MaxBarriers(maxBarriers)
    , m_RequestedThreads(numThreads)
{
    if (m_RequestedThreads < 0)
        m_RequestedThreads = std::max(0, static_cast<int>(std::thread::hardware_concurrency()) - 1);
}

} // namespace Support::Jolt
