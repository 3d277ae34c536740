// The sprite fixture with actors made of layers; the loaded sprite resources they show come from SpriteBuilders.h.
#pragma once

#include "tests/API/Game/sprites/SpriteBuilders.h"
#include "tests/API/Game/sprites/SpriteFixture.h"

#include "API/Game/objects/Actor.h"
#include "API/Game/sprites/Sprite.h"

#include <vector>

namespace GameTest {

class ActorFixture : public SpriteFixture {
protected:
    static Game::ActorLayer Layer(const QEN::StrongPtr<Game::Sprite>& sprite, int32_t tile, int32_t attachment = -1)
    {
        return Game::ActorLayer(sprite, tile, Root::ColorHDR(1, 1, 1, 1), attachment);
    }
    static QEN::StrongPtr<Game::Actor> MakeActor(const std::vector<Game::ActorLayer>& layers)
    {
        QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
        actor->Layers.assign(layers.begin(), layers.end());
        return actor;
    }
};

} // namespace GameTest
