// The listener: two module values that the module tick hands to the audio library's one listener.
#include "API/Audio/Audio.h"

#include "API/Root/tree/APINode.h"
#include "API/Root/values/Matrix4x4.h"
#include "Audio/AudioHandles.gen.h"
#include "Engine/ApiBuilder.h"

#include <SFML/Audio/Listener.hpp>

namespace Audio {

Root::Vector3 ListenerPosition;
Root::Vector4 ListenerOrientation;

void Func_Tick()
{
    const Root::Matrix4x4 rotation = Root::Matrix4x4::CreateRotationQuaternion(ListenerOrientation);
    const Root::Vector3 direction = rotation.TransformDirection(Root::Vector3(1.0f, 0.0f, 0.0f));
    sf::Listener::setPosition(ListenerPosition.X, ListenerPosition.Y, ListenerPosition.Z);
    sf::Listener::setDirection(direction.X, direction.Y, direction.Z);
    // The orientation turns only the direction: up stays fixed.
    sf::Listener::setUpVector(0.0f, 0.0f, -1.0f);
}

Root::Callback Func__Callback_Tick()
{
    QEN::StrongPtr<Root::APINode> function = QEN::gAPI ? g_function_Audio_Tick : nullptr;
    if (!function)
        return Root::Callback();
    return Root::Callback(function, Root::StreamMemory(), nullptr);
}

} // namespace Audio
