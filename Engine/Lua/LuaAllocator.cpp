// The allocator of the scripter's Lua states: small blocks kept for reuse, and the reserve that lets an allocation
// under an engine frame succeed when memory runs out.
#include "Engine/Lua/LuaBoundary.h"

#include "Engine/Lua/LuaInternal.h"

#include <cstdlib>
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

} // namespace QEN
