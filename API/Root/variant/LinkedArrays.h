// Placing an element into an array whose elements refer back to their owner: the element lands where the array
// operation puts it and is then linked. Bad indices follow the checked array's rules.
#pragma once

#include "Base/Array.h"

#include <cstdint>

namespace Root::LinkedArrays {

// Inserts at the index; the array reports a bad index and appends, and the element linked is the one that landed.
template <class E, class Link> void InsertAt(QEN::Array<E>& array, int32_t index, const E& value, Link link)
{
    const int32_t size = int32_t(array.size());
    const int32_t at = index >= 0 && index <= size ? index : size;
    array.InsertAt(index, value);
    link(array[size_t(at)]);
}

// Inserts in front of the first element that `same` matches; nothing without a match.
template <class E, class Same, class Link>
void InsertBefore(QEN::Array<E>& array, const E& existing, const E& value, Same same, Link link)
{
    for (size_t i = 0; i < array.size(); ++i) {
        if (same(array[i], existing)) {
            InsertAt(array, int32_t(i), value, link);
            return;
        }
    }
}

// Replaces the element at the index; a bad index is reported by the checked access and changes nothing.
template <class E, class Link> void SetAt(QEN::Array<E>& array, int32_t index, const E& value, Link link)
{
    if (uint32_t(index) >= uint32_t(array.size())) {
        array.at(index);
        return;
    }
    array[size_t(index)] = value;
    link(array[size_t(index)]);
}

template <class E> int32_t BackIndex(const QEN::Array<E>& array, int32_t index)
{
    return int32_t(array.size()) - 1 - index;
}

} // namespace Root::LinkedArrays
