// Game::Scene: the root of an object tree and a whole world: physics back-end and its queues, gravity, grid axes,
// render order, ambient light, the views that show it, the scene events and the per-frame tick.
#pragma once

#include "API/Game/objects/Camera.h"
#include "API/Game/objects/Object.h"
#include "API/Game/scene/RenderEntry.h"
#include "API/OpenGL/ParticleEffects.h"
#include "API/Root/resources/Image.h"
#include "API/Root/values/ColorHDR.h"
#include "API/Root/values/Matrix4x4.h"

#include <memory>
#include <mutex>

namespace OpenGL {
class Renderer;
} // namespace OpenGL

namespace Game {

class Physics;
class View;

// One light of the scene's per-frame light list, as the scene drawing collects it: the light object (whose world
// transform places it) and the values the renderer's light slots take.
struct SceneLight {
    QEN::WeakPtr<Object> light;
    int32_t style = 0;
    int32_t shadowing = 0;
    Root::ColorHDR color { 1, 1, 1, 1 };
    float attenuation = 0.0f;
    float spotOuter = 0.0f;
    float spotInner = 0.0f;
    QEN::Array<Root::Matrix4x4> shadowMatrices;
    QEN::Array<QEN::StrongPtr<Root::Image>> shadowTextures;
};

class Scene : public Object {
    QEN_OBJECT(Scene)

public:
    static constexpr int kSceneEventCount = 6;
    static const char* const kSceneEventNames[kSceneEventCount];

    static QEN::StrongPtr<Scene> Func__New();
    // While the game runs, the scene joins the game state's scenes once there is a game state.
    void Constructor();
    ~Scene() override;
    // Member-wise assignment, as Overwrite makes it; the lock is never taken over.
    Scene& operator=(const Scene& other);

    // Registers the scene's frame tick.
    void PostInit();

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    QEN::Engine* GetEngine() const override { return Engine; }
    bool IsFrozen() const override;
    const Scene* AsScene() const override { return this; }
    // Particle effects: a frozen scene hit-tests them as boxes; they play in the scene's manager.
    bool ParticleFrozen() const override { return Frozen; }
    std::shared_ptr<OpenGL::ParticleEffects::Manager>& ParticleManager() override { return EffectManager.manager; }

    Root::Vector3& Get_Gravity();
    void Set_Gravity(const Root::Vector3& gravity);
    // A copy: writing to what a script read changes neither value.
    Root::Vector3 Get_RawGravity() const { return Gravity; }
    void Set_RawGravity(const Root::Vector3& gravity) { Gravity = gravity; }
    void Set_Resource(QEN::WeakPtr<SceneResource> resource) { Resource = resource; }
    QEN::WeakPtr<View> Get_ManagedView() const;

    // The draw pass: the draw list collected in Draw passes, culled against the camera in use, drawn in order.
    void Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& context) override;
    // The depth map of each shadow-mapped light of the last collected list, drawn from the light's point of view.
    void Func_SceneDrawPrepare(QEN::StrongPtr<GUI::RenderContext> context);

    // One frame of the world: physics step, contacts into collision events, stale matrices, object tick.
    void Func_SceneTick();

    // The collision bookkeeping the tick keeps on both objects of a contact.
    static void AddCollisionObject(Object& object, const QEN::StrongPtr<Object>& other);
    static void RemoveCollisionObject(Object& object, const QEN::StrongPtr<Object>& other);
    static bool HasCollisionObject(const Object& object, const QEN::StrongPtr<Object>& other);
    // Reads the place and turn of every Controlled or Dynamic object of the subtree from its body, which marks its
    // matrices stale where one moved; without the physics to read from, marks them all stale.
    static void UnprepareMovingMatrices(Object& object);

    QEN::StrongPtr<Root::Script>& SceneEventHolder(int index);

    bool operator==(const Scene& other) const;

    // The resource the running scene was started from.
    QEN::WeakPtr<SceneResource> Resource;
    // The script engine of the scene's scripts; null until the scene is bound to one.
    QEN::Engine* Engine = nullptr;
    bool Frozen = true;
    bool Finished = false;
    int32_t InternalVersion = 1001003;
    // The draw list of the frame being drawn.
    QEN::Array<RenderEntry> RenderList;
    // The lights of the frame being drawn, in the order the drawing collected them.
    QEN::Array<SceneLight> RenderLights;
    bool AlwaysProcess = false;
    QEN::StrongPtr<Game::Physics> Physics;
    // Objects waiting for registration while the back-end steps, and bodies waiting for removal.
    QEN::Array<QEN::WeakPtr<Object>> PhysicsQueuedRegisters;
    QEN::Array<uint32_t> PhysicsQueuedUnregisters;
    // Contacts reported during a step, two entries per contact.
    QEN::Array<QEN::WeakPtr<Object>> PhysicsQueuedCollisionStarts;
    QEN::Array<QEN::WeakPtr<Object>> PhysicsQueuedCollisionEnds;
    // Exists only for a back-end whose contacts arrive on worker threads; never shared with a copy.
    std::shared_ptr<std::mutex> PhysicsLock;
    // The particle-effect manager the scene's effects play in, made when its drawing first plays one; a copy of the
    // scene starts without one.
    OpenGL::ParticleEffects::ManagerSlot EffectManager;
    Root::ColorHDR AmbientLightColor { 1, 1, 1, 1 };
    int32_t RenderOrderIndex = 0;
    bool RenderDepth = true;
    Root::Vector3 Gravity;
    Root::Vector3 GridAxisX;
    Root::Vector3 GridAxisY;
    Root::Vector3 GridAxisZ;
    QEN::StrongPtr<Camera> DefaultCamera;
    QEN::StrongPtr<Camera> EditorCamera;
    QEN::Array<QEN::WeakPtr<View>> FocusedViews;
    QEN::StrongPtr<Root::Script> Event_Opened, Event_Closed, Event_Navigation, Event_Accepted, Event_Cancelled,
        Event_Resized;

protected:
    Scene();
    Scene(const Scene& other);

private:
    // A draw walking the draw list where it lies; a collection while it walks hands it that list first, so that the
    // walk goes on over what it started with. Never copied with the scene.
    struct ListWalk {
        QEN::Array<RenderEntry> handed;
        bool moved = false;
        ListWalk* outer = nullptr;
    };
    struct WalkSlot {
        ListWalk* walk = nullptr;
        WalkSlot() = default;
        WalkSlot(const WalkSlot&) { }
        WalkSlot& operator=(const WalkSlot&) { return *this; }
    };
    WalkSlot m_listWalk;
    // The missing default camera was reported: once until the scene has a camera again, not on every frame.
    bool m_noCameraReported = false;

    void CollectRenderList(OpenGL::Renderer& renderer);
    void RegisterSceneTick();
    void JoinGameState(const char* file, int32_t line);
    void DrainCollisions(QEN::Array<QEN::WeakPtr<Object>>& queue, bool start);
};

} // namespace Game
