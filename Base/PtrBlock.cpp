// The last release of an object: its destruction, or a place in the thread's queue when destructors nest deep.
#include "Base/PtrBlock.h"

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

// Blocks per slab: a slab of API nodes is a few pages.
constexpr size_t kSlabBlocks = 64;

size_t SlabAlignment(size_t blockAlignment)
{
    return std::max(blockAlignment, alignof(void*));
}

} // namespace

BlockPool::BlockPool(size_t size, size_t alignment)
    : m_size((size + alignment - 1) / alignment * alignment)
    , m_alignment(alignment)
{
}

BlockPool::~BlockPool()
{
    for (void* slab : m_slabs)
        ::operator delete(slab, std::align_val_t(SlabAlignment(m_alignment)));
}

void* BlockPool::Take()
{
    while (m_busy.test_and_set(std::memory_order_acquire)) { }
    if (!m_free)
        AddSlab();
    FreeBlock* block = m_free;
    m_free = block->next;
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

// Called with the pool held. The slab's blocks go on the list in address order, so that a run of nodes made one
// after the other lies on consecutive pages.
void BlockPool::AddSlab()
{
    const size_t bytes = m_size * kSlabBlocks;
    auto* slab = static_cast<unsigned char*>(::operator new(bytes, std::align_val_t(SlabAlignment(m_alignment))));
    m_slabs.push_back(slab);
    for (size_t i = kSlabBlocks; i-- > 0;) {
        auto* block = ::new (slab + i * m_size) FreeBlock { m_free };
        m_free = block;
    }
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
