// The last release of an object: its destruction, or a place in the thread's queue when destructors nest deep.
#include "Base/PtrBlock.h"

#include "Platform/System.h"

#include <algorithm>

namespace QEN {

namespace {

// The destructions running one inside the other on this thread, and the blocks waiting for the one at the
// deepest allowed level. Plain values, so that a release during the thread's own exit finds them usable.
struct ReleaseQueue {
    int32_t depth = 0;
    PtrBlock* first = nullptr;
    PtrBlock* last = nullptr;
};

thread_local ReleaseQueue t_queue;

// Blocks per slab: a slab of API nodes is about 100 KB, below the size the system allocator maps on its own.
constexpr size_t kSlabBlocks = 256;
constexpr size_t kMadeAhead = 65536;

// Slabs of blocks the plain allocation aligns well enough are made by it; the aligned one costs more per call.
void* NewSlab(size_t bytes, size_t alignment)
{
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        return ::operator new(bytes);
    return ::operator new(bytes, std::align_val_t(alignment));
}

void DeleteSlab(void* slab, size_t alignment)
{
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        ::operator delete(slab);
    else
        ::operator delete(slab, std::align_val_t(alignment));
}

} // namespace

// A freed block holds the link to the next free one.
BlockPool::BlockPool(size_t size, size_t alignment)
    : m_alignment(std::max(alignment, alignof(FreeBlock)))
{
    m_size = (std::max(size, sizeof(FreeBlock)) + m_alignment - 1) / m_alignment * m_alignment;
}

BlockPool::~BlockPool()
{
    for (void* slab : m_slabs)
        DeleteSlab(slab, m_alignment);
}

void* BlockPool::Take()
{
    while (m_busy.test_and_set(std::memory_order_acquire)) { }
    void* block = m_free;
    if (block) {
        m_free = m_free->next;
    } else {
        if (m_uncut == m_slabEnd) {
            try {
                AddSlab();
            } catch (...) {
                m_busy.clear(std::memory_order_release);
                throw;
            }
        }
        block = m_uncut;
        m_uncut += m_size;
        if (m_uncut > m_made) {
            unsigned char* const end = m_made + std::min<size_t>(kMadeAhead, size_t(m_slabEnd - m_made));
            Platform::PrefaultWritable(m_made, size_t(end - m_made));
            m_made = end;
        }
    }
    m_busy.clear(std::memory_order_release);
    return block;
}

void BlockPool::Give(void* block)
{
    while (m_busy.test_and_set(std::memory_order_acquire)) { }
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = m_free;
    m_free = freed;
    m_busy.clear(std::memory_order_release);
}

// Called with the pool held. Blocks are cut in address order, so that a run of nodes made one after the other lies
// on consecutive pages.
void BlockPool::AddSlab()
{
    // Listed before it is made, so that a failed allocation leaves nothing to free.
    m_slabs.push_back(nullptr);
    auto* slab = static_cast<unsigned char*>(NewSlab(m_size * kSlabBlocks, m_alignment));
    m_slabs.back() = slab;
    // A slab is cut from front to back within a short time (a tree's nodes at start-up): its pages are made a run at
    // a time rather than one fault each.
    m_uncut = slab;
    m_made = slab;
    m_slabEnd = slab + m_size * kSlabBlocks;
}

void PtrBlock::ReleaseLastUse(PtrBlock* block)
{
    ReleaseQueue& queue = t_queue;
    if (queue.depth >= kNestedDestructions) {
        block->m_nextQueued = nullptr;
        if (queue.last)
            queue.last->m_nextQueued = block;
        else
            queue.first = block;
        queue.last = block;
        return;
    }
    ++queue.depth;
    block->DestroyAndRelease();
    // Only the destruction at the deepest level queues: what its objects owned dies here, in the order they were
    // released, each queueing what it owned in turn, so the stack stays as deep as it is now.
    if (queue.depth == kNestedDestructions) {
        while (PtrBlock* waiting = queue.first) {
            queue.first = waiting->m_nextQueued;
            if (!queue.first)
                queue.last = nullptr;
            waiting->DestroyAndRelease();
        }
    }
    --queue.depth;
}

} // namespace QEN
