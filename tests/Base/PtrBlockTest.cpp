// The block pool: distinct aligned blocks, reuse of freed ones, many threads at once; pooled engine objects keep
// the lifetime rules of every other object.
#include "Base/PtrBlock.h"
#include "Base/Abstract.h"
#include "Platform/Sanitizers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using QEN::BlockPool;

TEST(BlockPool, HandsOutDistinctAlignedBlocksAcrossSlabs)
{
    struct Case {
        size_t size;
        size_t alignment;
    };
    // 600 is not a multiple of 64, nor 100 of 16: blocks laid exactly their size apart would leave
    // the second one misaligned, so the pool has to space them wider. Three bytes is less than a
    // pointer takes.
    for (const Case& c : { Case { 3, 1 }, Case { 24, 8 }, Case { 100, 16 }, Case { 600, 64 } }) {
        BlockPool pool(c.size, c.alignment);
        std::vector<unsigned char*> blocks;
        // More than a slab's worth, each block filled with its own number.
        for (int i = 0; i < 300; ++i) {
            auto* block = static_cast<unsigned char*>(pool.Take());
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % c.alignment, 0u) << c.size;
            std::memset(block, i & 0xFF, c.size);
            blocks.push_back(block);
        }
        // Reading back starts only when all the blocks are filled, so a later block that wrote
        // into an earlier one shows up.
        for (size_t i = 0; i < blocks.size(); ++i) {
            for (size_t at = 0; at < c.size; ++at)
                ASSERT_EQ(blocks[i][at], i & 0xFF) << "block " << i << " of size " << c.size << " overlaps another";
        }
        // The fill repeats after 256 blocks, so blocks 0 and 256 carry the same byte. Comparing
        // the addresses catches a block handed out twice that the bytes would miss.
        EXPECT_EQ(std::set<unsigned char*>(blocks.begin(), blocks.end()).size(), blocks.size());
        for (unsigned char* block : blocks)
            pool.Give(block);
    }
}

TEST(BlockPool, FreedBlocksAreTakenAgainBeforeNewOnes)
{
    BlockPool pool(48, 8);
    void* first = pool.Take();
    void* second = pool.Take();
    pool.Give(first);
    EXPECT_EQ(pool.Take(), first);
    pool.Give(second);
    pool.Give(first);
    // Both blocks were given back, so two takes must return exactly these two. A set compares them
    // without fixing the order.
    const std::set<void*> again { pool.Take(), pool.Take() };
    EXPECT_EQ(again, (std::set<void*> { first, second }));
}

TEST(BlockPool, ThreadsNeverShareABlock)
{
    BlockPool pool(sizeof(uint64_t) * 4, alignof(uint64_t));
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so no lock is needed, and the sums are read only
    // after the joins.
    std::vector<int> clashes(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool, &clashes, t] {
            std::vector<uint64_t*> held;
            for (int round = 0; round < 20000; ++round) {
                auto* block = static_cast<uint64_t*>(pool.Take());
                // The upper half of each word names the thread and the lower half the round, so a
                // write by another thread changes the half that is checked later.
                for (int i = 0; i < 4; ++i)
                    block[i] = uint64_t(t) << 32 | uint64_t(round);
                held.push_back(block);
                if (held.size() == 16 || round % 7 == 0) {
                    // Each block is checked before it is given back, because afterwards another
                    // thread may take it and write its own mark.
                    for (uint64_t* kept : held) {
                        for (int i = 0; i < 4; ++i)
                            clashes[t] += (kept[i] >> 32) != uint64_t(t);
                        pool.Give(kept);
                    }
                    held.clear();
                }
            }
            for (uint64_t* kept : held)
                pool.Give(kept);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(clashes, std::vector<int>(4, 0));
}

// An engine class that asks for pooled blocks.
class PooledProbe : public QEN::Abstract {
    QEN_OBJECT(PooledProbe)

public:
    static constexpr bool kPooledBlocks = true;
    static inline int s_alive = 0;

    ~PooledProbe() override { --s_alive; }

protected:
    explicit PooledProbe(int value, bool fail = false)
        : m_value(value)
    {
        // The throw comes before the count goes up. The destructor does not run for an object
        // whose constructor threw, so counting first would leave s_alive one too high.
        if (fail)
            throw std::runtime_error("refused");
        ++s_alive;
    }

public:
    int m_value;
};

// The pooling tests would pass on ordinary blocks too, so the build itself checks that the flag in
// the class is recognised.
static_assert(QEN::PooledBlocks<PooledProbe>);

TEST(PooledObjects, KeepTheLifetimeOfOtherObjects)
{
    // Declared outside the inner scope, the weak handle outlives the only owner and keeps watching
    // after the object has died.
    QEN::WeakPtr<PooledProbe> watcher;
    {
        QEN::StrongPtr<PooledProbe> object = QEN::NewPtr<PooledProbe>(7);
        watcher = object;
        EXPECT_EQ(PooledProbe::s_alive, 1);
        EXPECT_EQ(object->GetThis().lock(), object);
        EXPECT_EQ(watcher.lock()->m_value, 7);
    }
    EXPECT_EQ(PooledProbe::s_alive, 0);
    EXPECT_FALSE(watcher.lock());
    // Objects made while the watched block waits for its last weak handle never land in it.
    std::vector<QEN::StrongPtr<PooledProbe>> others;
    for (int i = 0; i < 200; ++i)
        others.push_back(QEN::NewPtr<PooledProbe>(i));
    // Each object still holds the number it was made with, which fails if two of them share room.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(others[i]->m_value, i);
    EXPECT_FALSE(watcher.lock());
    others.clear();
    EXPECT_EQ(PooledProbe::s_alive, 0);
}

// An engine class whose blocks start on a cache line.
class AlignedProbe : public QEN::Abstract {
    QEN_OBJECT(AlignedProbe)

public:
    static constexpr size_t kBlockAlignment = 64;
    int m_value = 0;

protected:
    AlignedProbe() = default;
};

#ifndef QEN_ADDRESS_SANITIZER
// (The sanitized build makes every block as an allocation of its own, on the checker's alignment.)
TEST(AlignedObjects, StartOnTheirLineAndLiveAsOthers)
{
    std::vector<QEN::StrongPtr<AlignedProbe>> objects;
    for (int i = 0; i < 50; ++i) {
        objects.push_back(QEN::NewPtr<AlignedProbe>());
        objects.back()->m_value = i;
        // The alignment is promised for the block, so its address is tested and not that of the
        // object in it.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(objects.back().Block()) % 64, 0u) << i;
    }
    QEN::WeakPtr<AlignedProbe> watcher = objects[7];
    objects.erase(objects.begin() + 7);
    EXPECT_FALSE(watcher.lock());
    // Erasing object 7 moved the later ones down by one, so index 7 now holds the object made with
    // 8.
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(objects[i]->m_value, int(i < 7 ? i : i + 1));
}
#endif

TEST(PooledObjects, AConstructorThatThrowsGivesItsBlockBack)
{
    EXPECT_THROW(QEN::NewPtr<PooledProbe>(1, true), std::runtime_error);
    // Zero shows that the refused object was never counted; the next object must then be made as
    // usual.
    EXPECT_EQ(PooledProbe::s_alive, 0);
    QEN::StrongPtr<PooledProbe> after = QEN::NewPtr<PooledProbe>(2);
    EXPECT_EQ(after->m_value, 2);
}

} // namespace
