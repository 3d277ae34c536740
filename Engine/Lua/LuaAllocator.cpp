// The allocator of the scripter's Lua states: small blocks carved from slabs by size class, and the reserve that lets
// an allocation under an engine frame succeed when memory runs out.
#include "Engine/Lua/LuaBoundary.h"

#include "Engine/Lua/LuaInternal.h"
#include "Platform/SteadyClock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEN_POISON_KEPT_BLOCKS 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define QEN_POISON_KEPT_BLOCKS 1
#endif
#ifdef QEN_POISON_KEPT_BLOCKS
#include <sanitizer/asan_interface.h>
#define QEN_POISON(at, size) ASAN_POISON_MEMORY_REGION(at, size)
#define QEN_UNPOISON(at, size) ASAN_UNPOISON_MEMORY_REGION(at, size)
#else
#define QEN_POISON(at, size) static_cast<void>(0)
#define QEN_UNPOISON(at, size) static_cast<void>(0)
#endif

namespace QEN {

namespace {

// Held back from the heap so that an allocation Lua makes under an engine frame still succeeds when memory runs out;
// given up at the first shortage and taken again once a collection has made room.
constexpr size_t kReserveBytes = size_t(4) << 20;
void* g_reserve = nullptr;

// Lua's small blocks come from slabs: runs of kSlabBytes, aligned to that size, each holding blocks of one size class
// after a header. A block then has no header of its own, a value a script makes and drops (a Root.Time per wait)
// reuses a block of its class without a trip through malloc, and the blocks of a class that runs make one after
// another (their threads, call records, wait values) sit side by side on few pages: with thousands of runs waiting,
// a resume touches fewer pages. Whether a block is a slab's follows from the size Lua gives with it: every block Lua
// holds at a small size lives in a slab, larger ones (stacks among them) come from malloc, which shares their room
// with the engine's. The classes step by 8 bytes, the alignment a Lua block needs: the blocks Lua makes most (an
// upvalue's 32 bytes, the 80 of a userdata holding a value record or a handle) fill theirs, where steps of 16 left 8
// bytes of each unused.
constexpr size_t kSmallStep = 8;
constexpr size_t kSmallestBytes = 24;
constexpr size_t kClasses = 31;
constexpr size_t kMostSlabBytes = kSmallestBytes + kSmallStep * (kClasses - 1);
constexpr size_t kSlabBytes = size_t(16) << 10;
constexpr size_t kSlabHeaderBytes = 64;
// Slabs are cut from regions this large, aligned to their size.
constexpr size_t kRegionBytes = size_t(2) << 20;
// Empty slabs each heap keeps for any class; past them an emptied slab's pages go back to the system.
constexpr size_t kMostEmptySlabs = 128;
// Blocks given back wait in a list of their class in front of their slabs: a value a script makes and drops again and
// again takes blocks without its slab's bookkeeping. The collector gives a cycle's dead values back in one burst, over
// ten thousand with a thousand runs that each make a value a frame: a shorter list passes most of them to their
// slabs and takes them back from there. Past this many a block goes to its slab.
constexpr uint32_t kMostCached = 16384;

constexpr bool InSlab(size_t size)
{
    return size <= kMostSlabBytes;
}

// Classes 0 to 30 hold blocks of 24, 32, ... 264 bytes.
constexpr size_t ClassOf(size_t size)
{
    return size <= kSmallestBytes ? 0 : (size - kSmallestBytes + kSmallStep - 1) / kSmallStep;
}

constexpr size_t ClassBytes(size_t klass)
{
    return kSmallestBytes + klass * kSmallStep;
}

static_assert(ClassBytes(ClassOf(1)) == 24 && ClassBytes(ClassOf(24)) == 24 && ClassBytes(ClassOf(25)) == 32
    && ClassBytes(ClassOf(32)) == 32 && ClassBytes(ClassOf(80)) == 80 && ClassBytes(ClassOf(81)) == 88
    && ClassBytes(ClassOf(264)) == 264 && ClassOf(kMostSlabBytes) == kClasses - 1 && kMostSlabBytes == 264);

struct FreeBlock {
    FreeBlock* next;
};

struct Heap;

// At a slab's start. A slab with room is in its class's list; a full one in none; an empty one in its heap's pool.
struct Slab {
    Heap* heap;
    Slab* earlier;
    Slab* later;
    FreeBlock* free;
    // The first byte never handed out, from the slab's start.
    uint32_t carved;
    uint32_t live;
    uint32_t bytes;
    uint16_t klass;
    bool listed;
};
static_assert(sizeof(Slab) <= kSlabHeaderBytes);

// The slabs of one thread. Heaps live to the end of the process, as the blocks of a state that outlives its thread do;
// every heap is listed, so that its regions stay reachable, and the heap of a thread that ended serves the next thread
// that needs one. A block given back on another thread than its heap's waits in the heap's list of such blocks until
// its own thread takes its next slab.
struct Heap {
    FreeBlock* cached[kClasses] {};
    uint32_t cachedCount[kClasses] {};
    Slab* withRoom[kClasses] {};
    Slab* empty = nullptr;
    size_t emptyCount = 0;
    char* carve = nullptr;
    char* carveEnd = nullptr;
    Heap* nextHeap = nullptr;
    Heap* nextIdle = nullptr;
#ifdef QEN_POISON_KEPT_BLOCKS
    // The sanitizer's leak checker reads what the blocks point to in regions it finds from here.
    std::vector<void*> held;
#endif
    // Blocks given back on other threads.
    std::atomic<FreeBlock*> remote = nullptr;
};

std::mutex g_heapsMutex;
Heap* g_heaps = nullptr;
// The heaps of threads that have ended.
Heap* g_idleHeaps = nullptr;
thread_local constinit Heap* tHeap = nullptr;

// Gives the thread's heap up at its end: a block given back on the thread after that is another thread's.
struct HeapRelease {
    ~HeapRelease()
    {
        Heap* heap = std::exchange(tHeap, nullptr);
        if (!heap)
            return;
        const std::lock_guard<std::mutex> lock(g_heapsMutex);
        heap->nextIdle = g_idleHeaps;
        g_idleHeaps = heap;
    }
};
thread_local HeapRelease tHeapRelease;

Slab* SlabOf(void* block)
{
    return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kSlabBytes - 1));
}

