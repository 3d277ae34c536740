// The engine's checked array: a bad index is logged at Error with the element type's name, and
// the operation goes on with a defined result so that a script with a wrong index keeps running.
#pragma once

#include "Base/String.h"
#include "Base/TypeName.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <utility>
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
    // An array of handles may keep empty handles in front of its first element: RemoveAtShorterSide opens such a gap
    // by moving the vector's own start past it, so every read sees the elements alone and costs what it did. Each
    // change that may free or replace the storage puts the start back first; nothing else may change the storage
    // through the vector itself.
    static constexpr bool kMayOpenFront = requires { typename T::RelocatableBytes; };

public:
    using Base = std::vector<T>;
    using Base::Base;
    using Reference = typename Base::reference;
    using ConstReference = typename Base::const_reference;
    using Iterator = typename Base::iterator;
    using ConstIterator = typename Base::const_iterator;

    Array() = default;
    Array(const Array& other)
        : Base(other)
    {
    }
    Array(Array&& other) noexcept
        : Base(std::move(static_cast<Base&>(other)))
    {
        TakeHead(other);
        other.MovedIf(true);
    }
    ~Array()
    {
        MovedIf(true);
        TakeInGap();
    }

    // Someone keeps pointers into the elements: their next move is counted.
    void MarkBorrowed() const { m_borrowed = true; }

    // Every change that can move or destroy an element is counted; the rest is the vector's own.
    Array& operator=(const Array& other)
    {
        if (this == &other)
            return *this;
        MovedIf(Base::capacity() != 0);
        TakeInGap();
        Base::operator=(other);
        return *this;
    }
    Array& operator=(Array&& other) noexcept
    {
        MovedIf(true);
        other.MovedIf(true);
        TakeInGap();
        Base::operator=(std::move(static_cast<Base&>(other)));
        TakeHead(other);
        return *this;
    }
    Array& operator=(std::initializer_list<T> values)
    {
        MovedIf(Base::capacity() != 0);
        TakeInGap();
        Base::operator=(values);
        return *this;
    }
    template <class... A> void assign(A&&... arguments)
    {
        MovedIf(Base::capacity() != 0);
        TakeInGap();
        Base::assign(std::forward<A>(arguments)...);
    }
    void assign(size_t count, const T& value)
    {
        MovedIf(Base::capacity() != 0);
        TakeInGap();
        Base::assign(count, value);
    }
    void assign(std::initializer_list<T> values)
    {
        MovedIf(Base::capacity() != 0);
        TakeInGap();
        Base::assign(values);
    }
    void push_back(const T& value)
    {
        if (GapBlocksGrowth()) {
            T copy(value);
            TakeBackGap();
            Base::push_back(std::move(copy));
            return;
        }
        MovedIf(Full());
        Base::push_back(value);
    }
    void push_back(T&& value)
    {
        if (GapBlocksGrowth()) {
            T moved(std::move(value));
            TakeBackGap();
            Base::push_back(std::move(moved));
            return;
        }
        MovedIf(Full());
        Base::push_back(std::move(value));
    }
    template <class... A> Reference emplace_back(A&&... arguments)
    {
        if (GapBlocksGrowth()) {
            T made(std::forward<A>(arguments)...);
            TakeBackGap();
            return Base::emplace_back(std::move(made));
        }
        MovedIf(Full());
        return Base::emplace_back(std::forward<A>(arguments)...);
    }
    template <class... A> Iterator emplace(ConstIterator position, A&&... arguments)
    {
        if (GapBlocksGrowth()) {
            const auto at = position - Base::cbegin();
            T made(std::forward<A>(arguments)...);
            TakeBackGap();
            return emplace(Base::cbegin() + at, std::move(made));
        }
        MovedIf(Full() || position != Base::cend());
        return Base::emplace(position, std::forward<A>(arguments)...);
    }
    Iterator insert(ConstIterator position, const T& value)
    {
        if (GapBlocksGrowth()) {
            const auto at = position - Base::cbegin();
            T copy(value);
            TakeBackGap();
            return insert(Base::cbegin() + at, std::move(copy));
        }
        MovedIf(Full() || position != Base::cend());
        return Base::insert(position, value);
    }
    Iterator insert(ConstIterator position, T&& value)
    {
        if (GapBlocksGrowth()) {
            const auto at = position - Base::cbegin();
            T moved(std::move(value));
            TakeBackGap();
            return insert(Base::cbegin() + at, std::move(moved));
        }
        MovedIf(Full() || position != Base::cend());
        return Base::insert(position, std::move(value));
    }
    // A range or copies of a value: with a gap, they are made first (they may be the array's own elements), the gap
    // closes, and they move in.
    template <class... A> Iterator insert(ConstIterator position, A&&... arguments)
    {
        MovedIf(Base::capacity() != 0);
        if constexpr (kMayOpenFront) {
            if (m_head != 0) {
                Base made;
                made.insert(made.end(), std::forward<A>(arguments)...);
                return Base::insert(
                    WithoutGap(position), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
            }
        }
        return Base::insert(position, std::forward<A>(arguments)...);
    }
    Iterator insert(ConstIterator position, size_t count, const T& value)
    {
        MovedIf(Base::capacity() != 0);
        if (Head() != 0) {
            const T copy(value);
            return Base::insert(WithoutGap(position), count, copy);
        }
        return Base::insert(position, count, value);
    }
    Iterator insert(ConstIterator position, std::initializer_list<T> values)
    {
        MovedIf(Base::capacity() != 0);
        return Base::insert(WithoutGap(position), values);
    }
    template <class... A> Iterator erase(A&&... arguments)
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
        TakeInGap();
        Base::clear();
    }
    void resize(size_t count)
    {
        if (Head() != 0 && count > Base::capacity())
            CloseGap();
        MovedIf(count < Base::size() || (count > Base::capacity() && Base::capacity() != 0));
        Base::resize(count);
    }
    void resize(size_t count, const T& value)
    {
        if (Head() != 0 && count > Base::capacity()) {
            const T copy(value);
            CloseGap();
            MovedIf(true);
            Base::resize(count, copy);
            return;
        }
        MovedIf(count < Base::size() || (count > Base::capacity() && Base::capacity() != 0));
        Base::resize(count, value);
    }
    void reserve(size_t count)
    {
        if (Head() != 0 && count > Base::capacity())
            CloseGap();
        MovedIf(count > Base::capacity() && Base::capacity() != 0);
        Base::reserve(count);
    }
    void shrink_to_fit()
    {
        CloseGap();
        MovedIf(Base::capacity() != Base::size());
        Base::shrink_to_fit();
    }
    void swap(Array& other) noexcept
    {
        MovedIf(true);
        other.MovedIf(true);
        Base::swap(other);
        if constexpr (kMayOpenFront)
            std::swap(m_head, other.m_head);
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
        if constexpr (kMayOpenFront) {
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

    // RemoveAt, moving the elements on the shorter side of the removed one: those in front of it move up by one and
    // leave an empty handle before the first element. A list that drops its oldest elements one at a time moves only
    // the few in front of each instead of all the others.
    void RemoveAtShorterSide(int32_t index)
    {
        if constexpr (kMayOpenFront) {
            const size_t place = static_cast<uint32_t>(index);
            if (IsValid(index) && place < Base::size() - 1 - place) {
                MovedIf(true);
                T* elements = Base::data();
                T removed = std::move(elements[place]);
                elements[place].~T();
                std::memmove(static_cast<void*>(elements + 1), static_cast<const void*>(elements), place * sizeof(T));
                ::new (static_cast<void*>(elements)) T();
                ++Start();
                ++m_head;
                return;
            }
        }
        RemoveAt(index);
    }

    // Appends copies of the source's elements to the destination.
    static void CopyFrom(Array& destination, const Array& source)
    {
        if (&destination == &source) {
            ReportArrayCopyIntoItself();
            return;
        }
        if (destination.Head() != 0 && destination.Size() + source.size() > destination.capacity())
            destination.CloseGap();
        destination.MovedIf(destination.Size() + source.size() > destination.capacity() && destination.capacity() != 0);
        destination.Base::insert(destination.end(), source.begin(), source.end());
    }

    uint32_t Size() const { return static_cast<uint32_t>(Base::size()); }

private:
    bool Full() const { return Base::size() == Base::capacity() && Base::capacity() != 0; }

    uint32_t Head() const
    {
        if constexpr (kMayOpenFront)
            return m_head;
        else
            return 0;
    }
    // The vector's own start (its elements' first), which the gap's handles lie in front of.
    T*& Start() noexcept { return this->_M_impl._M_start; }
    // One more element would grow a storage that holds a gap.
    bool GapBlocksGrowth() const
    {
        if constexpr (kMayOpenFront)
            return m_head != 0 && Base::size() == Base::capacity();
        else
            return false;
    }
    // The gap's empty handles become elements again in front of the others, for a change that replaces them all or
    // frees the storage: the vector then frees it from its real start.
    void TakeInGap() noexcept
    {
        if constexpr (kMayOpenFront) {
            Start() -= m_head;
            m_head = 0;
        }
    }
    // Moves the elements to the storage's start; the gap's empty handles go from its end.
    void CloseGap()
    {
        if constexpr (kMayOpenFront) {
            const size_t head = m_head;
            if (head == 0)
                return;
            MovedIf(true);
            const size_t count = Base::size();
            T* elements = Base::data();
            T* first = elements - head;
            for (size_t i = 0; i < head; ++i)
                first[i].~T();
            std::memmove(static_cast<void*>(first), static_cast<const void*>(elements), count * sizeof(T));
            for (size_t i = count; i < count + head; ++i)
                ::new (static_cast<void*>(first + i)) T();
            TakeInGap();
            Base::resize(count);
        }
    }
    // Room for one more element in a full storage that holds a gap: a gap of a quarter of the storage or more closes
    // in place, a smaller one goes with the old storage as the elements move to one twice as large (as a full vector
    // grows). Either way the appends that follow take at least a third of the elements' count before the next move,
    // so dropping the oldest and adding new ones moves each element a few times at most.
    void TakeBackGap()
    {
        if constexpr (kMayOpenFront) {
            const size_t storage = Base::capacity() + m_head;
            if (size_t(m_head) * 4 >= storage) {
                CloseGap();
                return;
            }
            MovedIf(true);
            Base grown;
            grown.reserve(2 * storage);
            for (T& element : static_cast<Base&>(*this))
                grown.push_back(std::move(element));
            TakeInGap();
            Base::swap(grown);
        }
    }
    // The same place once the gap is closed.
    ConstIterator WithoutGap(ConstIterator position)
    {
        if (Head() == 0)
            return position;
        const auto at = position - Base::cbegin();
        CloseGap();
        return Base::cbegin() + at;
    }
    void TakeHead(Array& other)
    {
        if constexpr (kMayOpenFront)
            m_head = std::exchange(other.m_head, 0);
    }
    void MovedIf(bool moved) const
    {
        if (moved && m_borrowed) {
            m_borrowed = false;
            g_arrayStorageGeneration.fetch_add(1, std::memory_order_relaxed);
        }
    }

    // Set by a holder of pointers into the elements, cleared by the move that makes them stale.
    mutable bool m_borrowed = false;
    // The empty handles in front of the first element (none for other elements).
    uint32_t m_head = 0;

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
