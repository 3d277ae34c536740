// Helpers the sprite classes share: null elements of stored arrays, object-array equality and clones, and the
// orientation distance and mirroring of sequence facings.
#pragma once

#include "API/Root/tree/APINode.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/Log.h"
#include "Base/Ptr.h"

namespace Game {

// A null element of an array that scripts or stored files can fill: reported once per walk, then skipped.
inline void ReportNullElement(const char* array)
{
    QEN::LogError(String("Null element skipped in ") + array + ".");
}

// Drops the null elements a stored file left (an element of an unknown type), with one report.
template <class T> void DropNullElements(QEN::Array<QEN::StrongPtr<T>>& array, const char* name)
{
    const size_t before = array.size();
    std::erase_if(array, [](const QEN::StrongPtr<T>& element) { return !element; });
    if (array.size() != before)
        ReportNullElement(name);
}

// The same object, or two objects of the same type that the type's equality (else their instance values) finds equal.
template <class T> bool ObjectsEqual(const QEN::StrongPtr<T>& a, const QEN::StrongPtr<T>& b)
{
    if (a.Ptr() == b.Ptr())
        return true;
    if (!a || !b)
        return false;
    QEN::StrongPtr<Root::APINode> type = Root::NodeOf(a->GetType());
    if (type.Ptr() != Root::NodeOf(b->GetType()).Ptr())
        return false;
    if (type && type->Get_EqualFunction())
        return type->Get_EqualFunction()(a.Ptr(), b.Ptr());
    return a->MatchEntries(*b);
}

template <class T>
bool ObjectArraysEqual(const QEN::Array<QEN::StrongPtr<T>>& a, const QEN::Array<QEN::StrongPtr<T>>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!ObjectsEqual(a[i], b[i]))
            return false;
    return true;
}

// Element-wise clones; a null element stays null.
template <class T> QEN::Array<QEN::StrongPtr<T>> CloneElements(const QEN::Array<QEN::StrongPtr<T>>& source)
{
    QEN::Array<QEN::StrongPtr<T>> copies;
    copies.reserve(source.size());
    for (const QEN::StrongPtr<T>& element : source)
        copies.push_back(element ? QEN::StaticCast<T>(element->AbstractClone()) : QEN::StrongPtr<T>());
    return copies;
}

// The distance of two rotations: 0 for the same facing, pi for half a turn apart.
inline float OrientationDistance(const Root::Vector4& a, const Root::Vector4& b)
{
    return Root::Vector4::AngleDifferenceQuaternion(a, b, true);
}

// The facing mirrored on the flagged axes: its forward (+X) and up (+Z) directions negated there, then looked at.
void FlipOrientation(Root::Vector4& orientation, bool flipX, bool flipY, bool flipZ);

} // namespace Game
