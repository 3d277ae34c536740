// The control block shared by every handle of one engine object: the counts and the deleter.
#pragma once

#include "Platform/Sanitizers.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

// The sanitized build marks a destroyed object's memory, which its block keeps until the last weak handle goes.
#ifdef QEN_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace QEN {

namespace detail {
// Destroys a T through the factory's destruction (Abstract.h).
template <class T> void DeleteErased(void* object);
} // namespace detail

// The kinds of block say how their object is destroyed: by a deleter kept with it, or as the object in the block.
class PtrBlock {
public:
    using Deleter = void (*)(void* object);

    PtrBlock() = default;
    PtrBlock(const PtrBlock&) = delete;
    PtrBlock& operator=(const PtrBlock&) = delete;

    void AddUse() { m_useCount.fetch_add(1); }
    void AddWeak() { m_weakCount.fetch_add(1); }

    // The object dies with its last owner; while it is destroyed its own weak self pointer goes,
    // and the owners' share of the weak count goes after it.
    void ReleaseUse()
    {
        if (m_useCount.fetch_add(-1) != 1)
            return;
        ReleaseLastUse(this);
    }

    void ReleaseWeak()
    {
        if (m_weakCount.fetch_add(-1) == 1)
            FreeBlock();
    }

    // Takes a reference only while the count is above 0: an object whose destruction has begun
    // can never be revived.
    bool TryAddUse()
    {
        int32_t count = m_useCount.load();
        while (count != 0) {
            if (m_useCount.compare_exchange_strong(count, count + 1))
                return true;
        }
        return false;
    }

    int32_t UseCount() const { return m_useCount.load(); }
    int32_t WeakCount() const { return m_weakCount.load(); }

    // How many destructions may run one inside the other on a thread; a deeper one waits for the destruction at
    // this level to end and then runs beside it.
    static constexpr int32_t kNestedDestructions = 64;

protected:
    virtual ~PtrBlock() = default;
    virtual void DestroyObject() = 0;
    virtual void FreeBlock() { delete this; }

private:
    // Destroys the object and gives up the owners' share of the weak count, or queues the block when it is released
    // by a destructor nested kNestedDestructions deep: an owner chain of any length frees on a bounded stack.
    static void ReleaseLastUse(PtrBlock* block);
    void DestroyAndRelease()
    {
        DestroyObject();
        ReleaseWeak();
    }

    std::atomic<int32_t> m_useCount { 1 };
    std::atomic<int32_t> m_weakCount { 1 }; // observers, plus 1 while an owner remains
    PtrBlock* m_nextQueued = nullptr; // the next block of the thread's queue, while this one waits there
};

// The block of an object made elsewhere, which its deleter destroys.
class PtrBlockWithDeleter final : public PtrBlock {
public:
    PtrBlockWithDeleter(Deleter deleter, void* object)
        : m_deleter(deleter)
        , m_object(object)
    {
    }

protected:
    void DestroyObject() override { m_deleter(m_object); }

private:
    Deleter m_deleter;
    void* m_object;
};

// Memory for blocks of one size, cut from slabs that are never given back: a freed block waits on a list for the
// next one. A class whose objects are made by the thousand and die together (the API tree's nodes) asks for its
// blocks to come from here by declaring kPooledBlocks; the sanitized build never pools, so that its checker sees
// each block as an allocation of its own.
class BlockPool {
public:
    BlockPool(size_t size, size_t alignment);
    // Frees the slabs: every block taken must have been given back.
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* Take();
    void Give(void* block);

    // The pool of one block size and alignment, made at first use and kept to the end of the process.
    template <size_t Size, size_t Alignment> static BlockPool& Of()
    {
        alignas(BlockPool) static unsigned char storage[sizeof(BlockPool)];
        static BlockPool* pool = ::new (storage) BlockPool(Size, Alignment);
        return *pool;
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    // A new slab to cut blocks from, its pages made at once.
    void AddSlab();

    size_t m_alignment;
    size_t m_size;
    FreeBlock* m_free = nullptr;
    // The part of the last slab no block was cut from yet.
    unsigned char* m_uncut = nullptr;
    unsigned char* m_slabEnd = nullptr;
    // The slab's pages up to here are made: a run at a time ahead of the cut, so that the last slab's unused part
    // costs no memory.
    unsigned char* m_made = nullptr;
    std::vector<void*> m_slabs;
    std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
};

template <class T>
concept PooledBlocks = requires
{
    T::kPooledBlocks;
};

// A class whose objects are read a few fields each, many objects in a row (a server's connections each frame), asks
// for its blocks to start on a cache line by declaring kBlockAlignment: the block's counts and the object's first
// fields then share one line, and the fields after them fall on lines of their own.
template <class T>
concept AlignedBlocks = requires
{
    T::kBlockAlignment;
};

// A block with room for its object, so that both take one allocation. The object still dies with its last owner;
// its memory goes with the block, after the last weak handle.
template <class T> class PtrBlockInPlace final : public PtrBlock {
public:
    // Written out, so that making a block never zeroes the storage its object is then made in.
    PtrBlockInPlace() { }

    void* Storage() { return m_storage; }
    // Frees a block whose object was never made.
    void Discard() { delete this; }

#ifndef QEN_ADDRESS_SANITIZER
    static void* operator new(size_t size)
    {
        if constexpr (PooledBlocks<T>)
            return Pool().Take();
        else if constexpr (AlignedBlocks<T>)
            return ::operator new(size, std::align_val_t(T::kBlockAlignment));
        else
            return ::operator new(size);
    }
    static void operator delete(void* block)
    {
        if constexpr (PooledBlocks<T>)
            Pool().Give(block);
        else if constexpr (AlignedBlocks<T>)
            ::operator delete(block, std::align_val_t(T::kBlockAlignment));
        else
            ::operator delete(block);
    }
#endif

protected:
    // The object is the one made in the storage; a block needs no pointer to it.
    void DestroyObject() override
    {
        detail::DeleteErased<T>(m_storage);
#ifdef QEN_ADDRESS_SANITIZER
        // A use of the object after its destruction is reported as if its memory were freed.
        ASAN_POISON_MEMORY_REGION(m_storage, sizeof(T));
#endif
    }
#ifdef QEN_ADDRESS_SANITIZER
    ~PtrBlockInPlace() override
    {
        ASAN_UNPOISON_MEMORY_REGION(m_storage, sizeof(T));
    }
#endif

private:
#ifndef QEN_ADDRESS_SANITIZER
    static BlockPool& Pool();
#endif

    alignas(T) unsigned char m_storage[sizeof(T)];
};

#ifndef QEN_ADDRESS_SANITIZER
template <class T> BlockPool& PtrBlockInPlace<T>::Pool()
{
    return BlockPool::Of<sizeof(PtrBlockInPlace<T>), alignof(PtrBlockInPlace<T>)>();
}
#endif

} // namespace QEN
