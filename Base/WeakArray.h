// Operations on arrays of weak handles, such as the registry lists scripts insert into.
#pragma once

#include "Base/Array.h"
#include "Base/Ptr.h"

namespace QEN {

// Inserts value before the first entry that refers to the same object as before; nothing when none does.
template <class T> void InsertBeforeEntry(Array<WeakPtr<T>>& items, const WeakPtr<T>& before, const WeakPtr<T>& value)
{
    const T* target = before.lock().Ptr();
    for (int32_t index = 0; index < int32_t(items.size()); ++index) {
        if (items[size_t(index)].lock().Ptr() == target) {
            items.InsertAt(index, value);
            return;
        }
    }
}

} // namespace QEN
