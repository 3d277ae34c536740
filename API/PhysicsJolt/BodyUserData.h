// PhysicsJolt::BodyUserData: the link record a body carries as its user data, leading back to its scene object.
#pragma once

#include "API/Game/objects/Object.h"
#include "Base/Ptr.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {
class APINode;
} // namespace Root

namespace PhysicsJolt {

struct BodyUserData {
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    // A record stores nothing of its own.
    void Serialize(QEN::Serial*) { }

    // Same object, or both gone.
    bool operator==(const BodyUserData& other) const { return Object.lock() == other.Object.lock(); }

    QEN::WeakPtr<Game::Object> Object;
};

} // namespace PhysicsJolt
