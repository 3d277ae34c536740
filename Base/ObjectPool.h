// QEN::ObjectPool: objects of one type made and freed through a block pool of their own.
#pragma once

#include "Base/PtrBlock.h"
#include "Platform/Sanitizers.h"

#include <new>

namespace QEN {

// For a holder that keeps thousands of them apart (a world's bodies): each takes its size alone, without an
// allocation's header. The sanitized build makes each with new, so that its checker sees a use after the object's end;
// the pool itself must outlive every object it made.
template <class T> class ObjectPool {
public:
    ObjectPool()
        : m_pool(sizeof(T), alignof(T))
    {
    }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    T* Make()
    {
#ifdef QEN_ADDRESS_SANITIZER
        return new T();
#else
        void* block = m_pool.Take();
        try {
            return ::new (block) T();
        } catch (...) {
            m_pool.Give(block);
            throw;
        }
#endif
    }
    void Free(T* object)
    {
        if (!object)
            return;
#ifdef QEN_ADDRESS_SANITIZER
        delete object;
#else
        object->~T();
        m_pool.Give(object);
#endif
    }

private:
    BlockPool m_pool;
};

} // namespace QEN
