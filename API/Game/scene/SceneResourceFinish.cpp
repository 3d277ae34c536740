// Game::SceneResource::Func_Finish: a started scene becomes a running one in three waits: its place on the configured
// canvases once the game state exists, its physics once everything it draws has loaded, and its Created events once
// the application has started.
#include "API/GUI/RFImageAtlas.h"
#include "API/Game/GameTypes.h"
#include "API/Game/objects/Actor.h"
#include "API/Game/objects/GameEvents.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/objects/Tilepatch.h"
#include "API/Game/physics/Physics.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/plugin/GameState.h"
#include "API/Game/scene/ResourceResolution.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/scene/SceneResource.h"
#include "API/Game/sprites/Sprite.h"
#include "API/Game/sprites/SpriteData.h"
#include "API/Game/view/GameCanvas.h"
#include "API/Game/view/View.h"
#include "API/OpenGL/RFModel.h"
#include "API/Root/resources/ImageList.h"
#include "API/Root/resources/Model.h"
#include "API/Root/script/InstanceModel.h"
#include "Base/FailCheck.h"
#include "Base/Log.h"
#include "Engine/Engine.h"
#include "Game/GameHandles.gen.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Game {

namespace {

constexpr int32_t kPlacementLine = 21;
constexpr int32_t kPhysicsLine = 63;
constexpr int32_t kCreationLine = 142;

bool Lists(const ConfigCanvas& canvas, const Root::Resource* resource)
{
    return std::any_of(canvas.Scenes.begin(), canvas.Scenes.end(),
        [&](const QEN::WeakPtr<SceneResource>& handle) { return handle.lock().Ptr() == resource; });
}

int32_t ConfiguredIndex(const ConfigCanvas& canvas, const Root::Resource* resource)
{
    for (size_t i = 0; i < canvas.Scenes.size(); ++i)
        if (canvas.Scenes[i].lock().Ptr() == resource)
            return int32_t(i);
    return -1;
}

bool GameStatePublished()
{
    if (!QEN::gEngine)
        return false;
    return !Root::InstanceValue(QEN::gEngine->GetScope("App"), GameState::kVariable).IsEmpty();
}

// Puts the scene on each game canvas whose configuration lists the resource, in the configured order; a scene of the
// same resource already there is replaced.
void PlaceOnCanvases(const Root::Resource* resource, const QEN::WeakPtr<Scene>& sceneHandle)
{
    QEN::StrongPtr<Scene> scene = sceneHandle.lock();
    if (!scene)
        return;
    const Root::Variant& value = Root::InstanceValue(QEN::gEngine->GetScope("App"), GameState::kVariable);
    QEN::StrongPtr<GameState> state = value.IsPointer() ? CastTo<GameState>(value.Get_Pointer()) : nullptr;
    if (!state) {
        QEN::FailCheck("gamestate");
        return;
    }
    const QEN::Array<QEN::StrongPtr<GameCanvas>> canvases = state->Canvases;
    for (const QEN::StrongPtr<GameCanvas>& canvas : canvases) {
        if (!canvas || !Lists(canvas->ConfigCanvas, resource))
            continue;
        if (canvas->Scenes.empty()) {
            canvas->Func__Add_Scenes(scene);
            continue;
        }
        if (ArrayContains(canvas->Scenes, scene))
            continue;
        QEN::Array<int32_t> keys;
        for (const QEN::StrongPtr<Scene>& shown : canvas->Scenes)
            keys.push_back(shown ? ConfiguredIndex(canvas->ConfigCanvas, shown->Resource.lock().Ptr()) : -1);
        const int32_t key = ConfiguredIndex(canvas->ConfigCanvas, resource);
        const int32_t at = int32_t(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
        QEN::StrongPtr<Scene> existing = size_t(at) < canvas->Scenes.size() ? canvas->Scenes[size_t(at)] : nullptr;
        QEN::StrongPtr<Root::Resource> own = scene->Resource.lock();
        if (existing && existing->Resource.lock() == own) {
            for (const QEN::StrongPtr<View>& view : canvas->Views) {
                QEN::StrongPtr<Scene> focused = view ? view->FocusedScene.lock() : nullptr;
                if (focused && focused->Resource.lock() == own)
                    view->Set_FocusedScene(scene);
            }
            canvas->Func__SetAt_Scenes(at, scene);
        } else {
            canvas->Func__InsertAt_Scenes(at, scene);
        }
    }
}

template <class Visit> void WalkScene(SceneResource& resource, const QEN::StrongPtr<Scene>& scene, Visit visit)
{
    for (QEN::StrongPtr<Root::Instance> x = resource.Func_GetNextInstance(scene, nullptr); x;
         x = resource.Func_GetNextInstance(scene, x))
        visit(QEN::CheckPointer(CastTo<Object>(x)));
}

// Whether the asset, once a placeholder is resolved and its format converted, has finished loading. The caller's
// handle is a copy: what the sprite data holds is not changed.
template <class T> bool AssetFinished(QEN::StrongPtr<T> asset, const QEN::WeakPtr<QEN::TypeNode>& format)
{
    ResourceOf(format, asset, true);
    return asset->Get_Finished();
}

// A sprite is ready when it and its image list and models have loaded; an empty sprite is. Everything is primed and
// converted, ready or not, so that the one pass starts every load. A reference read before its sprite stands for the
// sprite it finds now; one that finds none has nothing to load.
bool IsSpriteReady(QEN::StrongPtr<Sprite> sprite)
{
    if (sprite && sprite->Is_Placeholder()) {
        QEN::WeakPtr<Sprite> reference = sprite;
        sprite = Sprite::Resolve(reference);
    }
    if (!sprite)
        return true;
    sprite->Func_PrimeObject(false);
    bool ready = sprite->Get_Finished();
    QEN::StrongPtr<SpriteData> data = CastTo<SpriteData>(sprite->Get_Object());
    if (!data)
        return ready;
    if (data->Images && !AssetFinished(data->Images, GUI::RFImageAtlas::sType))
        ready = false;
    for (const QEN::StrongPtr<Root::Model>& model : data->Models) {
        // A script can leave an empty entry: it has nothing to load.
        if (!model) {
            QEN::LogError("Unexpected null pointer of type: Root.Model");
            continue;
        }
        if (!AssetFinished(model, OpenGL::RFModel::sType))
            ready = false;
    }
    return ready;
}

// Every sprite of the scene's actor layers and tile patches is ready; a patch is given its sprite again first.
bool SpritesReady(SceneResource& resource, const QEN::StrongPtr<Scene>& scene)
{
    bool ready = true;
    WalkScene(resource, scene, [&](Object* object) {
        if (auto* actor = dynamic_cast<Actor*>(object)) {
            // Loading may run code that changes the layers: their sprites are taken first.
            std::vector<QEN::StrongPtr<Sprite>> sprites;
            for (const ActorLayer& layer : actor->Layers)
                sprites.push_back(layer.Sprite.lock());
            for (const QEN::StrongPtr<Sprite>& sprite : sprites)
                ready = IsSpriteReady(sprite) && ready;
        } else if (auto* patch = dynamic_cast<Tilepatch*>(object)) {
            patch->Set_Sprite(patch->Get_Sprite());
            ready = IsSpriteReady(patch->Get_Sprite().lock()) && ready;
        }
    });
    return ready;
}

void RaiseCreated(SceneResource& resource, const QEN::StrongPtr<Scene>& scene)
{
    const QEN::StrongPtr<Root::APINode>& node = g_event_Game_Object_Created;
    WalkScene(resource, scene, [&](Object* object) {
        QEN::StrongPtr<Root::Script> handler = object->EventHolder(Object::kEventCreated);
        DispatchEvent(*object, node, handler, nullptr, nullptr, false, false);
    });
    scene->Finished = true;
}

void AttachPhysics(SceneResource& resource, const QEN::StrongPtr<Scene>& scene, const QEN::StrongPtr<Config>& config)
{
    QEN::StrongPtr<Root::APINode> type = config ? config->Get_Physics().lock() : nullptr;
    // Classes have no generated handle: the type is found by name.
    QEN::StrongPtr<Root::APINode> base = QEN::gAPI ? QEN::gAPI->Find("Game.Physics") : nullptr;
    QEN::StrongPtr<Physics> physics;
    if (type && base && type->Func_IsA(base))
        physics = CastTo<Physics>(type->Func_New());
    scene->Physics = physics;
    if (physics) {
        physics->Scene = scene;
        // Only the Jolt-shaped back-end queues collisions from its own threads (a class of a module Game does not use,
        // found by name).
        if (QEN::gAPI && type == QEN::gAPI->Find("PhysicsJolt.Physics"))
            scene->PhysicsLock = std::make_shared<std::mutex>();
        WalkScene(resource, scene,
            [&](Object* object) { physics->Func_RegisterObject(QEN::StaticCast<Object>(object->GetThis().lock())); });
    }
}

} // namespace

void SceneResource::Func_Finish(const ObjectHandle& object)
{
    Root::ObjectResource::Func_Finish(object);
    QEN::StrongPtr<Scene> scene = CastTo<Scene>(object);
    // A project file can give a scene resource an object of another class: that resource has no scene to start.
    if (object && !scene) {
        QEN::LogError("Scene resource '" + GetURI() + "' holds no scene: it is not started.");
        return;
    }
    QEN::CheckPointer(scene);
    scene->Frozen = false;
    scene->Resource = QEN::StaticCast<SceneResource>(GetThis().lock());
    scene->Engine = QEN::gEngine;
    QEN::Engine* engine = QEN::gEngine;
    if (!engine)
        return;
    QEN::StrongPtr<Config> config = ProjectConfig();
    const QEN::WeakPtr<Scene> sceneHandle = scene;
    const QEN::WeakPtr<QEN::Abstract> self = GetThis();
    const Root::Resource* resource = this;
    const bool listed = config
        && std::any_of(config->Canvases.begin(), config->Canvases.end(),
            [&](const ConfigCanvas& canvas) { return Lists(canvas, resource); });
    if (listed)
        engine->AddWaitCallback(
            kFinishSource, kPlacementLine, [] { return GameStatePublished(); },
            [resource, sceneHandle] { PlaceOnCanvases(resource, sceneHandle); });
    engine->AddWaitCallback(
        kFinishSource, kPhysicsLine,
        [self, sceneHandle] {
            QEN::StrongPtr<SceneResource> owner = CastTo<SceneResource>(self.lock());
            QEN::StrongPtr<Scene> live = sceneHandle.lock();
            return !owner || !live || SpritesReady(*owner, live);
        },
        [self, sceneHandle, config, engine] {
            QEN::StrongPtr<SceneResource> owner = CastTo<SceneResource>(self.lock());
            QEN::StrongPtr<Scene> live = sceneHandle.lock();
            if (!owner || !live)
                return;
            AttachPhysics(*owner, live, config);
            engine->AddWaitCallback(
                kFinishSource, kCreationLine,
                [self, sceneHandle, engine] { return !self.lock() || !sceneHandle.lock() || engine->mAppStarted; },
                [self, sceneHandle] {
                    QEN::StrongPtr<SceneResource> again = CastTo<SceneResource>(self.lock());
                    QEN::StrongPtr<Scene> running = sceneHandle.lock();
                    if (again && running)
                        RaiseCreated(*again, running);
                });
        });
}

} // namespace Game
