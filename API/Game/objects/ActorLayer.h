// Game::ActorLayer: one sprite layer of an actor (the sprite is held weakly).
#pragma once

#include "API/Game/GameTypeNames.h"
#include "API/Root/values/ColorHDR.h"
#include "Base/Ptr.h"
#include "Base/Serial.h"

#include <cstdint>

namespace Game {

class Sprite;

class ActorLayer {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;

    ActorLayer() = default;
    ActorLayer(QEN::WeakPtr<Game::Sprite> sprite, int32_t tile, Root::ColorHDR tint = Root::ColorHDR(1, 1, 1, 1),
        int32_t attachment = -1)
        : Sprite(std::move(sprite))
        , Tile(tile)
        , TintColor(tint)
        , Attachment(attachment)
    {
    }

    bool operator==(const ActorLayer& other) const
    {
        return Sprite.Block() == other.Sprite.Block() && Tile == other.Tile && TintColor == other.TintColor
            && Attachment == other.Attachment;
    }

    // The sprite is stored by its URI.
    void Serialize(QEN::Serial* serial);

    QEN::WeakPtr<Game::Sprite> Sprite;
    int32_t Tile = 0;
    Root::ColorHDR TintColor { 1, 1, 1, 1 };
    int32_t Attachment = -1;
};

} // namespace Game
