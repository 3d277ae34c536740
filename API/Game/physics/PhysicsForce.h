// Game::PhysicsForce: one timed push of an object (velocity, seconds left, constant).
#pragma once

#include "API/Game/GameTypeNames.h"
#include "API/Root/values/Vector3.h"
#include "Base/Ptr.h"
#include "Base/Serial.h"

namespace Game {

class PhysicsForce {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;

    // Values are compared exactly, the time left included: the same velocity with 0.5 s and with
    // 0.4 s left makes two unequal forces.
    bool operator==(const PhysicsForce& other) const
    {
        return Velocity == other.Velocity && Time == other.Time && Constant == other.Constant;
    }

    void Serialize(QEN::Serial* serial)
    {
        // These fallbacks repeat the members' initial values, so a change to one has to be made to
        // the other.
        const Root::Vector3 zero;
        serial->SerializeMember("Velocity", &Velocity, &zero);
        serial->Serialize("Time", &Time, 0.0f);
        serial->Serialize("Constant", &Constant, false);
    }

    Root::Vector3 Velocity;
    float Time = 0.0f;
    bool Constant = false;
};

} // namespace Game
