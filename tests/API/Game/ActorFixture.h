// The sprite fixture with actors: sprite resources that hold a given data object, and actors made of layers.
#pragma once

#include "SpriteFixture.h"

#include "API/Game/Actor.h"
#include "API/Game/Sprite.h"
#include "API/Root/RFInternal.h"

#include <vector>

namespace GameTest {

// A loaded sprite resource whose object is the data.
inline QEN::StrongPtr<Game::Sprite> MakeSprite(const QEN::StrongPtr<Game::SpriteData>& data)
{
    QEN::StrongPtr<Game::Sprite> sprite = Game::Sprite::Func__New();
    sprite->AddFormat(Root::RFInternal::Func__New());
    sprite->Set_Type(Game::SpriteData::sType.lock());
    sprite->Set_Object(data);
    return sprite;
}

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
