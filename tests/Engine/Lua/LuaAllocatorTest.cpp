// The Lua states' allocator: what becomes of the memory of blocks given back, on the thread that took them and on
// others.
#include "Engine/Lua/LuaInternal.h"

#include <gtest/gtest.h>

#include <lua.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEN_TEST_ASAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define QEN_TEST_ASAN 1
#endif
#ifdef QEN_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Lua's allocator as Lua calls it, for blocks of Lua's own.
void* Resize(void* block, size_t oldSize, size_t size)
{
    return QEN::LuaScripterAllocate(nullptr, block, block ? oldSize : LUA_TUSERDATA, size);
}

} // namespace

// Every block, of any size and taken again after others of its class went back, is aligned for the widest value Lua
// keeps in one (a number, an integer, a pointer), as a userdata's bytes are for what the engine stores there.
TEST(LuaAllocator, EveryBlockIsAlignedForLuasValues)
{
    constexpr size_t kAlignment
        = std::max({ alignof(lua_Number), alignof(lua_Integer), alignof(void*), alignof(long) });
    std::vector<std::pair<void*, size_t>> blocks;
    for (int round = 0; round < 2; ++round) {
        for (size_t size = 1; size <= 1100; ++size) {
            void* block = Resize(nullptr, 0, size);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kAlignment, 0u) << size;
            blocks.emplace_back(block, size);
        }
        for (size_t i = 0; i < blocks.size(); i += 2)
            Resize(blocks[i].first, blocks[i].second, 0);
        for (size_t i = 1; i < blocks.size(); i += 2)
            Resize(blocks[i].first, blocks[i].second, 0);
        blocks.clear();
    }
    lua_State* state = lua_newstate(QEN::LuaScripterAllocate, nullptr);
    ASSERT_NE(state, nullptr);
    for (size_t size = 1; size <= 300; ++size) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(lua_newuserdata(state, size)) % kAlignment, 0u) << size;
        lua_pop(state, 1);
    }
    lua_close(state);
}

// Threads that come and go, each making and dropping many blocks: the blocks a thread takes lie where the threads
// that ended before it had theirs, so that the memory held stays that of one thread however many have run.
TEST(LuaAllocator, ThreadsThatComeAndGoReuseOneAnothersMemory)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    constexpr size_t kThreads = 8;
    constexpr size_t kBlocks = 50000;
    std::set<uintptr_t> first;
    std::set<uintptr_t> all;
    for (size_t thread = 0; thread < kThreads; ++thread) {
        std::thread([&] {
            std::vector<void*> blocks;
            for (size_t i = 0; i < kBlocks; ++i) {
                const size_t size = 24 + 16 * (i % 3);
                void* block = Resize(nullptr, 0, size);
                ASSERT_NE(block, nullptr);
                blocks.push_back(block);
                const uintptr_t at = reinterpret_cast<uintptr_t>(block) & ~(page - 1);
                all.insert(at);
                if (thread == 0)
                    first.insert(at);
            }
            for (size_t i = 0; i < blocks.size(); ++i)
                Resize(blocks[i], 24 + 16 * (i % 3), 0);
        }).join();
    }
    EXPECT_LT(all.size(), first.size() * 3 / 2) << all.size() << " pages, " << first.size() << " for one thread";
}

