// The handle map against std::unordered_map as the oracle: the same answers after every insert and removal, including
// the removals that move the entries after them back across the end of the table.
#include "Base/HandleMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using Map = QEN::HandleMap<uint64_t>;

// Every handle of the oracle is found with its value, and the map holds nothing else.
void ExpectSame(const Map& map, const std::unordered_map<uint32_t, uint64_t>& oracle, const char* what, int step)
{
    ASSERT_EQ(map.Size(), oracle.size()) << what << " step " << step;
    for (const auto& [handle, value] : oracle) {
        const uint64_t* found = map.Find(handle);
        ASSERT_NE(found, nullptr) << what << " step " << step << " handle " << handle;
        ASSERT_EQ(*found, value) << what << " step " << step << " handle " << handle;
    }
    size_t visited = 0;
    map.ForEach([&](uint32_t handle, uint64_t value) {
        ++visited;
        auto at = oracle.find(handle);
        ASSERT_NE(at, oracle.end()) << what << " step " << step << " extra handle " << handle;
        EXPECT_EQ(at->second, value);
    });
    EXPECT_EQ(visited, oracle.size()) << what << " step " << step;
}

TEST(HandleMap, AgreesWithAnOracleThroughInsertsAndRemovals)
{
    struct Case {
        const char* what;
        // Handles are drawn from 1 to this: a small range makes long runs of taken places and many removals of held
        // handles; a wide one mostly new handles.
        uint32_t range;
        int steps;
        // Out of 10: the share of steps that remove.
        int removals;
    };
    const Case cases[] = {
        { "dense, a third removed", 40, 4000, 3 },
        { "dense, half removed", 300, 20000, 5 },
        { "sequential handles as worlds claim them", 0, 20000, 4 },
        { "wide handles", 0xFFFFFFFFu, 20000, 2 },
    };
    for (const Case& c : cases) {
        std::mt19937 random(1234);
        Map map;
        std::unordered_map<uint32_t, uint64_t> oracle;
        std::vector<uint32_t> held;
        uint32_t next = 1;
        for (int step = 0; step < c.steps; ++step) {
            const bool remove = !held.empty() && int(random() % 10) < c.removals;
            if (remove) {
                const size_t pick = random() % held.size();
                const uint32_t handle = held[pick];
                held[pick] = held.back();
                held.pop_back();
                ASSERT_TRUE(map.Erase(handle)) << c.what << " step " << step;
                oracle.erase(handle);
                EXPECT_FALSE(map.Erase(handle)) << c.what << " step " << step;
            } else {
                const uint32_t handle = c.range == 0 ? next++ : 1 + uint32_t(random() % c.range);
                const uint64_t value = random();
                uint64_t* slot = map.FindOrAdd(handle);
                ASSERT_NE(slot, nullptr);
                if (oracle.count(handle) == 0) {
                    EXPECT_EQ(*slot, 0u) << c.what << ": a new entry starts value-initialised";
                    held.push_back(handle);
                }
                *slot = value;
                oracle[handle] = value;
            }
            if (step % 97 == 0 || step + 1 == c.steps)
                ExpectSame(map, oracle, c.what, step);
        }
        // Emptied one by one, then refilled: no place stays taken.
        for (uint32_t handle : held)
            ASSERT_TRUE(map.Erase(handle));
        EXPECT_TRUE(map.Empty());
        EXPECT_EQ(map.Find(held.empty() ? 1 : held[0]), nullptr);
        *map.FindOrAdd(7) = 70;
        EXPECT_EQ(*map.Find(7), 70u);
        EXPECT_EQ(map.Size(), 1u);
    }
}

TEST(HandleMap, HandleZeroIsNeverHeld)
{
    Map map;
    EXPECT_EQ(map.FindOrAdd(0), nullptr);
    EXPECT_FALSE(map.Contains(0));
    EXPECT_FALSE(map.Erase(0));
    *map.FindOrAdd(1) = 5;
    EXPECT_EQ(map.FindOrAdd(0), nullptr);
    EXPECT_EQ(map.Find(0), nullptr);
    EXPECT_EQ(map.Size(), 1u);
    map.Clear();
    EXPECT_EQ(map.Find(1), nullptr);
    EXPECT_TRUE(map.Empty());
}

} // namespace
