// Game::PhysicsShape: one collision shape placed on an object (the shape is shared with its owner).
#pragma once

#include "API/Game/GameTypeNames.h"
#include "API/Game/physics/Shape.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "Base/Ptr.h"
#include "Base/Serial.h"

namespace Game {

class PhysicsShape {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;

    bool operator==(const PhysicsShape& other) const
    {
        return Shape == other.Shape && Offset == other.Offset && Orientation == other.Orientation;
    }

    void Serialize(QEN::Serial* serial)
    {
        const Root::Vector3 zero;
        const Root::Vector4 identity;
        serial->SerializeMember("Offset", &Offset, &zero);
        serial->SerializeMember("Orientation", &Orientation, &identity);
    }

    QEN::StrongPtr<Game::Shape> Shape;
    Root::Vector3 Offset;
    Root::Vector4 Orientation;
};

} // namespace Game
