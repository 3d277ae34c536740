// Template members of QEN::Serial; included at the end of Serial.h.
#pragma once

#include "Base/Assert.h"

#include <algorithm>
#include <utility>

namespace QEN {

namespace detail {

// A handle typed T sharing the object, or empty when the object is not a T.
template <class T> StrongPtr<T> HandleAs(const StrongPtr<Abstract>& handle)
{
    if (!handle || !dynamic_cast<T*>(handle.Ptr()))
        return {};
    return StaticCast<T>(handle);
}

// What a byte reader has left to read; -1 for readers without a byte position (XML, the processors).
int64_t BytesLeft(Serial& serial);

} // namespace detail

template <class T> void Serial::MoveElement(Array<T>& elements, int32_t source, int32_t destination)
{
    if (static_cast<uint32_t>(source) >= elements.size())
        FailAssertion("indexSource < children.size()");
    if (static_cast<uint32_t>(destination) >= elements.size())
        FailAssertion("indexDestination < children.size()");
    using std::swap;
    for (int32_t i = source; i < destination; ++i)
        swap(elements[i], elements[i + 1]);
    for (int32_t i = source; i > destination; --i)
        swap(elements[i], elements[i - 1]);
}

template <class A> bool Serial::ApplyArrayChange(const char* name, A& elements, int32_t& count, size_t elementSize)
{
    if (m_pendingRemoval) {
        elements.RemoveAt(count);
        count = static_cast<int32_t>(elements.size());
        m_arrayChanged = true;
        m_pendingRemoval = false;
        return true;
    }
    if (m_pendingMoveSource != -1 || m_pendingMoveDestination != -1) {
        MoveElement(elements, m_pendingMoveSource, m_pendingMoveDestination);
        m_pendingMoveSource = -1;
        m_pendingMoveDestination = -1;
        m_arrayChanged = true;
        return true;
    }
    if (static_cast<uint64_t>(static_cast<uint32_t>(count)) * elementSize > MaxSerialCount) {
        LogInvalidCount(name, count);
        return false;
    }
    // Every stored element takes at least a byte: a count beyond the bytes left sizes the array by what is there
    // (the first overrun then ends it), not by a number damaged input chose.
    const int64_t left = detail::BytesLeft(*this);
    if (left >= 0 && count > left)
        count = static_cast<int32_t>(left);
    elements.resize(static_cast<uint32_t>(count));
    return true;
}

template <class S> void Serial::SerializeMember(const char* name, S* value, const S* defaultValue)
{
    if (m_skipDefaults && *value == *defaultValue)
        return;
    int32_t count = 1;
    Begin(name, &count, false, false);
    if (m_skipDepth == 0) {
        if (count != 0) {
            WalkScope scope(*this);
            m_parent = m_this;
            m_currentName = name;
            value->Serialize(this);
        } else if (!AtDepthLimit()) {
            *value = *defaultValue;
        }
        if (count != 0)
            Next(name, 0, false);
    }
    End(name, false);
}

template <class S> void Serial::SerializeConnection(const char* name, Array<S>* elements, size_t elementSize)
{
    if (m_skipDefaults && elements->empty())
        return;
    WalkScope scope(*this);
    m_parent = m_this;
    int32_t count = static_cast<int32_t>(elements->size());
    Begin(name, &count, true, false);
    if (m_skipDepth == 0 && (!m_reading || ApplyArrayChange(name, *elements, count, elementSize))) {
        // A writer whose count the nesting limit cut stores the array as empty: no element may follow the count.
        const size_t walked = m_reading ? elements->size() : std::min(elements->size(), size_t(count));
        for (uint32_t i = 0; i < walked; ++i) {
            m_currentName = name;
            m_currentIndex = static_cast<int32_t>(i);
            const int32_t before = m_reading ? GetSeek() : -1;
            (*elements)[i].Serialize(this);
            m_currentName = scope.name;
            m_currentIndex = scope.index;
            // A byte reader that stayed put ran past the end: the rest of a damaged count would only walk
            // millions of empty records.
            if (before >= 0 && GetSeek() == before) {
                elements->resize(i);
                break;
            }
            Next(name, 0, false);
        }
    }
    End(name, false);
}

template <class T>
void Serial::SerializePointer(
    const char* name, StrongPtr<T>* handle, StrongPtr<TypeNode> type, Creator creator, bool element)
{
    StrongPtr<Abstract> local = *handle;
    SerializePointer(name, &local, std::move(type), creator, element);
    if (local.Ptr() != handle->Ptr())
        *handle = detail::HandleAs<T>(local);
}

template <class T>
void Serial::SerializePointer(const char* name, WeakPtr<T>* handle, StrongPtr<TypeNode> type, bool element)
{
    StrongPtr<Abstract> before = handle->lock();
    WeakPtr<Abstract> local = before;
    SerializePointer(name, &local, std::move(type), element);
    StrongPtr<Abstract> after = local.lock();
    if (after.Ptr() != before.Ptr())
        *handle = detail::HandleAs<T>(after);
}

template <class T>
void Serial::SerializeChildren(
    const char* name, Array<StrongPtr<T>>* children, StrongPtr<TypeNode> type, Creator creator)
{
    Array<StrongPtr<Abstract>> local(children->begin(), children->end());
    SerializeChildren(name, &local, std::move(type), creator, sizeof(T));
    children->resize(local.size());
    for (size_t i = 0; i < local.size(); ++i) {
        if (local[i].Ptr() != (*children)[i].Ptr())
            (*children)[i] = detail::HandleAs<T>(local[i]);
    }
}

template <class T>
void Serial::SerializeChildren(const char* name, Array<WeakPtr<T>>* children, StrongPtr<TypeNode> type)
{
    Array<WeakPtr<Abstract>> local(children->begin(), children->end());
    SerializeChildren(name, &local, std::move(type));
    children->resize(local.size());
    for (size_t i = 0; i < local.size(); ++i)
        (*children)[i] = detail::HandleAs<T>(local[i].lock());
}

template <class T> void Serial::SerializeDynamicChildren(const char* name, Array<StrongPtr<T>>* children)
{
    Array<StrongPtr<Abstract>> local(children->begin(), children->end());
    SerializeDynamicChildren(name, &local, T::sType.lock(), sizeof(T));
    children->resize(local.size());
    for (size_t i = 0; i < local.size(); ++i) {
        if (local[i].Ptr() != (*children)[i].Ptr())
            (*children)[i] = detail::HandleAs<T>(local[i]);
    }
}

} // namespace QEN