// The heap a block's slab belongs to, as the first slab of its region names it: a region's first slab is made with
// the region and keeps its heap, and the few regions' first lines stay in the cache where the slabs' would not.
Heap* OwnerOf(void* block)
{
    return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kRegionBytes - 1))->heap;
}

void* NewRegion(Heap& heap)
{
    void* region = nullptr;
#ifdef QEN_POISON_KEPT_BLOCKS
    // The sanitizer's heap, whose leak checker reads what the blocks point to.
    region = std::aligned_alloc(kRegionBytes, kRegionBytes);
    if (!region)
        return nullptr;
    try {
        heap.held.push_back(region);
    } catch (...) {
        std::free(region);
        return nullptr;
    }
    QEN_POISON(region, kRegionBytes);
#else
    void* mapped = mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kRegionBytes - 1) & ~uintptr_t(kRegionBytes - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (aligned + kRegionBytes < start + 2 * kRegionBytes)
        munmap(reinterpret_cast<void*>(aligned + kRegionBytes), start + 2 * kRegionBytes - aligned - kRegionBytes);
    region = reinterpret_cast<void*>(aligned);
#endif
    return region;
}

void GiveBackToSlab(Heap& heap, void* block);

// A block of another thread's heap waits in that heap's list.
void GiveBackElsewhere(Slab& slab, void* block)
{
    auto* given = static_cast<FreeBlock*>(block);
    QEN_UNPOISON(given, sizeof(FreeBlock));
    // Unreadable past the link while it waits.
    QEN_POISON(given + 1, slab.bytes - sizeof(FreeBlock));
    std::atomic<FreeBlock*>& remote = slab.heap->remote;
    given->next = remote.load(std::memory_order_relaxed);
    while (!remote.compare_exchange_weak(given->next, given, std::memory_order_release, std::memory_order_relaxed)) { }
}

