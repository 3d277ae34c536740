// The worker pool: callers post batches of independent jobs, the workers and the caller take them one by one.
#include "Support/jolt/JobSystem.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace Support::Jolt {

namespace {

// One caller's jobs; lives on that caller's stack until every job has run.
struct Batch {
    const JobSystem::JobFunction* job = nullptr;
    uint first = 0;
    uint count = 0;
    uint taken = 0;
    uint done = 0;
};

} // namespace

struct JobSystemThreadPool::Pool {
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable finished;
    std::vector<Batch*> batches;
    bool stopping = false;
    std::vector<std::thread> threads;

    // Under the lock: a batch with a job left to take, or null.
    Batch* Open() const
    {
        for (Batch* batch : batches)
            if (batch->taken < batch->count)
                return batch;
        return nullptr;
    }

    // Under the lock, which it lets go while the job runs.
    void RunOne(Batch& batch, std::unique_lock<std::mutex>& lock)
    {
        const uint index = batch.first + batch.taken++;
        lock.unlock();
        (*batch.job)(index);
        lock.lock();
        if (++batch.done == batch.count)
            finished.notify_all();
    }

    void Work()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            work.wait(lock, [this] { return stopping || Open() != nullptr; });
            if (stopping)
                return;
            RunOne(*Open(), lock);
        }
    }
};

JobSystemThreadPool::JobSystemThreadPool(uint maxJobs, uint maxBarriers, int numThreads)
    : m_MaxJobs(maxJobs)
    , m_MaxBarriers(maxBarriers)
    , m_Pool(std::make_unique<Pool>())
{
    if (numThreads < 0)
        numThreads = std::max(0, static_cast<int>(std::thread::hardware_concurrency()) - 1);
    for (int i = 0; i < numThreads; ++i) {
        try {
            m_Pool->threads.emplace_back([pool = m_Pool.get()] { pool->Work(); });
        } catch (const std::system_error& error) {
            // The pool works with fewer workers, down to none: the callers then run every job themselves.
            Trace("Jolt: JobSystemThreadPool started %d of %d threads: %s", i, numThreads, error.what());
            break;
        }
    }
}

JobSystemThreadPool::~JobSystemThreadPool()
{
    {
        std::lock_guard<std::mutex> lock(m_Pool->mutex);
        m_Pool->stopping = true;
    }
    m_Pool->work.notify_all();
    for (std::thread& thread : m_Pool->threads)
        thread.join();
}

int JobSystemThreadPool::GetNumThreads() const
{
    return int(m_Pool->threads.size());
}

void JobSystemThreadPool::RunJobs(uint count, const JobFunction& job)
{
    Pool& pool = *m_Pool;
    for (uint first = 0; first < count;) {
        Batch batch;
        batch.job = &job;
        batch.first = first;
        batch.count = std::min(count - first, std::max(m_MaxJobs, 1u));
        first += batch.count;
        std::unique_lock<std::mutex> lock(pool.mutex);
        const bool shared = batch.count > 1 && !pool.threads.empty() && pool.batches.size() < m_MaxBarriers;
        if (shared) {
            pool.batches.push_back(&batch);
            // As many workers as there are jobs besides the caller's first: the others sleep on.
            for (size_t woken = 0; woken + 1 < batch.count && woken < pool.threads.size(); ++woken)
                pool.work.notify_one();
        }
        // The caller takes jobs too, so that a batch finishes however busy the workers are.
        while (batch.taken < batch.count)
            pool.RunOne(batch, lock);
        pool.finished.wait(lock, [&batch] { return batch.done == batch.count; });
        if (shared)
            pool.batches.erase(std::find(pool.batches.begin(), pool.batches.end(), &batch));
    }
}

} // namespace Support::Jolt
