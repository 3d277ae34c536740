// The object pool: objects made value-initialised, each ended on its free, and no two sharing room while both live.
#include "Base/ObjectPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace {

// A value an object pool makes: counts the live ones, and holds a member that owns memory of its own.
struct PoolProbe {
    static inline int s_alive = 0;
    PoolProbe() { ++s_alive; }
    PoolProbe(const PoolProbe&) = delete;
    ~PoolProbe() { --s_alive; }
    int number = 0;
    std::vector<int> list;
};

TEST(ObjectPool, MakesValueInitialisedObjectsAndEndsEachOnItsFree)
{
    QEN::ObjectPool<PoolProbe> pool;
    std::vector<PoolProbe*> made;
    // More than a slab's worth, each written through, half of them freed and made again.
    for (int i = 0; i < 600; ++i) {
        PoolProbe* probe = pool.Make();
        ASSERT_EQ(probe->number, 0);
        ASSERT_TRUE(probe->list.empty());
        ASSERT_EQ(reinterpret_cast<uintptr_t>(probe) % alignof(PoolProbe), 0u);
        probe->number = i;
        probe->list.assign(size_t(i % 5), i);
        made.push_back(probe);
    }
    EXPECT_EQ(PoolProbe::s_alive, 600);
    EXPECT_EQ(std::set<PoolProbe*>(made.begin(), made.end()).size(), made.size());
    for (size_t i = 0; i < made.size(); i += 2)
        pool.Free(std::exchange(made[i], nullptr));
    EXPECT_EQ(PoolProbe::s_alive, 300);
    for (size_t i = 0; i < made.size(); i += 2) {
        made[i] = pool.Make();
        EXPECT_EQ(made[i]->number, 0) << "a block taken again starts as a new object";
        EXPECT_TRUE(made[i]->list.empty());
        made[i]->number = int(i);
    }
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i]->number, int(i)) << "object " << i << " shares its room with another";
    pool.Free(nullptr);
    for (PoolProbe* probe : made)
        pool.Free(probe);
    EXPECT_EQ(PoolProbe::s_alive, 0);
}

} // namespace
