#include "Engine/Lua/LuaBoundary.h"

#include "Engine/Lua/LuaInternal.h"
#include "Engine/StopRequest.h"

#include <cstdlib>
#include <exception>
#include <new>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEN_POISON_KEPT_BLOCKS 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define QEN_POISON_KEPT_BLOCKS 1
#endif
#ifdef QEN_POISON_KEPT_BLOCKS
#include <sanitizer/asan_interface.h>
#endif

namespace QEN {

namespace {

enum ExitKind { kRaise, kYield, kMemory };

// The text of a native failure as Lua's own errors read, the script's position first.
void PushFailure(lua_State* state, const char* what)
{
    luaL_where(state, 1);
    lua_pushstring(state, what);
    lua_concat(state, 2);
}

// Held back from the heap so that an allocation Lua makes under an engine frame still succeeds when memory runs out;
// given up at the first shortage and taken again once a collection has made room.
constexpr size_t kReserveBytes = size_t(4) << 20;
void* g_reserve = nullptr;

// Small blocks Lua gives back wait in a list of their size class for the next block of that class: a value a script
// makes and drops (a Root.Time per wait) then costs no trip through malloc and free. Every block Lua holds at a small
// size was taken at its class's size, so any one given back fits every request of its class. What the lists hold is
// bounded; beyond it blocks go back to the heap. The classes' sizes are the heap's own steps (16 bytes apart, 8 past a
// multiple of 16), so a block taken at its class's size weighs what one taken at its own would.
constexpr size_t kSmallBlockStep = 16;
constexpr size_t kSmallBlockClasses = 16;
constexpr size_t kMostKeptBlockBytes = size_t(2) << 20;

struct KeptBlock {
    KeptBlock* next;
};

// Trivially destructible, so that a state closed late in the thread's end still finds it (closed then).
struct KeptBlocks {
    KeptBlock* heads[kSmallBlockClasses];
    size_t bytes;
    bool drainSet;
    bool closed;
};
thread_local constinit KeptBlocks tKeptBlocks {};

// Gives the kept blocks back to the heap at the thread's end; later blocks go straight there.
struct KeptBlocksDrain {
    ~KeptBlocksDrain()
    {
        KeptBlocks& kept = tKeptBlocks;
        kept.closed = true;
        for (KeptBlock*& head : kept.heads) {
            while (KeptBlock* block = head) {
#ifdef QEN_POISON_KEPT_BLOCKS
                ASAN_UNPOISON_MEMORY_REGION(block, sizeof(KeptBlock));
#endif
                head = block->next;
                std::free(block);
            }
        }
        kept.bytes = 0;
    }
};
thread_local KeptBlocksDrain tKeptBlocksDrain;

// Classes 0 to 15 hold blocks of 24, 40, ... 264 bytes.
constexpr size_t SmallClass(size_t size)
{
    return size <= 24 ? 0 : (size - 9) / kSmallBlockStep;
}

constexpr size_t ClassBytes(size_t size)
{
    return (SmallClass(size) + 1) * kSmallBlockStep + 8;
}

constexpr bool IsSmall(size_t size)
{
    return size <= kSmallBlockStep * kSmallBlockClasses + 8;
}

static_assert(ClassBytes(1) == 24 && ClassBytes(24) == 24 && ClassBytes(25) == 40 && ClassBytes(88) == 88
    && ClassBytes(89) == 104 && ClassBytes(264) == 264 && SmallClass(264) == kSmallBlockClasses - 1);

void* TakeKeptBlock(size_t size)
{
    KeptBlocks& kept = tKeptBlocks;
    KeptBlock*& head = kept.heads[SmallClass(size)];
    KeptBlock* block = head;
    if (!block)
        return std::malloc(ClassBytes(size));
#ifdef QEN_POISON_KEPT_BLOCKS
    ASAN_UNPOISON_MEMORY_REGION(block, ClassBytes(size));
#endif
    head = block->next;
    kept.bytes -= ClassBytes(size);
    return block;
}

void GiveBackBlock(void* block, size_t size)
{
    KeptBlocks& kept = tKeptBlocks;
    if (!IsSmall(size) || kept.closed || kept.bytes + ClassBytes(size) > kMostKeptBlockBytes) {
        std::free(block);
        return;
    }
    if (!kept.drainSet) [[unlikely]] {
        // The drain's first use on this thread registers its end.
        kept.drainSet = true;
        static_cast<void>(&tKeptBlocksDrain);
    }
    auto* given = static_cast<KeptBlock*>(block);
    KeptBlock*& head = kept.heads[SmallClass(size)];
    given->next = head;
    head = given;
    kept.bytes += ClassBytes(size);
#ifdef QEN_POISON_KEPT_BLOCKS
    ASAN_POISON_MEMORY_REGION(block, ClassBytes(size));
#endif
}

} // namespace

int LuaTakeThrown(lua_State* state, LuaEntryExit& exit) noexcept
{
    exit = { kRaise, 0, 0, nullptr };
    try {
        throw;
    } catch (const LuaRaised&) {
    } catch (const LuaYieldRequest& request) {
        exit = { kYield, request.results, request.context, request.again };
    } catch (const std::bad_alloc&) {
        exit.kind = kMemory;
    } catch (const std::exception& error) {
        PushFailure(state, error.what());
    } catch (...) {
        PushFailure(state, "Unknown native failure.");
    }
    return -1;
}

int LuaLeaveEntry(lua_State* state, const LuaEntryExit& exit, int results)
{
    LuaFrames& asked = tLuaFrames;
    // A yield asked for goes with a failure or a shortage that came after it; else the entry makes it.
    if (asked.yieldAsked) {
        asked.yieldAsked = false;
        if (results >= 0 && !asked.shortage) {
            lua_pushlightuserdata(state, const_cast<void*>(asked.yieldMarker));
            if (asked.yieldAgain)
                return lua_yieldk(state, 1, asked.yieldContext, asked.yieldAgain);
            return lua_yield(state, 1);
        }
    }
    if (results < 0 && exit.kind == kYield) {
        if (exit.again)
            return lua_yieldk(state, exit.results, exit.context, exit.again);
        return lua_yield(state, exit.results);
    }
    if (results < 0 && exit.kind == kRaise)
        return lua_error(state);
    // A shortage: Lua's own memory error, made by refusing the allocations of one more table (Lua collects once and
    // asks again before it raises). The text of another allocator's state may run short itself, as Lua's.
    LuaFrames& frames = tLuaFrames;
    const bool outer = frames.native;
    frames.native = false;
    if (lua_getallocf(state, nullptr) == LuaScripterAllocate) {
        frames.shortage = false;
        frames.refuse = 2;
        lua_createtable(state, 0, 0);
        frames.refuse = 0;
    }
    lua_pushliteral(state, "not enough memory");
    frames.shortage = false;
    frames.native = outer;
    return lua_error(state);
}

void* LuaScripterAllocate(void*, void* block, size_t oldSize, size_t size)
{
    if (size == 0) {
        if (block)
            GiveBackBlock(block, oldSize);
        return nullptr;
    }
    LuaFrames& frames = tLuaFrames;
    if (frames.refuse > 0) [[unlikely]] {
        --frames.refuse;
        return nullptr;
    }
    // Without a block the old size is the kind of object made. A block of a small size is taken at its class's size,
    // kept or new, and stays where a resize keeps it in its class.
    void* grown;
    const size_t taken = IsSmall(size) ? ClassBytes(size) : size;
    if (!block) {
        frames.allocated += size;
        grown = IsSmall(size) ? TakeKeptBlock(size) : std::malloc(size);
    } else {
        frames.allocated += size > oldSize ? size - oldSize : 0;
        if (IsSmall(oldSize) && IsSmall(size) && SmallClass(oldSize) == SmallClass(size))
            return block;
        grown = std::realloc(block, taken);
    }
    if (grown || !frames.native) [[likely]]
        return grown;
    // An engine frame is innermost: the reserve makes room, and the entry raises the shortage on its way back.
    frames.shortage = true;
    std::free(std::exchange(g_reserve, nullptr));
    return block ? std::realloc(block, taken) : std::malloc(taken);
}

size_t LuaTakeAllocatedBytes()
{
    return std::exchange(tLuaFrames.allocated, 0);
}

void LuaNoteEngineBytes(size_t bytes)
{
    tLuaFrames.allocated += bytes;
}

void LuaKeepReserve()
{
    if (!g_reserve)
        g_reserve = std::malloc(kReserveBytes);
}

int LuaProtectedCall(lua_State* state, int arguments, int results, int handler)
{
    const bool outer = LuaEnterLua();
    const int status = lua_pcall(state, arguments, results, handler);
    LuaLeaveLua(outer);
    return status;
}

int LuaResumeThread(lua_State* thread, lua_State* from, int arguments)
{
    const LuaThreadRun running(thread);
    const bool outer = LuaEnterLua();
    const int status = lua_resume(thread, from, arguments);
    LuaLeaveLua(outer);
    return status;
}

int LuaResumeCoroutine(lua_State* state, lua_State* coroutine, int count)
{
    if (!lua_checkstack(coroutine, count)) {
        lua_pushliteral(state, "too many arguments to resume");
        return -1;
    }
    if (lua_status(coroutine) == LUA_OK && lua_gettop(coroutine) == 0) {
        lua_pushliteral(state, "cannot resume dead coroutine");
        return -1;
    }
    lua_xmove(state, coroutine, count);
    int status;
    {
        const LuaThreadRun running(coroutine);
        const bool outer = LuaEnterLua();
        status = lua_resume(coroutine, state, count);
        LuaLeaveLua(outer);
    }
    if (status != LUA_OK && status != LUA_YIELD) {
        lua_xmove(coroutine, state, 1);
        return -1;
    }
    const int results = lua_gettop(coroutine);
    if (!lua_checkstack(state, results + 1)) {
        lua_pop(coroutine, results);
        lua_pushliteral(state, "too many results to resume");
        return -1;
    }
    lua_xmove(coroutine, state, results);
    return results;
}

void LuaCallRaising(lua_State* state, int arguments, int results)
{
    if (LuaProtectedCall(state, arguments, results, 0) != LUA_OK)
        LuaThrowTop();
}

namespace {

int Length(lua_State* state)
{
    lua_len(state, 1);
    return 1;
}

int Text(lua_State* state)
{
    luaL_tolstring(state, 1, nullptr);
    return 1;
}

int Collect(lua_State* state)
{
    lua_gc(state, LUA_GCCOLLECT, 0);
    return 0;
}

} // namespace

void LuaCollectGarbage(lua_State* state)
{
    // Lua raises a collection's errors (memory running out in a finalizer) from its finalizer step: engine code asks
    // for one under a protected call, and what it raises is dropped.
    lua_pushcfunction(state, LuaEntry<Collect>);
    if (LuaProtectedCall(state, 0, 0, 0) != LUA_OK)
        lua_pop(state, 1);
}

void LuaLengthRaising(lua_State* state, int index)
{
    index = lua_absindex(state, index);
    lua_pushcfunction(state, LuaEntry<Length>);
    lua_pushvalue(state, index);
    LuaCallRaising(state, 1, 1);
}

void LuaToTextRaising(lua_State* state, int index)
{
    index = lua_absindex(state, index);
    lua_pushcfunction(state, LuaEntry<Text>);
    lua_pushvalue(state, index);
    LuaCallRaising(state, 1, 1);
}

} // namespace QEN
