// Operations over arrays of object handles that compare by the object each handle names (a weak handle whose object
// is gone names none), used by the scenes, views, scene resources and locations.
#pragma once

#include "Base/Array.h"
#include "Base/Assert.h"
#include "Base/CheckPointer.h"
#include "Base/FailCheck.h"
#include "Base/Log.h"
#include "Base/Ptr.h"
#include "Base/Serial.h"
#include "Root/RootEnums.gen.h"

#include <algorithm>
#include <cstdint>

namespace Game {

template <class H> auto HandleObject(const H& handle)
{
    if constexpr (requires { handle.lock(); })
        return handle.lock().Ptr();
    else
        return handle.Ptr();
}

// The position of the first entry naming the same object, or -1.
template <class H, class K> int32_t FindHandle(const QEN::Array<H>& array, const K& handle)
{
    const void* wanted = HandleObject(handle);
    for (size_t i = 0; i < array.size(); ++i)
        if (static_cast<const void*>(HandleObject(array[i])) == wanted)
            return int32_t(i);
    return -1;
}

template <class H, class K> bool ArrayContains(const QEN::Array<H>& array, const K& handle)
{
    return FindHandle(array, handle) >= 0;
}

// All entries with count -1 (the sizes must match), else the first count, which both arrays must hold.
template <class H, class K> bool ArrayEquals(const QEN::Array<H>& a, const QEN::Array<K>& b, int32_t count)
{
    if (count == -1) {
        if (a.size() != b.size())
            return false;
        count = int32_t(a.size());
    } else if (count < 0 || a.size() < size_t(count) || b.size() < size_t(count)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
        if (static_cast<const void*>(HandleObject(a[size_t(i)]))
            != static_cast<const void*>(HandleObject(b[size_t(i)])))
            return false;
    return true;
}

template <class T> QEN::Array<QEN::StrongPtr<T>> MakeStrongArray(const QEN::Array<QEN::WeakPtr<T>>& weak)
{
    QEN::Array<QEN::StrongPtr<T>> strong;
    strong.reserve(weak.size());
    for (const QEN::WeakPtr<T>& entry : weak)
        strong.push_back(entry.lock());
    return strong;
}

// The movement of an object resource's move action: Front to the end (+2), Forward (+1), Backward (-1), Back to the
// start (-2).
inline int32_t Movement(Root::Enum_ObjectResourceMoveAction action)
{
    switch (action) {
    case Root::Enum_ObjectResourceMoveAction::E_Front:
        return 2;
    case Root::Enum_ObjectResourceMoveAction::E_Forward:
        return 1;
    case Root::Enum_ObjectResourceMoveAction::E_Backward:
        return -1;
    case Root::Enum_ObjectResourceMoveAction::E_Back:
        return -2;
    }
    return 0;
}

// Moves the object one place (+1, -1) or to an end (+2, -2); the others keep their order.
template <class T>
void MoveArrayElement(QEN::Array<QEN::StrongPtr<T>>& array, const QEN::StrongPtr<T>& object, int32_t movement)
{
    const int32_t index = FindHandle(array, object);
    // The object comes from the caller (a script's list of objects to move): one not in the array moves nothing.
    if (index < 0) {
        QEN::FailCheck("index != INVALID");
        return;
    }
    const auto at = array.begin() + index;
    switch (movement) {
    case 1:
        if (size_t(index) + 1 < array.size())
            std::iter_swap(at, at + 1);
        break;
    case 2:
        std::rotate(at, at + 1, array.end());
        break;
    case -1:
        if (index > 0)
            std::iter_swap(at, at - 1);
        break;
    case -2:
        std::rotate(array.begin(), at, at + 1);
        break;
    default:
        QEN::LogError("Invalid array movement.");
        break;
    }
}

// One weak member in the stored form: written when its object is alive, read back empty when absent.
template <class T>
void SerializeWeakMember(QEN::Serial& serial, const char* name, QEN::WeakPtr<T>& member, bool element)
{
    int32_t present = member.lock() ? 1 : 0;
    serial.Begin(name, &present, false, false);
    if (!serial.IsParenting()) {
        QEN::WeakPtr<QEN::Abstract> handle = member.lock();
        if (present) {
            serial.SerializeWeak(name, &handle, element);
            serial.Next(name, 0, false);
        } else {
            handle.reset();
            serial.SerializeWeak(name, &handle, element);
        }
        QEN::StrongPtr<QEN::Abstract> read = handle.lock();
        member = read ? QEN::StaticCast<T>(read) : QEN::StrongPtr<T>();
    }
    serial.End(name, false);
}

} // namespace Game
