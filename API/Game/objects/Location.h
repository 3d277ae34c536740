// Game::Location: a position in a given scene, a value for project scripts.
#pragma once

#include "API/Game/GameTypeNames.h"
#include "API/Root/values/Vector3.h"
#include "Base/Ptr.h"
#include "Base/Serial.h"

namespace Game {

class Scene;

class Location {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;

    Location() = default;
    Location(QEN::WeakPtr<Game::Scene> scene, const Root::Vector3& position)
        : Scene(scene.lock())
        , Position(position)
    {
    }

    // Scenes that are gone compare as no scene.
    bool operator==(const Location& other) const
    {
        return Scene.lock().Ptr() == other.Scene.lock().Ptr() && Position == other.Position;
    }

    void Serialize(QEN::Serial* serial);

    QEN::WeakPtr<Game::Scene> Scene;
    Root::Vector3 Position;
};

} // namespace Game
