// The Game module's single registration table; each class's row gains its binding when the class is built.
#include "API/Game/GameModule.h"

#include "API/Game/GameTypes.h"
#include "API/Game/input/GameCursor.h"
#include "API/Game/input/Input.h"
#include "API/Game/input/Keybind.h"
#include "API/Game/input/Keybinds.h"
#include "API/Game/input/KeybindsData.h"
#include "API/Game/objects/Actor.h"
#include "API/Game/objects/ActorLayer.h"
#include "API/Game/objects/ActorPose.h"
#include "API/Game/objects/Camera.h"
#include "API/Game/objects/Hologram.h"
#include "API/Game/objects/Label.h"
#include "API/Game/objects/Light.h"
#include "API/Game/objects/Location.h"
#include "API/Game/objects/Object.h"
#include "API/Game/objects/SerialSelfTestActor.h"
#include "API/Game/objects/Speaker.h"
#include "API/Game/objects/Tilepatch.h"
#include "API/Game/physics/Physics.h"
#include "API/Game/physics/PhysicsForce.h"
#include "API/Game/physics/PhysicsShape.h"
#include "API/Game/physics/Shape.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/plugin/ConfigCanvas.h"
#include "API/Game/plugin/GameState.h"
#include "API/Game/scene/RenderGroup.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/scene/SceneResource.h"
#include "API/Game/sprites/ResourceHologramParametersMetadata.h"
#include "API/Game/sprites/Sprite.h"
#include "API/Game/sprites/SpriteModelTextures.h"
#include "API/Game/view/GameCanvas.h"
#include "API/Game/view/View.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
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
    // The two abstract classes have no value of their own: no copy of one is made, and no two of them are equal,
    // not even one with itself (their derived classes copy and compare for themselves).
    for (const QEN::WeakPtr<QEN::TypeNode>* type : { &Shape::sType, &Physics::sType }) {
        if (QEN::StrongPtr<Root::APINode> node = Root::NodeOf(*type)) {
            node->Set_CopyFunction([](const void*) -> void* { return nullptr; });
            node->Set_ReleaseFunction(nullptr);
            node->Set_EqualFunction([](const void*, const void*) { return false; });
        }
    }
    // Root.TestSerial walks an actor's layers through the module's step.
    InstallSerialSelfTestSteps();
    InstallSpriteModelTextures();
}

void RegisterResourceURI(const QEN::WeakPtr<QEN::TypeNode>& type, Root::APINode::FindURIFunctionType findURI)
{
    if (QEN::StrongPtr<Root::APINode> node = Root::NodeOf(type)) {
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