void TakeRemote(Heap& heap)
{
    FreeBlock* given = heap.remote.exchange(nullptr, std::memory_order_acquire);
    while (given) {
        QEN_UNPOISON(given, sizeof(FreeBlock));
        FreeBlock* next = given->next;
        GiveBackToSlab(heap, given);
        given = next;
    }
}

void List(Heap& heap, Slab& slab)
{
    Slab*& head = heap.withRoom[slab.klass];
    slab.earlier = nullptr;
    slab.later = head;
    if (head)
        head->earlier = &slab;
    head = &slab;
    slab.listed = true;
}

void Unlist(Heap& heap, Slab& slab)
{
    (slab.earlier ? slab.earlier->later : heap.withRoom[slab.klass]) = slab.later;
    if (slab.later)
        slab.later->earlier = slab.earlier;
    slab.earlier = nullptr;
    slab.later = nullptr;
    slab.listed = false;
}

// The room of a new slab: an empty one, else the next of the region, else a new region's first; null when the system
// maps no more.
char* SlabRoom(Heap& heap)
{
    if (Slab* empty = heap.empty) {
        heap.empty = empty->later;
        --heap.emptyCount;
        return reinterpret_cast<char*>(empty);
    }
    if (heap.carve == heap.carveEnd) {
        auto* region = static_cast<char*>(NewRegion(heap));
        if (!region)
            return nullptr;
        heap.carve = region;
        heap.carveEnd = region + kRegionBytes;
    }
    char* at = heap.carve;
    heap.carve += kSlabBytes;
    return at;
}

// Memory has run out: the blocks waiting in every class's list go back to their slabs, so that the slabs they emptied
// serve any class. False when none waited.
bool GiveBackCached(Heap& heap)
{
    bool any = false;
    for (size_t klass = 0; klass < kClasses; ++klass) {
        FreeBlock* given = std::exchange(heap.cached[klass], nullptr);
        heap.cachedCount[klass] = 0;
        while (given) {
            any = true;
            QEN_UNPOISON(given, sizeof(FreeBlock));
            FreeBlock* next = given->next;
            GiveBackToSlab(heap, given);
            given = next;
        }
    }
    return any;
}

Slab* NewSlab(Heap& heap, size_t klass)
{
    if (heap.remote.load(std::memory_order_relaxed)) {
        TakeRemote(heap);
        if (Slab* freed = heap.withRoom[klass])
            return freed;
    }
    char* at = SlabRoom(heap);
    if (!at && GiveBackCached(heap)) {
        if (Slab* freed = heap.withRoom[klass])
            return freed;
        at = SlabRoom(heap);
    }
    if (!at)
        return nullptr;
    // The header is never poisoned; the blocks are while no one holds them.
    auto* slab = reinterpret_cast<Slab*>(at);
    QEN_UNPOISON(at, kSlabHeaderBytes);
    *slab = Slab { &heap, nullptr, nullptr, nullptr, uint32_t(kSlabHeaderBytes), 0, uint32_t(ClassBytes(klass)),
        uint16_t(klass), false };
    QEN_POISON(at + kSlabHeaderBytes, kSlabBytes - kSlabHeaderBytes);
    List(heap, *slab);
    return slab;
}

[[gnu::noinline]] Heap& NewThreadHeap()
{
    // The release's first use on this thread registers its end.
    static_cast<void>(&tHeapRelease);
    const std::lock_guard<std::mutex> lock(g_heapsMutex);
    Heap* heap = g_idleHeaps;
    if (heap) {
        g_idleHeaps = heap->nextIdle;
    } else {
        heap = new Heap();
        heap->nextHeap = g_heaps;
        g_heaps = heap;
    }
    tHeap = heap;
    return *heap;
}

Heap& ThreadHeap()
{
    if (Heap* heap = tHeap) [[likely]]
        return *heap;
    return NewThreadHeap();
}

