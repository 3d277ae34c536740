// Intrusive reference counting: objects carry their own count and free themselves when it reaches zero.
#pragma once

#include "Support/jolt/Core.h"

#include <atomic>
#include <utility>

namespace Support::Jolt {

// Base of counted objects of type T; a new object has count 0 until the first Ref takes it.
template <class T> class RefTarget {
public:
    RefTarget() = default;
    RefTarget(const RefTarget&) { }
    RefTarget& operator=(const RefTarget&) { return *this; }
    ~RefTarget() = default;

    // For an object that lives on the stack or inside another: no count can ever free it.
    void SetEmbedded() const { m_RefCount.fetch_add(cEmbedded, std::memory_order_relaxed); }
    uint32 GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete static_cast<const T*>(this);
    }

    static constexpr uint32 cEmbedded = 0x0ebedded;

private:
    mutable std::atomic<uint32> m_RefCount { 0 };
};

// Counted object whose count is kept by the derived class.
class RefTargetVirtual {
public:
    virtual ~RefTargetVirtual() = default;
    virtual void AddRef() = 0;
    virtual void Release() = 0;
};

template <class T> class Ref {
public:
    Ref() = default;
    Ref(T* pointer)
        : m_Ptr(pointer)
    {
        AddRef();
    }
    Ref(const Ref& other)
        : m_Ptr(other.m_Ptr)
    {
        AddRef();
    }
    Ref(Ref&& other) noexcept
        : m_Ptr(std::exchange(other.m_Ptr, nullptr))
    {
    }
    ~Ref() { Release(); }

    Ref& operator=(T* pointer)
    {
        if (m_Ptr != pointer) {
            Release();
            m_Ptr = pointer;
            AddRef();
        }
        return *this;
    }
    Ref& operator=(const Ref& other) { return *this = other.m_Ptr; }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_Ptr = std::exchange(other.m_Ptr, nullptr);
        }
        return *this;
    }

    T* operator->() const { return m_Ptr; }
    T& operator*() const { return *m_Ptr; }
    operator T*() const { return m_Ptr; }
    T* GetPtr() const { return m_Ptr; }
    bool operator==(const T* pointer) const { return m_Ptr == pointer; }
    bool operator==(const Ref& other) const { return m_Ptr == other.m_Ptr; }

private:
    void AddRef()
    {
        if (m_Ptr != nullptr)
            m_Ptr->AddRef();
    }
    void Release()
    {
        if (m_Ptr != nullptr)
            m_Ptr->Release();
    }

    T* m_Ptr = nullptr;
};

template <class T> class RefConst {
public:
    RefConst() = default;
    RefConst(const T* pointer)
        : m_Ptr(pointer)
    {
        AddRef();
    }
    RefConst(const RefConst& other)
        : m_Ptr(other.m_Ptr)
    {
        AddRef();
    }
    RefConst(RefConst&& other) noexcept
        : m_Ptr(std::exchange(other.m_Ptr, nullptr))
    {
    }
    RefConst(const Ref<T>& other)
        : m_Ptr(other.GetPtr())
    {
        AddRef();
    }
    ~RefConst() { Release(); }

    RefConst& operator=(const T* pointer)
    {
        if (m_Ptr != pointer) {
            Release();
            m_Ptr = pointer;
            AddRef();
        }
        return *this;
    }
    RefConst& operator=(const RefConst& other) { return *this = other.m_Ptr; }
    RefConst& operator=(RefConst&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_Ptr = std::exchange(other.m_Ptr, nullptr);
        }
        return *this;
    }

    const T* operator->() const { return m_Ptr; }
    const T& operator*() const { return *m_Ptr; }
    operator const T*() const { return m_Ptr; }
    const T* GetPtr() const { return m_Ptr; }
    bool operator==(const T* pointer) const { return m_Ptr == pointer; }
    bool operator==(const RefConst& other) const { return m_Ptr == other.m_Ptr; }

private:
    void AddRef()
    {
        if (m_Ptr != nullptr)
            m_Ptr->AddRef();
    }
    void Release()
    {
        if (m_Ptr != nullptr)
            m_Ptr->Release();
    }

    const T* m_Ptr = nullptr;
};

} // namespace Support::Jolt
