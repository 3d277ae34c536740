// Job system handed to the physics update. Debian's Bullet is built without its task scheduler, so the
// pool keeps its requested sizes, starts no thread, and all work runs on the caller's thread.
#pragma once

#include "Support/jolt/Core.h"

namespace Support::Jolt {

class JobSystem {
public:
    virtual ~JobSystem() = default;
    // Number of threads that do work during an update, the caller's included.
    virtual int GetMaxConcurrency() const = 0;
};

class JobSystemThreadPool final : public JobSystem {
public:
    // A negative thread count asks for one thread fewer than the processor count.
    JobSystemThreadPool(uint maxJobs, uint maxBarriers, int numThreads = -1);

    int GetMaxConcurrency() const override { return 1; }
    uint GetMaxJobs() const { return m_MaxJobs; }
    uint GetMaxBarriers() const { return m_MaxBarriers; }
    // The worker count the pool was asked for; none of them is started.
    int GetRequestedThreads() const { return m_RequestedThreads; }

private:
    uint m_MaxJobs;
    uint m_MaxBarriers;
    int m_RequestedThreads;
};

} // namespace Support::Jolt
