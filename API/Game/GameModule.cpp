// The Game module's single registration table; each class's row gains its binding when the class is built.
#include "API/Game/GameModule.h"

#include "API/Game/Actor.h"
#include "API/Game/ActorLayer.h"
#include "API/Game/ActorPose.h"
#include "API/Game/Camera.h"
#include "API/Game/Config.h"
#include "API/Game/ConfigCanvas.h"
#include "API/Game/GameCanvas.h"
#include "API/Game/GameCursor.h"
#include "API/Game/GameState.h"
#include "API/Game/GameTypes.h"
#include "API/Game/Hologram.h"
#include "API/Game/Input.h"
#include "API/Game/Keybind.h"
#include "API/Game/Keybinds.h"
#include "API/Game/KeybindsData.h"
#include "API/Game/Label.h"
#include "API/Game/Light.h"
#include "API/Game/Location.h"
#include "API/Game/Object.h"
#include "API/Game/Physics.h"
#include "API/Game/PhysicsForce.h"
#include "API/Game/PhysicsShape.h"
#include "API/Game/RenderGroup.h"
#include "API/Game/ResourceHologramParametersMetadata.h"
#include "API/Game/Scene.h"
#include "API/Game/SceneResource.h"
#include "API/Game/SerialSelfTestActor.h"
#include "API/Game/Shape.h"
#include "API/Game/Speaker.h"
#include "API/Game/Sprite.h"
#include "API/Game/SpriteModelTextures.h"
#include "API/Game/Tilepatch.h"
#include "API/Game/View.h"
#include "API/Root/APINode.h"
#include "API/Root/SystemInfo.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"

#include <iterator>

namespace Game {

void BindTypeRows(const TypeRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (rows[i].bind) {
            rows[i].bind(rows[i].name);
            continue;
        }
        QEN::WeakPtr<Root::APINode> unbuilt;
        QEN::gAPI->BindType(rows[i].name, unbuilt, {});
    }
}

void RegisterTypes()
{
    // A project without the Game plug-in has none of its nodes: nothing to bind, and nothing is missing.
    if (!QEN::gAPI || !QEN::gAPI->Find("Game"))
        return;
    size_t count = 0;
    const TypeRow* rows = TypeRows(count);
    BindTypeRows(rows, count);
    // Root.TestSerial walks an actor's layers through the module's step.
    InstallSerialSelfTestSteps();
    InstallSpriteModelTextures();
}

void RegisterResourceURI(const QEN::WeakPtr<Root::APINode>& type, Root::APINode::FindURIFunctionType findURI)
{
    if (QEN::StrongPtr<Root::APINode> node = type.lock()) {
        node->Set_FindURI(findURI);
        return;
    }
    QEN::LogError("Type is not registered.");
}

// Each resource class installs its look-up between its Finish and FindURI records.
void RegisterKeybindsURI(const QEN::StrongPtr<Root::APINode>&)
{
    RegisterResourceURI(Keybinds::sType, &Keybinds::Func_FindURI);
}

void RegisterSpriteURI(const QEN::StrongPtr<Root::APINode>&)
{
    RegisterResourceURI(Sprite::sType, &Sprite::Func_FindURI);
}

void RegisterSceneResourceURI(const QEN::StrongPtr<Root::APINode>&)
{
    RegisterResourceURI(SceneResource::sType, &SceneResource::Func_FindURI);
}

QEN::StrongPtr<GameState> State()
{
    if (!QEN::gEngine || Root::SystemInfo::State != Root::Enum_SystemState::E_Running)
        return nullptr;
    return GameState::FromAppScope();
}

// RegisterMembers is generated from the description (the GameGlue library).

} // namespace Game
