/*
 * Passes a location's scene reference and position through a serializer, with the origin as
 * default position.
 */
#include "API/Game/objects/Location.h"

#include "API/Game/scene/Scene.h"

namespace Game {

void Location::Serialize(QEN::Serial* serial)
{
    serial->SerializePointer("Scene", &Scene, Root::NodeOf(Game::Scene::sType), false);
    const Root::Vector3 zero;
    serial->SerializeMember("Position", &Position, &zero);
}

} // namespace Game