#ifndef QEN_TEST_ASAN
// Many small blocks, all given back (a level's objects dropped, a state closed): the pages they covered go back to
// the system, past the few a thread keeps for its next blocks.
TEST(LuaAllocator, PagesOfBlocksGivenBackGoBackToTheSystem)
{
    const size_t sizes[] = { 24, 136, 264 };
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        size_t pages = 0;
        size_t resident = 0;
        std::thread([&] {
            const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
            constexpr size_t kBytes = size_t(24) << 20;
            std::vector<unsigned char*> blocks;
            std::set<uintptr_t> covered;
            for (size_t taken = 0; taken < kBytes; taken += size) {
                auto* block = static_cast<unsigned char*>(Resize(nullptr, 0, size));
                ASSERT_NE(block, nullptr);
                std::fill(block, block + size, 0x5a);
                blocks.push_back(block);
                covered.insert(reinterpret_cast<uintptr_t>(block) & ~(page - 1));
            }
            for (unsigned char* block : blocks)
                Resize(block, size, 0);
            pages = covered.size();
            for (uintptr_t at : covered) {
                unsigned char in = 0;
                ASSERT_EQ(mincore(reinterpret_cast<void*>(at), page, &in), 0);
                resident += in & 1;
            }
        }).join();
        EXPECT_LT(resident, pages / 2) << resident << " of " << pages << " pages";
    }
}
#endif

#ifdef QEN_TEST_ASAN
// A block given back is unreadable until it is taken again, whichever thread gives it back (a use after the free is
// caught), while its own thread runs and after it has ended.
TEST(LuaAllocator, BlocksGivenBackOnAnyThreadAreUnreadable)
{
    const size_t sizes[] = { 24, 72, 264 };
    struct Case {
        const char* name;
        bool takenElsewhere;
        bool givenBackElsewhere;
    };
    const Case cases[] = {
        { "taken and given back here", false, false },
        { "given back on another thread", false, true },
        { "taken on a thread that has ended", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t size : sizes) {
            SCOPED_TRACE(size);
            // Held, so that no block given back is taken again before it is checked.
            std::vector<void*> blocks;
            auto take = [&] {
                for (int i = 0; i < 8; ++i)
                    blocks.push_back(Resize(nullptr, 0, size));
            };
            auto giveBack = [&] {
                for (void* block : blocks)
                    Resize(block, size, 0);
            };
            if (c.takenElsewhere)
                std::thread(take).join();
            else
                take();
            if (c.givenBackElsewhere)
                std::thread(giveBack).join();
            else
                giveBack();
            // The word past the one that links a block given back to the next.
            for (void* block : blocks)
                EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(block) + sizeof(void*))) << block;
        }
    }
}
#endif

#ifndef QEN_TEST_ASAN
#include <sys/resource.h>

namespace {

// The address space the process maps now, in bytes.
rlim_t MappedBytes()
{
    size_t pages = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm || fscanf(statm, "%zu", &pages) != 1)
        std::_Exit(3);
    fclose(statm);
    return rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
}

// Lets the process map 256 KB more, then takes 24-byte blocks into held until none is had. Exits 3 when the bound
// cannot be set, 4 when held would have to grow (its own memory would then come from the bound).
void RunOutOfMemoryWithSmallBlocks(std::vector<void*>& held)
{
    const rlimit bound { MappedBytes() + (rlim_t(256) << 10), RLIM_INFINITY };
    if (setrlimit(RLIMIT_AS, &bound) != 0)
        std::_Exit(3);
    while (void* block = Resize(nullptr, 0, 24)) {
        if (held.size() == held.capacity())
            std::_Exit(4);
        held.push_back(block);
    }
}

// Memory runs out: no block of 24 bytes is left, and the system maps no more. Then each shrink in turn.
[[noreturn]] void ShrinkWhenMemoryHasRunOut()
{
    struct Shrink {
        size_t from;
        size_t to;
    };
    const Shrink shrinks[] = { { 264, 24 }, { 40, 24 }, { 264, 200 }, { 1024, 24 }, { 100000, 24 }, { 1024, 512 } };
    std::vector<void*> held;
    held.reserve(1 << 20);
    std::vector<void*> blocks;
    for (const Shrink& shrink : shrinks)
        blocks.push_back(Resize(nullptr, 0, shrink.from));
    RunOutOfMemoryWithSmallBlocks(held);
    int failed = 0;
    for (size_t i = 0; i < std::size(shrinks); ++i) {
        if (!Resize(blocks[i], shrinks[i].from, shrinks[i].to))
            failed |= 1 << i;
    }
    std::_Exit(failed == 0 ? 0 : 10 + failed);
}

