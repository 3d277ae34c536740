// Job system handed to the physics update: a pool of worker threads that run the update's per-body passes beside
// the thread that calls the update. Bullet's own step stays on the calling thread (Debian's Bullet is built
// without its task scheduler).
#pragma once

#include "Support/jolt/Core.h"

#include <functional>
#include <memory>

namespace Support::Jolt {

class JobSystem {
public:
    using JobFunction = std::function<void(uint index)>;

    virtual ~JobSystem() = default;
    // Number of threads that do work during an update, the caller's included.
    virtual int GetMaxConcurrency() const = 0;
    // Runs job(0) to job(count - 1), each once, on the workers and the calling thread, and returns when all have
    // run. The jobs must not depend on one another and must not throw.
    virtual void RunJobs(uint count, const JobFunction& job) = 0;
};

class JobSystemThreadPool final : public JobSystem {
public:
    // A negative thread count asks for one thread fewer than the processor count. At most maxJobs jobs are handed
    // out at once, and at most maxBarriers callers are served at once; a caller beyond them runs its jobs itself.
    JobSystemThreadPool(uint maxJobs, uint maxBarriers, int numThreads = -1);
    // Stops the workers once they are idle.
    ~JobSystemThreadPool() override;
    JobSystemThreadPool(const JobSystemThreadPool&) = delete;
    JobSystemThreadPool& operator=(const JobSystemThreadPool&) = delete;

    int GetMaxConcurrency() const override { return GetNumThreads() + 1; }
    void RunJobs(uint count, const JobFunction& job) override;

    uint GetMaxJobs() const { return m_MaxJobs; }
    uint GetMaxBarriers() const { return m_MaxBarriers; }
    // The worker threads running; fewer than asked for only when the system refused to start more.
    int GetNumThreads() const;

private:
    struct Pool;

    uint m_MaxJobs;
    uint m_MaxBarriers;
    std::unique_ptr<Pool> m_Pool;
};

} // namespace Support::Jolt
