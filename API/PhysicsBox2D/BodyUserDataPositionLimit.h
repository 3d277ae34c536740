// PhysicsBox2D::BodyUserDataPositionLimit: how far a body may go along the off-plane axis, relative to another object
// it touches.
#pragma once

#include "API/PhysicsBox2D/PhysicsBox2DTypeNames.h"
#include "Base/Ptr.h"

namespace Game {
class Object;
} // namespace Game

namespace QEN {
class Serial;
} // namespace QEN

namespace PhysicsBox2D {

class BodyUserDataPositionLimit {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    // Objects that are gone compare as no object; a NaN bound equals nothing.
    bool operator==(const BodyUserDataPositionLimit& other) const
    {
        return Object.lock().Ptr() == other.Object.lock().Ptr() && Minimum == other.Minimum && Maximum == other.Maximum;
    }

    // The limits live only while their contact does: nothing of them is stored.
    void Serialize(QEN::Serial*) { }

    QEN::WeakPtr<Game::Object> Object;
    float Minimum = 0.0f;
    float Maximum = 0.0f;
};

} // namespace PhysicsBox2D
