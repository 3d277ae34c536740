// The tree the Game targets read into: the Root, GUI, OpenGL, Audio and Game descriptions with their types and
// members bound in the start-up's order, a running client with an engine, and the Game classes a package stores.
#pragma once

#include "FuzzSupport.h"

#include "API/Audio/AudioModule.h"
#include "API/GUI/GUIModule.h"
#include "API/Game/GameModule.h"
#include "API/Game/GameTypes.h"
#include "API/Game/input/KeybindsData.h"
#include "API/Game/objects/Hologram.h"
#include "API/Game/objects/Label.h"
#include "API/Game/objects/Object.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/sprites/HologramParameters.h"
#include "API/Game/sprites/ResourceHologramParametersMetadata.h"
#include "API/Game/sprites/SpriteAnimation.h"
#include "API/Game/sprites/SpriteAsset.h"
#include "API/Game/sprites/SpriteData.h"
#include "API/Game/sprites/SpritePose.h"
#include "API/Game/sprites/SpriteSequence.h"
#include "API/Game/sprites/SpriteSequenceKey.h"
#include "API/Game/sprites/SpriteSequenceTrack.h"
#include "API/Game/sprites/SpriteTile.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/Root/RootModule.h"
#include "API/Root/project/Project.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"

#include <memory>

