// The worker pool: the threads it starts, counted in the process's own thread list, and how it hands out jobs.
#include "JoltTestWorld.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace JoltTest;

// The threads of this process, as the kernel lists them.
size_t ProcessThreads()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

TEST(JobSystem, StartsTheWorkersItIsAskedFor)
{
    const int processors = int(std::thread::hardware_concurrency());
    const struct {
        int asked;
        int started;
    } cases[] = { { 7, 7 }, { 0, 0 }, { -1, std::max(0, processors - 1) } };
    // The pools are kept to the end: a thread that has just been joined may still be listed for a moment.
    std::vector<std::unique_ptr<JobSystemThreadPool>> pools;
    size_t expected = ProcessThreads();
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.asked);
        pools.push_back(std::make_unique<JobSystemThreadPool>(2048, 8, entry.asked));
        const JobSystemThreadPool& pool = *pools.back();
        expected += size_t(entry.started);
        EXPECT_EQ(pool.GetMaxJobs(), 2048u);
        EXPECT_EQ(pool.GetMaxBarriers(), 8u);
        EXPECT_EQ(pool.GetNumThreads(), entry.started);
        EXPECT_EQ(pool.GetMaxConcurrency(), entry.started + 1);
        EXPECT_EQ(ProcessThreads(), expected);
    }
}

TEST(JobSystem, EveryWorkerAndTheCallerRunJobsAtOnce)
{
    JobSystemThreadPool pool(2048, 8, 3);
    const uint count = uint(pool.GetMaxConcurrency());
    std::mutex mutex;
    std::condition_variable arrivedAll;
    uint arrived = 0;
    bool together = true;
    std::set<std::thread::id> threads;
    // Each job waits for all the others to have begun, which only threads running side by side can do.
    pool.RunJobs(count, [&](uint) {
        std::unique_lock<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
        if (++arrived == count)
            arrivedAll.notify_all();
        // A safety net against a pool that runs its jobs one after another, not a measure of speed.
        if (!arrivedAll.wait_for(lock, std::chrono::minutes(1), [&] { return arrived == count; }))
            together = false;
    });
    EXPECT_TRUE(together);
    EXPECT_EQ(threads.size(), size_t(count));
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u);
}

// Each job runs once; a batch holds at most maxJobs of them; without workers, or beyond maxBarriers callers, the
// caller runs them all itself.
TEST(JobSystem, RunsEachJobOnceWithinItsLimits)
{
    const struct {
        uint maxJobs, maxBarriers;
        int threads;
        uint count;
        bool callerOnly;
    } cases[] = {
        { 2048, 8, 3, 1000, false },
        { 3, 8, 3, 50, false },
        { 1, 8, 3, 20, false },
        { 2048, 0, 3, 50, true },
        { 2048, 8, 0, 50, true },
        { 2048, 8, 3, 0, true },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.maxJobs << " jobs, " << entry.maxBarriers << " barriers, "
                                        << entry.threads << " threads, " << entry.count << " run");
        JobSystemThreadPool pool(entry.maxJobs, entry.maxBarriers, entry.threads);
        std::vector<std::atomic<int>> runs(entry.count);
        std::atomic<int> running = 0, mostAtOnce = 0;
        std::mutex mutex;
        std::set<std::thread::id> threads;
        pool.RunJobs(entry.count, [&](uint index) {
            const int now = ++running;
            int most = mostAtOnce.load();
            while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) { }
            ++runs[index];
            {
                std::lock_guard<std::mutex> lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            --running;
        });
        for (uint i = 0; i < entry.count; ++i)
            ASSERT_EQ(runs[i].load(), 1) << i;
        EXPECT_LE(mostAtOnce.load(), int(entry.maxJobs));
        if (entry.callerOnly) {
            EXPECT_LE(threads.size(), 1u);
            EXPECT_EQ(threads.count(std::this_thread::get_id()), entry.count > 0 ? 1u : 0u);
        }
    }
}

TEST(JobSystem, CallersOnSeveralThreadsShareOnePool)
{
    JobSystemThreadPool pool(16, 2, 3);
    constexpr uint kJobs = 300;
    std::vector<std::vector<std::atomic<int>>> runs(4);
    for (auto& counts : runs)
        counts = std::vector<std::atomic<int>>(kJobs);
    std::vector<std::thread> callers;
    for (auto& counts : runs)
        callers.emplace_back([&pool, &counts] { pool.RunJobs(kJobs, [&counts](uint index) { ++counts[index]; }); });
    for (std::thread& caller : callers)
        caller.join();
    for (const auto& counts : runs)
        for (uint i = 0; i < kJobs; ++i)
            ASSERT_EQ(counts[i].load(), 1) << i;
}

} // namespace