[[gnu::noinline]] void* TakeFromSlab(Heap& heap, size_t klass, size_t size)
{
    Slab* slab = heap.withRoom[klass];
    if (!slab) [[unlikely]] {
        slab = NewSlab(heap, klass);
        if (!slab)
            return nullptr;
    }
    char* block;
    if (FreeBlock* given = slab->free) {
        QEN_UNPOISON(given, sizeof(FreeBlock));
        slab->free = given->next;
        block = reinterpret_cast<char*>(given);
    } else {
        block = reinterpret_cast<char*>(slab) + slab->carved;
        slab->carved += slab->bytes;
    }
    ++slab->live;
    if (!slab->free && slab->carved + slab->bytes > kSlabBytes)
        Unlist(heap, *slab);
    QEN_UNPOISON(block, size);
    return block;
}

inline void* Take(size_t size)
{
    Heap& heap = ThreadHeap();
    const size_t klass = ClassOf(size);
    if (FreeBlock* given = heap.cached[klass]) [[likely]] {
        QEN_UNPOISON(given, sizeof(FreeBlock));
        heap.cached[klass] = given->next;
        --heap.cachedCount[klass];
        QEN_UNPOISON(given, size);
        return given;
    }
    return TakeFromSlab(heap, klass, size);
}

void GiveBackToSlab(Heap& heap, void* block)
{
    Slab& slab = *SlabOf(block);
    QEN_UNPOISON(block, sizeof(FreeBlock));
    auto* given = static_cast<FreeBlock*>(block);
    given->next = slab.free;
    slab.free = given;
    QEN_POISON(block, slab.bytes);
    --slab.live;
    if (!slab.listed) {
        List(heap, slab);
        return;
    }
    // An empty slab serves any class, unless it is its class's one slab with room.
    if (slab.live != 0 || (heap.withRoom[slab.klass] == &slab && !slab.later))
        return;
    Unlist(heap, slab);
    slab.later = heap.empty;
    heap.empty = &slab;
    ++heap.emptyCount;
#ifndef QEN_POISON_KEPT_BLOCKS
    // Whole pages only: the header's stays.
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    if (heap.emptyCount > kMostEmptySlabs && page < kSlabBytes)
        madvise(reinterpret_cast<char*>(&slab) + page, kSlabBytes - page, MADV_DONTNEED);
#endif
}

void GiveBack(void* block, size_t size)
{
    Heap* heap = tHeap;
    if (!heap || OwnerOf(block) != heap) [[unlikely]] {
        GiveBackElsewhere(*SlabOf(block), block);
        return;
    }
    const size_t klass = ClassOf(size);
    if (heap->cachedCount[klass] < kMostCached) [[likely]] {
        // A block of fewer bytes than the link has its last ones poisoned.
        QEN_UNPOISON(block, sizeof(FreeBlock));
        auto* given = static_cast<FreeBlock*>(block);
        given->next = heap->cached[klass];
        heap->cached[klass] = given;
        ++heap->cachedCount[klass];
        QEN_POISON(block, ClassBytes(klass));
        return;
    }
    GiveBackToSlab(*heap, block);
}

// A block of a slab resized: kept where it stays in its slab's class, else moved.
void* ResizeSlabBlock(void* block, size_t oldSize, size_t size)
{
    if (InSlab(size) && ClassOf(size) == ClassOf(oldSize)) {
        if (size < oldSize)
            QEN_POISON(static_cast<char*>(block) + size, ClassBytes(ClassOf(size)) - size);
        else
            QEN_UNPOISON(block, size);
        return block;
    }
    void* moved = InSlab(size) ? Take(size) : std::malloc(size);
    if (!moved) {
        if (size > oldSize)
            return nullptr;
        // Lua takes a shrink for granted: the block stays, as large as its old class or larger.
        QEN_POISON(static_cast<char*>(block) + size, ClassBytes(ClassOf(oldSize)) - size);
        return block;
    }
    std::memcpy(moved, block, std::min(oldSize, size));
    GiveBack(block, oldSize);
    return moved;
}

