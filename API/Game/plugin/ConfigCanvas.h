// Game::ConfigCanvas: one configured game canvas: the GUI canvas control it binds and the scenes shown on it.
#pragma once

#include "API/Game/GameTypeNames.h"
#include "API/Root/resources/Resource.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/Serial.h"
#include "Base/String.h"

namespace Root {
class APINode;
} // namespace Root

namespace Game {

// A reference to a resource of any class, as the stored reference arrays carry them.
using SceneResourceHandle = QEN::WeakPtr<Root::Resource>;

class ConfigCanvas {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static QEN::WeakPtr<Root::APINode> GetType() { return sType; }

    void Serialize(QEN::Serial* serial);

    // Scenes compare by the resources they lock to; two expired entries at one place are equal.
    bool operator==(const ConfigCanvas& other) const;

    String ControlName;
    QEN::Array<QEN::WeakPtr<SceneResource>> Scenes;
};

// All elements with count -1 (the lengths must match), else the first count, which both arrays must hold; elements
// compare by their own inequality.
template <class T> bool ValueArrayEquals(const QEN::Array<T>& a, const QEN::Array<T>& b, int32_t count)
{
    if (count == -1) {
        if (a.size() != b.size())
            return false;
        count = int32_t(a.size());
    } else if (count < 0 || a.size() < size_t(count) || b.size() < size_t(count)) {
        return false;
    }
    for (size_t i = 0; i < size_t(count); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Reads or writes an array of resource references of the type named by the URI (an empty array is not written).
void SerializeResourceReferences(
    QEN::Serial* serial, const char* name, QEN::Array<SceneResourceHandle>* scenes, const char* typeURI);

// The same for references held as handles of their class R; a reference read to an object of another class is
// empty.
template <class R>
void SerializeResourceReferences(
    QEN::Serial* serial, const char* name, QEN::Array<QEN::WeakPtr<R>>* list, const char* typeURI)
{
    QEN::Array<SceneResourceHandle> references(list->begin(), list->end());
    SerializeResourceReferences(serial, name, &references, typeURI);
    if (serial->IsWriting())
        return;
    list->clear();
    for (const SceneResourceHandle& reference : references) {
        QEN::StrongPtr<Root::Resource> resource = reference.lock();
        list->push_back(dynamic_cast<R*>(resource.Ptr()) ? QEN::StaticCast<R>(resource) : nullptr);
    }
}

} // namespace Game
