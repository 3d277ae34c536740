// The last release of an object: its destruction, or a place in the thread's queue when destructors nest deep.
#include "Base/PtrBlock.h"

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

} // namespace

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