namespace QENFuzz {

namespace detail {
void FillTypeCaches();
} // namespace detail

// Once per process. The engine stays for the process: the objects read register with it as the player's do.
inline void UseGameTree()
{
    if (QEN::gAPI)
        return;
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
    Root::SystemInfo::TickInterval = 0.01;
    UseModuleTree({ { "API/GUI/GUI.xml", GUI::RegisterTypes, GUI::RegisterMembers },
        { "API/OpenGL/OpenGL.xml", OpenGL::RegisterTypes, OpenGL::RegisterMembers },
        { "API/Audio/Audio.xml", Audio::RegisterTypes, Audio::RegisterMembers },
        { "API/Game/Game.xml", Game::RegisterTypes, Game::RegisterMembers } });
    Root::MakeFormatPrototypes();
    static std::unique_ptr<QEN::Engine> engine = std::make_unique<QEN::Engine>();
    QEN::gEngine = engine.get();
    engine->RegisterType(QEN::gAPI->GetRoot());
    // The running project: the Game plug-in configured with its defaults, as sprites and scenes look it up.
    static QEN::StrongPtr<Root::Project> project = Root::Project::Func__New();
    project->Plugins.push_back({ {}, Game::Config::Func__New() });
    Root::SystemInfo::Set_AppProject(project);
    detail::FillTypeCaches();
}

// Between inputs, what the player keeps for its whole run: the built hologram models only the cache holds, and the
// placeholders of resources named but not found, which would carry one input's references into the next; and the
// waits each scene registers for the frame tick, which the player's next tick settles and no tick runs here.
inline void ForgetGameCaches()
{
    Game::HologramParameters::ManagedHolograms.clear();
    Root::SystemInfo::UnresolvedResources.Clear();
    Root::SystemInfo::WaitCallbacks.clear();
}

// The Game classes whose objects reach the player in a package's resources; the targets pick one by index.
inline constexpr const char* kGameClasses[] = {
    "Game.Sprite",
    "Game.SpriteData",
    "Game.SpriteTile",
    "Game.SpritePose",
    "Game.SpriteSequence",
    "Game.SpriteSequenceTrack",
    "Game.SpriteSequenceKey",
    "Game.SpriteAnimation",
    "Game.SpriteAnimationFrame",
    "Game.SpriteAsset",
    "Game.ShapeBox",
    "Game.ShapeCapsule",
    "Game.Object",
    "Game.Actor",
    "Game.Tilepatch",
    "Game.Hologram",
    "Game.Label",
    "Game.Light",
    "Game.Camera",
    "Game.Speaker",
    "Game.Scene",
    "Game.View",
    "Game.SceneResource",
    "Game.Keybinds",
    "Game.KeybindsData",
    "Game.Keybind",
    "Game.Config",
    "Game.ResourceHologramParametersMetadata",
};
inline constexpr size_t kGameClassCount = sizeof kGameClasses / sizeof kGameClasses[0];

namespace detail {

// The serializers keep what they learn of each class for the process. Learnt here, before the first input, an input
// that meets a class first does not end holding more memory than it started with, which libFuzzer would count
// towards turning its leak checks off.
inline void FillTypeCaches()
{
    for (const char* name : kGameClasses) {
        QEN::StrongPtr<Root::APINode> type = QEN::gAPI->Find(name);
        QEN::StrongPtr<QEN::Abstract> object = type ? type->Func_New() : nullptr;
        if (!object)
            continue;
        Store(*object, StoreAgain::XmlAndBinary);
        String written;
        QEN::SerialBinaryWrite writer(&written);
        object->Serialize(&writer);
        QEN::StrongPtr<QEN::Abstract> again = type->Func_New();
        QEN::SerialBinaryRead reader(&written);
        again->Serialize(&reader);
    }
    ForgetGameCaches();
}

} // namespace detail

namespace detail {

inline void UseSpriteData(Game::SpriteData& data)
{
    const float times[] = { 0.0f, 0.25f, 1.0f, 7.5f, -3.0f };
    for (const QEN::StrongPtr<Game::SpriteAnimation>& animation : data.Animations) {
        if (!animation || animation->Frames.empty())
            continue;
        for (int32_t method = 0; method < 3; ++method)
            for (float time : times)
                Game::SelectAnimationFrame(*animation, method, time);
    }
    QEN::StrongPtr<Game::SpriteSequenceKey> key = Game::SpriteSequenceKey::Func__New();
    for (const QEN::StrongPtr<Game::SpriteTile>& tile : data.Tiles) {
        if (!tile)
            continue;
        tile->Get_PrimaryPose();
        tile->Get_BoundingBox();
        for (const QEN::StrongPtr<Game::SpritePose>& pose : tile->Poses) {
            if (!pose)
                continue;
            pose->Get_SequenceDurationConcrete();
            pose->Func_FindClosestSequence(Root::Vector4(0, 0, 0.38268343f, 0.9238795f));
            for (const QEN::StrongPtr<Game::SpriteSequence>& sequence : pose->Sequences) {
                if (!sequence)
                    continue;
                sequence->Func_GetAllTracks(true);
                for (const QEN::StrongPtr<Game::SpriteSequenceTrack>& track : sequence->Func_GetAllTracks(false)) {
                    if (!track)
                        continue;
                    for (float time : times)
                        Game::EvaluateTrackRepeated(data, *pose, *track, *key, time);
                    // The drawing builds the track's mesh for the size it draws at (here the last time's).
                    Game::HologramParameters drawn = track->Hologram;
                    drawn.Scale = key->Scale;
                    drawn.Func_GetHologram();
                }
            }
        }
    }
}

inline void UseObjectTree(Game::Object& object)
{
    // A label's box is its text measured with a system font: font work the font targets cover.
    if (!dynamic_cast<Game::Label*>(&object)) {
        object.Get_BoundingBox();
        object.Get_BoundingBoxWorld();
    }
    // The drawing builds a hologram's mesh for the object's size.
    if (auto* hologram = dynamic_cast<Game::Hologram*>(&object)) {
        Game::HologramParameters drawn = hologram->Parameters;
        drawn.Scale = hologram->Scale;
        drawn.Func_GetHologram();
    }
    for (const QEN::StrongPtr<Game::Object>& child : object.Children)
        if (child)
            UseObjectTree(*child);
}

} // namespace detail

// What the player does with an object it read, short of drawing it: the running instance is a clone, the instance
// walk names every instance, boxes and sprite tracks are evaluated, and the object is stored again.
inline void UseGameObject(const QEN::StrongPtr<QEN::Abstract>& object, StoreAgain how, int depth = 0)
{
    if (!object || depth > 2)
        return;
    QEN::StrongPtr<QEN::Abstract> clone = object->AbstractClone();
    if (QEN::StrongPtr<Root::APINode> type = Root::NodeOf(object->GetType(false));
        type && type->Get_EqualFunction() && clone)
        type->Get_EqualFunction()(object.Ptr(), clone.Ptr());
    if (auto* resource = dynamic_cast<Root::ObjectResource*>(object.Ptr())) {
        QEN::StrongPtr<QEN::Abstract> content = resource->Object;
        for (auto x = resource->Func_GetNextInstance(content, nullptr); x;
             x = resource->Func_GetNextInstance(content, x))
            resource->Func_GetInstanceParent(content, x);
        UseGameObject(content, how, depth + 1);
    } else if (auto* data = dynamic_cast<Game::SpriteData*>(object.Ptr())) {
        detail::UseSpriteData(*data);
    } else if (auto* gameObject = dynamic_cast<Game::Object*>(object.Ptr())) {
        detail::UseObjectTree(*gameObject);
    } else if (auto* metadata = dynamic_cast<Game::ResourceHologramParametersMetadata*>(object.Ptr())) {
        metadata->Parameters.Func_GetHologram();
    }
    Store(*object, how);
}

} // namespace QENFuzz
