// The engine's checked array: a bad index is logged at Error with the element type's name, and
// the operation goes on with a defined result so that a script with a wrong index keeps running.
#pragma once

#include "Base/String.h"
#include "Base/TypeName.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

namespace QEN {

enum class ArrayOperation { Access, Insert, Remove };

// The element type's name in those messages: the display name with a record's or class's "::" written as the API's
// "." and without a "struct " or "enum " keyword.
String ArrayElementName(const String& typeName);
// Logs "Invalid '<type>' array index: <index>, size: <size>" (or the insert and remove forms).
void ReportBadArrayIndex(ArrayOperation operation, const String& typeName, int32_t index, uint32_t size);
// Logs that an array cannot be copied into itself.
void ReportArrayCopyIntoItself();

// Counts the changes that may move or destroy elements of an array someone holds pointers into (an array marked
// borrowed): a reallocation, an erase, a shrink, a replacement or the array's end. A pointer into an array's storage
// that was checked (and its array marked) at the current count is still good, so a holder of such pointers checks
// them again only once the count has moved. Appends that fit the storage, and every change of an array nobody
// points into, leave it alone.
inline std::atomic<uint64_t> g_arrayStorageGeneration { 1 };
inline uint64_t ArrayStorageGeneration()
{
    return g_arrayStorageGeneration.load(std::memory_order_relaxed);
}

template <class T> class Array : public std::vector<T> {
public:
    using Base = std::vector<T>;
    using Base::Base;
    using Reference = typename Base::reference;
    using ConstReference = typename Base::const_reference;
    using ConstIterator = typename Base::const_iterator;

    Array() = default;
    Array(const Array& other)
        : Base(other)
    {
    }
    Array(Array&& other) noexcept
        : Base(std::move(static_cast<Base&>(other)))
    {
        other.MovedIf(true);
    }
    ~Array() { MovedIf(true); }

    // Someone keeps pointers into the elements: their next move is counted.
    void MarkBorrowed() const { m_borrowed = true; }

    // Every change that can move or destroy an element is counted; the rest is the vector's own.
    Array& operator=(const Array& other)
    {
        MovedIf(Base::capacity() != 0);
        Base::operator=(other);
        return *this;
    }
    Array& operator=(Array&& other) noexcept
    {
        MovedIf(true);
        other.MovedIf(true);
        Base::operator=(std::move(static_cast<Base&>(other)));
        return *this;
    }
    Array& operator=(std::initializer_list<T> values)
    {
        MovedIf(Base::capacity() != 0);
        Base::operator=(values);
        return *this;
    }
    template <class... A> void assign(A&&... arguments)
    {
        MovedIf(Base::capacity() != 0);
        Base::assign(std::forward<A>(arguments)...);
    }
    void assign(size_t count, const T& value)
    {
        MovedIf(Base::capacity() != 0);
        Base::assign(count, value);
    }
    void assign(std::initializer_list<T> values)
    {
        MovedIf(Base::capacity() != 0);
        Base::assign(values);
    }
    void push_back(const T& value)
    {
        MovedIf(Full());
        Base::push_back(value);
    }
    void push_back(T&& value)
    {
        MovedIf(Full());
        Base::push_back(std::move(value));
    }
    template <class... A> Reference emplace_back(A&&... arguments)
    {
        MovedIf(Full());
        return Base::emplace_back(std::forward<A>(arguments)...);
    }
    template <class... A> typename Base::iterator emplace(ConstIterator position, A&&... arguments)
    {
        MovedIf(Full() || position != Base::cend());
        return Base::emplace(position, std::forward<A>(arguments)...);
    }
    typename Base::iterator insert(ConstIterator position, const T& value)
    {
        MovedIf(Full() || position != Base::cend());
        return Base::insert(position, value);
    }
    typename Base::iterator insert(ConstIterator position, T&& value)
    {
        MovedIf(Full() || position != Base::cend());
        return Base::insert(position, std::move(value));
    }
    template <class... A> typename Base::iterator insert(ConstIterator position, A&&... arguments)
    {
        MovedIf(Base::capacity() != 0);
        return Base::insert(position, std::forward<A>(arguments)...);
    }
    typename Base::iterator insert(ConstIterator position, size_t count, const T& value)
    {
        MovedIf(Base::capacity() != 0);
        return Base::insert(position, count, value);
    }
    typename Base::iterator insert(ConstIterator position, std::initializer_list<T> values)
    {
        MovedIf(Base::capacity() != 0);
        return Base::insert(position, values);
    }
    template <class... A> typename Base::iterator erase(A&&... arguments)
    {
        MovedIf(Base::capacity() != 0);
        return Base::erase(std::forward<A>(arguments)...);
    }
    void pop_back()
    {
        MovedIf(true);
        Base::pop_back();
    }
    void clear() noexcept
    {
        MovedIf(!Base::empty());
        Base::clear();
    }
    void resize(size_t count)
    {
        MovedIf(count < Base::size() || (count > Base::capacity() && Base::capacity() != 0));
        Base::resize(count);
    }
    void resize(size_t count, const T& value)
    {
        MovedIf(count < Base::size() || (count > Base::capacity() && Base::capacity() != 0));
        Base::resize(count, value);
    }
    void reserve(size_t count)
    {
        MovedIf(count > Base::capacity() && Base::capacity() != 0);
        Base::reserve(count);
    }
    void shrink_to_fit()
    {
        MovedIf(Base::capacity() != Base::size());
        Base::shrink_to_fit();
    }
    void swap(Array& other) noexcept
    {
        MovedIf(true);
        other.MovedIf(true);
        Base::swap(other);
    }

    Reference at(int32_t index)
    {
        if (IsValid(index))
            return Base::operator[](static_cast<uint32_t>(index));
        ReportBadArrayIndex(ArrayOperation::Access, GetTypeName<T>(), index, Size());
        return FallbackElement();
    }
    ConstReference at(int32_t index) const { return const_cast<Array*>(this)->at(index); }

    // Inserts before the element at the index; a bad index appends instead.
    Reference InsertAt(int32_t index, const T& value)
    {
        if (static_cast<uint32_t>(index) <= Size()) {
            insert(Base::begin() + static_cast<uint32_t>(index), value);
            return Base::operator[](static_cast<uint32_t>(index));
        }
        ReportBadArrayIndex(ArrayOperation::Insert, GetTypeName<T>(), index, Size());
        push_back(value);
        return Base::back();
    }

    void RemoveAt(int32_t index)
    {
        if (!IsValid(index)) {
            ReportBadArrayIndex(ArrayOperation::Remove, GetTypeName<T>(), index, Size());
            return;
        }
        if constexpr (requires { typename T::RelocatableBytes; }) {
            // Handles move down as bytes, not one assignment each: a script that drops the oldest of thousands of
            // children one at a time shifts them all at every drop. The element goes once the array is whole again.
            MovedIf(true);
            T* elements = Base::data();
            const size_t place = static_cast<uint32_t>(index);
            const size_t count = Base::size();
            T removed = std::move(elements[place]);
            elements[place].~T();
            std::memmove(static_cast<void*>(elements + place), static_cast<const void*>(elements + place + 1),
                (count - place - 1) * sizeof(T));
            ::new (static_cast<void*>(elements + count - 1)) T();
            Base::pop_back();
        } else {
            erase(Base::begin() + static_cast<uint32_t>(index));
        }
    }

    // Appends copies of the source's elements to the destination.
    static void CopyFrom(Array& destination, const Array& source)
    {
        if (&destination == &source) {
            ReportArrayCopyIntoItself();
            return;
        }
        destination.MovedIf(destination.Size() + source.size() > destination.capacity() && destination.capacity() != 0);
        destination.Base::insert(destination.end(), source.begin(), source.end());
    }

    uint32_t Size() const { return static_cast<uint32_t>(Base::size()); }

private:
    bool Full() const { return Base::size() == Base::capacity() && Base::capacity() != 0; }
    void MovedIf(bool moved) const
    {
        if (moved && m_borrowed) {
            m_borrowed = false;
            g_arrayStorageGeneration.fetch_add(1, std::memory_order_relaxed);
        }
    }

    // Set by a holder of pointers into the elements, cleared by the move that makes them stale.
    mutable bool m_borrowed = false;

    // Every negative index reads as a large unsigned one, so it is invalid too.
    bool IsValid(int32_t index) const { return static_cast<uint32_t>(index) < Size(); }

    // One element per element type, shared by every array of that type. It is made new at each failed
    // access, so a value written through one bad index never shows in another array and holds no object.
    static Reference FallbackElement()
    {
        static Array fallback;
        fallback.Base::clear();
        fallback.Base::resize(1);
        return fallback.Base::operator[](0);
    }
};

using StringArray = Array<String>;

// The element at the index, or the process-wide fallback text (made from the first caller's
// fallback and never changed) when the index is outside the array.
const String& GetStringAt(const StringArray& array, int32_t index, const String& fallback);
// The position of the first element equal to the text, or -1.
int32_t FindStringIndex(const StringArray& array, const String& text);

// Equal elements in order: all of them with count -1 (sizes must match), else the first count,
// which both arrays must hold.
bool ArrayEquals(const Array<int32_t>& a, const Array<int32_t>& b, int32_t count);
bool ArrayEquals(const StringArray& a, const StringArray& b, int32_t count);

} // namespace QEN
