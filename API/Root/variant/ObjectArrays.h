// Equality of object handles and of arrays of handles or records, and moving one element of an array.
#pragma once

#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/Assert.h"

#include <cstdint>
#include <utility>

namespace Root {

// Same object, or both set with the same run-time type and equal by that type's equality.
bool ObjectEquals(const QEN::StrongPtr<QEN::Abstract>& a, const QEN::StrongPtr<QEN::Abstract>& b);

template <class T, class U> bool ObjectEquals(const QEN::StrongPtr<T>& a, const QEN::StrongPtr<U>& b)
{
    return ObjectEquals(QEN::StrongPtr<QEN::Abstract>(a), QEN::StrongPtr<QEN::Abstract>(b));
}

// count -1 compares whole arrays of equal size; otherwise both need at least count elements.
template <class T> bool ArrayObjectEquals(const QEN::Array<T>& a, const QEN::Array<T>& b, int32_t count)
{
    size_t n = 0;
    if (count < 0) {
        if (a.size() != b.size())
            return false;
        n = a.size();
    } else {
        n = static_cast<size_t>(count);
        if (a.size() < n || b.size() < n)
            return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!ObjectEquals(a[i], b[i]))
            return false;
    }
    return true;
}

template <class T> bool ArrayEquals(const QEN::Array<T>& a, const QEN::Array<T>& b, int32_t count)
{
    size_t n = 0;
    if (count < 0) {
        if (a.size() != b.size())
            return false;
        n = a.size();
    } else {
        n = static_cast<size_t>(count);
        if (a.size() < n || b.size() < n)
            return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Neighbours are swapped one by one, so handles keep their objects and counts.
template <class T> void MoveArrayElement(QEN::Array<T>& children, uint32_t indexSource, uint32_t indexDestination)
{
    if (indexSource >= children.size())
        QEN::FailAssertion("indexSource < children.size()");
    if (indexDestination >= children.size())
        QEN::FailAssertion("indexDestination < children.size()");
    for (uint32_t i = indexSource; i < indexDestination; ++i)
        std::swap(children[i], children[i + 1]);
    for (uint32_t i = indexSource; i > indexDestination; --i)
        std::swap(children[i], children[i - 1]);
}

} // namespace Root
