// Owning and weak handles of engine objects over one shared control block.
#pragma once

#include "Base/PtrBlock.h"

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace QEN {

template <class T> class StrongPtr;
template <class T> class WeakPtr;
template <class T> T* CheckPointer(const StrongPtr<T>& handle);
template <class T> T* CheckPointer(const WeakPtr<T>& handle);

template <class From, class To>
concept PointerConvertible = std::is_convertible_v<From*, To*>;

template <class T> class StrongPtr {
public:
    using ElementType = T;
    // Its bytes may move to another place as they are (an array shifts its elements so): nothing points into it.
    using RelocatableBytes = void;

    StrongPtr() = default;
    StrongPtr(std::nullptr_t) { }

    // Takes ownership; should the block not be allocated, the deleter destroys the object.
    StrongPtr(T* object, PtrBlock::Deleter deleter)
    {
        try {
            m_block = new PtrBlockWithDeleter(deleter, const_cast<std::remove_cv_t<T>*>(object));
        } catch (...) {
            deleter(const_cast<std::remove_cv_t<T>*>(object));
            throw;
        }
        m_object = object;
    }

    StrongPtr(const StrongPtr& other)
        : m_object(other.m_object)
        , m_block(other.m_block)
    {
        if (m_block)
            m_block->AddUse();
    }
    template <PointerConvertible<T> U>
    StrongPtr(const StrongPtr<U>& other)
        : m_object(other.m_object)
        , m_block(other.m_block)
    {
        if (m_block)
            m_block->AddUse();
    }
    StrongPtr(StrongPtr&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
        , m_block(std::exchange(other.m_block, nullptr))
    {
    }
    template <PointerConvertible<T> U>
    StrongPtr(StrongPtr<U>&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
        , m_block(std::exchange(other.m_block, nullptr))
    {
    }
    template <PointerConvertible<T> U>
    explicit StrongPtr(const WeakPtr<U>& weak)
        : StrongPtr(weak.lock())
    {
    }

    ~StrongPtr() { Release(); }

    StrongPtr& operator=(const StrongPtr& other)
    {
        if (other.m_block)
            other.m_block->AddUse();
        PtrBlock* old = m_block;
        m_object = other.m_object;
        m_block = other.m_block;
        if (old)
            old->ReleaseUse();
        return *this;
    }
    StrongPtr& operator=(StrongPtr&& other) noexcept
    {
        if (this == &other)
            return *this;
        PtrBlock* old = m_block;
        m_object = std::exchange(other.m_object, nullptr);
        m_block = std::exchange(other.m_block, nullptr);
        if (old)
            old->ReleaseUse();
        return *this;
    }

    void reset() { Release(); }

    explicit operator bool() const { return m_object != nullptr; }
    T* Ptr() const { return m_object; }
    T* operator->() const { return CheckPointer(*this); }
    T& operator*() const { return *CheckPointer(*this); }

    int32_t UseCount() const { return m_block ? m_block->UseCount() : 0; }
    int32_t WeakCount() const { return m_block ? m_block->WeakCount() : 0; }
    PtrBlock* Block() const { return m_block; }

    // Shares another handle's block under another type; used by StaticCast.
    StrongPtr(PtrBlock* block, T* object, std::true_type /*addUse*/)
        : m_object(object)
        , m_block(block)
    {
        if (m_block)
            m_block->AddUse();
    }
    // Takes the first use of a new block; used by NewPtr.
    StrongPtr(PtrBlock* block, T* object, std::false_type /*addUse*/)
        : m_object(object)
        , m_block(block)
    {
    }

private:
    template <class U> friend class StrongPtr;
    template <class U> friend class WeakPtr;
    template <class X, class Y> friend StrongPtr<X> StaticCast(StrongPtr<Y>&& handle);

    void Release()
    {
        PtrBlock* block = std::exchange(m_block, nullptr);
        m_object = nullptr;
        if (block)
            block->ReleaseUse();
    }

    T* m_object = nullptr;
    PtrBlock* m_block = nullptr;
};

template <class T> class WeakPtr {
public:
    using ElementType = T;
    using RelocatableBytes = void;

    WeakPtr() = default;
    WeakPtr(std::nullptr_t) { }
    template <PointerConvertible<T> U>
    WeakPtr(const StrongPtr<U>& strong)
        : m_object(strong.m_object)
        , m_block(strong.m_block)
    {
        if (m_block)
            m_block->AddWeak();
    }
    WeakPtr(const WeakPtr& other)
        : m_object(other.m_object)
        , m_block(other.m_block)
    {
        if (m_block)
            m_block->AddWeak();
    }
    WeakPtr(WeakPtr&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
        , m_block(std::exchange(other.m_block, nullptr))
    {
    }
    // Through a lock, so that a handle whose object is gone converts to an empty one.
    template <PointerConvertible<T> U>
    WeakPtr(const WeakPtr<U>& other)
        : WeakPtr(StrongPtr<T>(other.lock()))
    {
    }

    ~WeakPtr() { Release(); }

    WeakPtr& operator=(const WeakPtr& other)
    {
        if (other.m_block)
            other.m_block->AddWeak();
        PtrBlock* old = m_block;
        m_object = other.m_object;
        m_block = other.m_block;
        if (old)
            old->ReleaseWeak();
        return *this;
    }
    WeakPtr& operator=(WeakPtr&& other) noexcept
    {
        if (this == &other)
            return *this;
        PtrBlock* old = m_block;
        m_object = std::exchange(other.m_object, nullptr);
        m_block = std::exchange(other.m_block, nullptr);
        if (old)
            old->ReleaseWeak();
        return *this;
    }
    template <PointerConvertible<T> U> WeakPtr& operator=(const StrongPtr<U>& strong)
    {
        return *this = WeakPtr(strong);
    }

    void reset() { Release(); }

    StrongPtr<T> lock() const
    {
        StrongPtr<T> result;
        if (m_block && m_block->TryAddUse()) {
            result.m_object = m_object;
            result.m_block = m_block;
        }
        return result;
    }

    // Alive: a block exists and its use count is not 0. Takes no reference.
    explicit operator bool() const { return m_block && m_block->UseCount() != 0; }
    // The object while it lives, or null, taking no reference: for a caller that nothing can release it under.
    T* PtrIfAlive() const { return *this ? m_object : nullptr; }
    T* operator->() const { return CheckPointer(*this); }

    int32_t UseCount() const { return m_block ? m_block->UseCount() : 0; }
    int32_t WeakCount() const { return m_block ? m_block->WeakCount() : 0; }
    // Identifies the object even after it died, e.g. while its destructor runs.
    PtrBlock* Block() const { return m_block; }

private:
    template <class U> friend class WeakPtr;

    void Release()
    {
        PtrBlock* block = std::exchange(m_block, nullptr);
        m_object = nullptr;
        if (block)
            block->ReleaseWeak();
    }

    T* m_object = nullptr;
    PtrBlock* m_block = nullptr;
};

// A strong copy of the same object and block, typed T.
template <class T, class U> StrongPtr<T> StaticCast(const StrongPtr<U>& handle)
{
    return StrongPtr<T>(handle.Block(), static_cast<T*>(handle.Ptr()), std::true_type {});
}
// The same, taking over the handle's use instead of adding one.
template <class T, class U> StrongPtr<T> StaticCast(StrongPtr<U>&& handle)
{
    T* object = static_cast<T*>(std::exchange(handle.m_object, nullptr));
    return StrongPtr<T>(std::exchange(handle.m_block, nullptr), object, std::false_type {});
}

// Handles compare by object; a weak operand is locked first, so an expired one equals null.
template <class T, class U> bool operator==(const StrongPtr<T>& a, const StrongPtr<U>& b)
{
    return a.Ptr() == b.Ptr();
}
template <class T> bool operator==(const StrongPtr<T>& a, std::nullptr_t)
{
    return a.Ptr() == nullptr;
}
template <class T, class U> bool operator==(const WeakPtr<T>& a, const WeakPtr<U>& b)
{
    return a.lock().Ptr() == b.lock().Ptr();
}
template <class T, class U> bool operator==(const WeakPtr<T>& a, const StrongPtr<U>& b)
{
    return a.lock().Ptr() == b.Ptr();
}
template <class T> bool operator==(const WeakPtr<T>& a, std::nullptr_t)
{
    return a.lock().Ptr() == nullptr;
}

} // namespace QEN

template <class T> struct std::hash<QEN::StrongPtr<T>> {
    size_t operator()(const QEN::StrongPtr<T>& handle) const { return std::hash<T*>()(handle.Ptr()); }
};

#include "Base/CheckPointer.h"
