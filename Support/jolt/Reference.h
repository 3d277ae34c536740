// Intrusive reference counting: objects carry their own count and free themselves when it reaches zero.
#pragma once

#include "Support/jolt/Core.h"

#include <atomic>
#include <type_traits>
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

namespace detail {

// Holds one count of a counted object; P is the object's type, const or not.
template <class P> class RefHolder {
public:
    RefHolder() = default;
    RefHolder(P* pointer)
        : m_Ptr(pointer)
    {
        AddRef();
    }
    RefHolder(const RefHolder& other)
        : m_Ptr(other.m_Ptr)
    {
        AddRef();
    }
    // From a holder of a derived or less const type, as a Ref becomes a RefConst.
    template <class Q>
    requires std::is_convertible_v<Q*, P*> RefHolder(const RefHolder<Q>& other)
        : m_Ptr(other.GetPtr())
    {
        AddRef();
    }
    RefHolder(RefHolder&& other) noexcept
        : m_Ptr(std::exchange(other.m_Ptr, nullptr))
    {
    }
    ~RefHolder() { Release(); }

    RefHolder& operator=(P* pointer)
    {
        if (m_Ptr != pointer) {
            Release();
            m_Ptr = pointer;
            AddRef();
        }
        return *this;
    }
    RefHolder& operator=(const RefHolder& other) { return *this = other.m_Ptr; }
    RefHolder& operator=(RefHolder&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_Ptr = std::exchange(other.m_Ptr, nullptr);
        }
        return *this;
    }

    P* operator->() const { return m_Ptr; }
    P& operator*() const { return *m_Ptr; }
    operator P*() const { return m_Ptr; }
    P* GetPtr() const { return m_Ptr; }
    bool operator==(const P* pointer) const { return m_Ptr == pointer; }
    bool operator==(const RefHolder& other) const { return m_Ptr == other.m_Ptr; }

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

    P* m_Ptr = nullptr;
};

} // namespace detail

template <class T> using Ref = detail::RefHolder<T>;
template <class T> using RefConst = detail::RefHolder<const T>;

} // namespace Support::Jolt
