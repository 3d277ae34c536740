// Game::ActorLayer: the stored form, with the sprite as a resource reference.
#include "API/Game/objects/ActorLayer.h"

#include "API/Game/GameTypes.h"
#include "API/Game/objects/Object.h"
#include "API/Game/sprites/Sprite.h"

namespace Game {

void ActorLayer::Serialize(QEN::Serial* serial)
{
    // SerializeResource takes a handle to QEN::Abstract, so the sprite travels through a local;
    // only a read casts it back into Sprite.
    QEN::WeakPtr<QEN::Abstract> sprite = Sprite.lock();
    serial->SerializeResource("Sprite", &sprite, Root::NodeOf(Game::Sprite::sType), String(), nullptr, false);
    if (!serial->IsWriting())
        Sprite = CastTo<Game::Sprite>(sprite.lock());
    // The fallbacks 0, white and -1 match the header's initialisers and have to change together
    // with them.
    const Root::ColorHDR white(1, 1, 1, 1);
    serial->Serialize("Tile", &Tile, 0);
    serial->SerializeMember("TintColor", &TintColor, &white);
    serial->Serialize("Attachment", &Attachment, -1);
}

} // namespace Game
