// Game::ActorPose: the playback state of one pose of an actor.
#pragma once

#include "API/Game/GameTypeNames.h"
#include "Base/Ptr.h"
#include "Base/Serial.h"

#include <cstdint>

namespace Game {

// Counter is compared and stored like the other members but is no constructor argument, so a newly
// built pose starts it at 0.
class ActorPose {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;

    ActorPose() = default;
    // A name alone gives speed 1 and zeros elsewhere. The constructor is not explicit, so a String
    // also converts to a pose implicitly.
    ActorPose(String name, float speed = 1.0f, float time = 0.0f, int32_t limit = 0, float endTime = 0.0f,
        float duration = 0.0f)
        : Name(std::move(name))
        , Speed(speed)
        , Time(time)
        , Limit(limit)
        , EndTime(endTime)
        , Duration(duration)
    {
    }

    // Floats are compared exactly: poses whose Time differs by the smallest step are unequal.
    bool operator==(const ActorPose& other) const
    {
        return Name == other.Name && Speed == other.Speed && Time == other.Time && Limit == other.Limit
            && EndTime == other.EndTime && Duration == other.Duration && Counter == other.Counter;
    }

    // The fallbacks repeat the member initialisers below; change both together.
    void Serialize(QEN::Serial* serial)
    {
        serial->Serialize("Name", &Name, String());
        serial->Serialize("Speed", &Speed, 1.0f);
        serial->Serialize("Time", &Time, 0.0f);
        serial->Serialize("Limit", &Limit, 0);
        serial->Serialize("EndTime", &EndTime, 0.0f);
        serial->Serialize("Duration", &Duration, 0.0f);
        serial->Serialize("Counter", &Counter, 0);
    }

    String Name;
    float Speed = 1.0f;
    float Time = 0.0f;
    int32_t Limit = 0;
    float EndTime = 0.0f;
    float Duration = 0.0f;
    int32_t Counter = 0;
};

} // namespace Game
