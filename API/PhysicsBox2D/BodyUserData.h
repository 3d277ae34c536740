// PhysicsBox2D::BodyUserData: the record a Box2D body carries back to its object: the object's collision box in its
// own space and the off-plane limits of the contacts it is in.
#pragma once

#include "API/Game/physics/Shape.h"
#include "API/PhysicsBox2D/BodyUserDataPositionLimit.h"
#include "API/Root/values/Box.h"
#include "Base/Array.h"

namespace PhysicsBox2D {

class BodyUserData {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    bool operator==(const BodyUserData& other) const;

    // A record describes a live body: nothing of it is stored.
    void Serialize(QEN::Serial*) { }

    void Func__SetAt_Shapes(int32_t index, const QEN::WeakPtr<Game::Shape>& shape) { Shapes.at(index) = shape; }
    void Func__SetAt_PositionLimits(int32_t index, const BodyUserDataPositionLimit& limit)
    {
        PositionLimits.at(index) = limit;
    }
    // Puts item before the first element naming the same shape as before; nothing happens when none does.
    void Func__Insert_Shapes(const QEN::WeakPtr<Game::Shape>& before, const QEN::WeakPtr<Game::Shape>& item);

    QEN::WeakPtr<Game::Object> Object;
    Root::Box BoundingBox;
    QEN::Array<QEN::WeakPtr<Game::Shape>> Shapes;
    QEN::Array<BodyUserDataPositionLimit> PositionLimits;
};

} // namespace PhysicsBox2D
