// A value kept apart from its holder and made on demand: null until made, copied with the holder (a copy of a null
// one is null), so that what most holders never set costs each of them one pointer. Once made, the value stays where
// it is until the holder goes: a reference to it handed out (a script's borrowed field) stays good through every
// assignment.
#pragma once

#include <memory>
#include <utility>

namespace QEN {

template <class T> class DeepCopyPtr {
public:
    DeepCopyPtr() = default;
    DeepCopyPtr(const DeepCopyPtr& other)
        : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr)
    {
    }
    // Into the value this one keeps already, which a null one leaves at its default.
    DeepCopyPtr& operator=(const DeepCopyPtr& other)
    {
        if (this == &other)
            return *this;
        if (m_value)
            *m_value = other.m_value ? *other.m_value : T();
        else if (other.m_value)
            m_value = std::make_unique<T>(*other.m_value);
        return *this;
    }
    DeepCopyPtr(DeepCopyPtr&&) noexcept = default;
    // The same, taking the other's value where this one keeps none.
    DeepCopyPtr& operator=(DeepCopyPtr&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (!m_value)
            m_value = std::move(other.m_value);
        else if (other.m_value)
            *m_value = std::move(*other.m_value);
        else
            *m_value = T();
        return *this;
    }
    ~DeepCopyPtr() = default;

    // The value, made from the arguments when none is kept yet (they are not used when one is).
    template <class... Arguments> T& Make(Arguments&&... arguments)
    {
        if (!m_value)
            m_value = std::make_unique<T>(std::forward<Arguments>(arguments)...);
        return *m_value;
    }
    // A copy of the value, into the one kept when there is one.
    void Set(const T& value)
    {
        if (m_value)
            *m_value = value;
        else
            m_value = std::make_unique<T>(value);
    }

    T* Get() const { return m_value.get(); }
    T* operator->() const { return m_value.get(); }
    T& operator*() const { return *m_value; }
    explicit operator bool() const { return bool(m_value); }

private:
    std::unique_ptr<T> m_value;
};

} // namespace QEN