// Memory runs out with blocks of 24 bytes, which are then all given back: the room they took serves blocks of 264
// until memory runs out again, but for a few slabs' worth. Exits 0 when it does, else with 20 + the kilobytes lost.
[[noreturn]] void RoomOfOneClassServesAnotherWhenMemoryHasRunOut()
{
    std::vector<void*> held;
    held.reserve(1 << 20);
    // The thread's slabs have a region to come from before the system maps no more.
    if (!Resize(nullptr, 0, 24) || !Resize(nullptr, 0, 264))
        std::_Exit(3);
    RunOutOfMemoryWithSmallBlocks(held);
    const size_t small = held.size() * 24;
    for (void* block : held)
        Resize(block, 24, 0);
    held.clear();
    while (void* block = Resize(nullptr, 0, 264)) {
        if (held.size() == held.capacity())
            std::_Exit(4);
        held.push_back(block);
    }
    const size_t large = held.size() * 264;
    // A slab of each class keeps its room for its class, and a slab of 264-byte blocks leaves 216 of its bytes.
    const size_t lost = small > large ? small - large : 0;
    if (lost > (size_t(64) << 10) + small / 50)
        std::_Exit(int(std::min<size_t>(20 + (lost >> 10), 255)));
    std::_Exit(small == 0 ? 5 : 0);
}

} // namespace

TEST(LuaAllocator, TheRoomOfBlocksGivenBackServesAnyClassWhenMemoryHasRunOut)
{
    EXPECT_EXIT(RoomOfOneClassServesAnotherWhenMemoryHasRunOut(), ::testing::ExitedWithCode(0), "");
}

// Lua takes a shrink for granted: a block made smaller is never refused, even when memory has run out (a table whose
// array part shrinks at a rehash has its new size noted before the block is resized).
TEST(LuaAllocator, AShrinkSucceedsWhenMemoryHasRunOut)
{
    EXPECT_EXIT(ShrinkWhenMemoryHasRunOut(), ::testing::ExitedWithCode(0), "");
}
#endif

// The spare-time collection's step covers what scripts allocated. Where they allocate little a second (thousands of
// waiting runs each making a value now and then) it covers up to eight times as much, so that the collector's cycles
// keep fewer dead values; where they allocate much (every run making a value every frame) it covers what they
// allocated, as Lua's own pace does, and the collector works no more than it did.
TEST(LuaAllocator, TheCollectorsStepCoversMoreWhereScriptsAllocateLittle)
{
    std::thread([] {
        using namespace std::chrono_literals;
        // The rate is measured over half a second from the first step.
        QEN::LuaTakeCollectorBytes();
        QEN::LuaNoteEngineBytes(size_t(1) << 20);
        EXPECT_EQ(QEN::LuaTakeCollectorBytes(), size_t(1) << 20);
        std::this_thread::sleep_for(600ms);
        // A megabyte in over half a second.
        QEN::LuaNoteEngineBytes(1000);
        EXPECT_EQ(QEN::LuaTakeCollectorBytes(), 8u * 1000);
        QEN::LuaNoteEngineBytes(1000);
        EXPECT_EQ(QEN::LuaTakeCollectorBytes(), 8u * 1000);
        // Half a gigabyte in the next window: Lua's own pace again.
        QEN::LuaNoteEngineBytes(size_t(512) << 20);
        std::this_thread::sleep_for(600ms);
        QEN::LuaNoteEngineBytes(1000);
        EXPECT_EQ(QEN::LuaTakeCollectorBytes(), (size_t(512) << 20) + 1000);
        QEN::LuaNoteEngineBytes(1000);
        EXPECT_EQ(QEN::LuaTakeCollectorBytes(), 1000u);
    }).join();
}