// A block of malloc's, resized; into a slab where the size is a slab's.
void* ResizeHeapBlock(void* block, size_t oldSize, size_t size)
{
    if (!InSlab(size))
        return std::realloc(block, size);
    void* moved = Take(size);
    // Lua takes a shrink for granted: a block of a larger class serves when none of this one can be had.
    for (size_t larger = ClassBytes(ClassOf(size)) + kSmallStep; !moved && InSlab(larger); larger += kSmallStep)
        moved = Take(larger);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, std::min(oldSize, size));
    std::free(block);
    return moved;
}

[[gnu::noinline]] void* Allocate(void* block, size_t oldSize, size_t size)
{
    if (!block)
        return InSlab(size) ? Take(size) : std::malloc(size);
    return InSlab(oldSize) ? ResizeSlabBlock(block, oldSize, size) : ResizeHeapBlock(block, oldSize, size);
}

} // namespace

void* LuaScripterAllocate(void*, void* block, size_t oldSize, size_t size)
{
    if (size == 0) {
        if (block) {
            if (InSlab(oldSize))
                GiveBack(block, oldSize);
            else
                std::free(block);
        }
        return nullptr;
    }
    LuaFrames& frames = tLuaFrames;
    if (frames.refuse > 0) [[unlikely]] {
        --frames.refuse;
        return nullptr;
    }
    // Without a block the old size is the kind of object made.
    if (!block)
        frames.allocated += size;
    else
        frames.allocated += size > oldSize ? size - oldSize : 0;
    // A new small block, the most frequent request, takes the short way.
    void* grown = !block && InSlab(size) ? Take(size) : Allocate(block, block ? oldSize : 0, size);
    if (grown || !frames.native) [[likely]]
        return grown;
    // An engine frame is innermost: the reserve makes room, and the entry raises the shortage on its way back.
    frames.shortage = true;
    std::free(std::exchange(g_reserve, nullptr));
    return Allocate(block, block ? oldSize : 0, size);
}

namespace {

// The spare-time step covers what scripts allocated and Lua's own steps cover it again, so that a cycle starts once the
// heap has grown by half of what it held: the values that died since the last cycle wait until then. The work of the
// cycles grows with the bytes scripts allocate a second, their dead values with the bytes the heap holds: where
// thousands of waiting runs hold megabytes and each makes a value now and then, the step covers a multiple of what was
// allocated, so that cycles come sooner and keep fewer dead values, while the collector works no more a second than
// Lua's own pace makes it work for scripts that allocate kPacedBytesASecond. Scripts that allocate more keep that pace.
constexpr double kPacedBytesASecond = double(size_t(8) << 20);
// The most a step covers, in what was allocated: a cycle then starts once the heap has grown by a ninth.
constexpr size_t kMostCovered = 8;
// The allocation rate is measured over this much time, from one step to the first a window later.
constexpr int64_t kPaceWindowNanoseconds = 500'000'000;

struct CollectorPace {
    int64_t windowStart = 0;
    size_t windowBytes = 0;
    // What a step covers, in what was allocated: Lua's own steps cover the bytes once more.
    size_t covered = 1;
};
thread_local constinit CollectorPace tPace;

} // namespace

size_t LuaTakeCollectorBytes()
{
    const size_t taken = std::exchange(tLuaFrames.allocated, 0);
    CollectorPace& pace = tPace;
    pace.windowBytes += taken;
    const int64_t now = Platform::SteadyNanoseconds();
    if (pace.windowStart == 0) {
        pace.windowStart = now;
    } else if (const int64_t elapsed = now - pace.windowStart; elapsed >= kPaceWindowNanoseconds) {
        const double rate = double(pace.windowBytes) * 1e9 / double(elapsed);
        // With Lua's own steps each byte is covered 1 + covered times: as often as kPacedBytesASecond's are twice.
        const double most = double(kMostCovered + 1);
        const double times = rate > 0 ? std::min(2 * kPacedBytesASecond / rate, most) : most;
        pace.covered = std::max<size_t>(size_t(times), 2) - 1;
        pace.windowStart = now;
        pace.windowBytes = 0;
    }
    return taken * pace.covered;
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
