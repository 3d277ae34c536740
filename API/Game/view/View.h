// Game::View: the scene object that shows scenes: the focused scene (directly or through a focused camera or actor),
// scenes layered below and above it, the camera every pass renders with, an optional off-screen image and the four
// draw events.
#pragma once

#include "API/Game/objects/Camera.h"
#include "API/Game/objects/Object.h"
#include "API/Game/scene/RenderEntry.h"
#include "API/OpenGL/ParticleEffects.h"
#include "API/Root/resources/Image.h"
#include "API/Root/values/MatrixProjectionInfo.h"
#include "API/Root/values/Vector2.h"

namespace OpenGL {
class Renderer;
class Surface;
} // namespace OpenGL

namespace Game {

class Actor;
class Scene;

class View : public Object {
    QEN_OBJECT(View)

public:
    static constexpr int kDrawEventCount = 4;
    static const char* const kDrawEventNames[kDrawEventCount];

    static QEN::StrongPtr<View> Func__New();
    ~View() override = default;
    View& operator=(const View& other) = default;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    // One entry at the projected depth of the view's position, then the children.
    void Func_DrawProcess(const QEN::StrongPtr<Scene>& scene) override;
    // Draws the layered and focused scenes into the view's rectangle or render image.
    void Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& context) override;

    // Focus: each keeps the others consistent; through the game canvas when the view has a live one.
    void Set_FocusedScene(const QEN::WeakPtr<Scene>& scene);
    void Set_FocusedCamera(const QEN::WeakPtr<Camera>& camera);
    void Set_FocusedActor(const QEN::WeakPtr<Actor>& actor);
    // The new list is stored, then every scene named before or now is brought in line.
    void Set_LayeredScenesBelow(const QEN::Array<QEN::WeakPtr<Scene>>& scenes);
    void Set_LayeredScenesAbove(const QEN::Array<QEN::WeakPtr<Scene>>& scenes);
    QEN::Array<QEN::WeakPtr<Scene>>& Get_LayeredScenesBelow() { return LayeredScenesBelow; }
    QEN::Array<QEN::WeakPtr<Scene>>& Get_LayeredScenesAbove() { return LayeredScenesAbove; }
    // Attaches the view to the scenes it shows and detaches it from those it no longer shows.
    static void RebuildLayering(const QEN::StrongPtr<View>& view, QEN::Array<QEN::WeakPtr<Scene>> previous);

    // A view is no physics body: its re-declared physics members only store.
    void Set_PhysicsType(Enum_PhysicsType value) { PhysicsType = value; }
    void Set_PhysicsDensity(float value) { PhysicsDensity = value; }
    void Set_PhysicsFriction(float value) { PhysicsFriction = value; }
    void Set_PhysicsRestitution(float value) { PhysicsRestitution = value; }
    void Set_PhysicsVelocityDamping(float value) { PhysicsVelocityDamping = value; }
    void Set_PhysicsRotationDamping(float value) { PhysicsRotationDamping = value; }
    void Set_PhysicsInertiaMultiplier(float value) { PhysicsInertiaMultiplier = value; }
    void Set_PhysicsSolid(bool value) { PhysicsSolid = value; }
    void Set_PhysicsRotate(int32_t value) { PhysicsRotate = value; }
    void Set_PhysicsTranslate(int32_t value) { PhysicsTranslate = value; }
    void Set_PhysicsOrientation(int32_t value) { PhysicsOrientation = value; }
    void Set_PhysicsSweep(bool value) { PhysicsSweep = value; }
    void Set_PhysicsSleep(bool value) { PhysicsSleep = value; }
    void Set_PhysicsMaximumVelocity(float value) { PhysicsMaximumVelocity = value; }
    void Set_PhysicsMaximumRotation(float value) { PhysicsMaximumRotation = value; }
    void Set_PhysicsGravityFactor(float value) { PhysicsGravityFactor = value; }
    void Set_BoundingBox(const Root::Box& box) override { BoundingBox = box; }

    QEN::StrongPtr<Root::Script>& DrawEventHolder(int index);
    // Effects drawn while the view draws a pass without a scene play in the view's own manager.
    std::shared_ptr<OpenGL::ParticleEffects::Manager>& ParticleManager() override { return EffectManager.manager; }

    bool operator==(const View& other) const;

    QEN::WeakPtr<Scene> FocusedScene;
    QEN::WeakPtr<Camera> FocusedCamera;
    QEN::WeakPtr<Actor> FocusedActor;
    bool FocusedFree = false;
    Root::Vector3 FocusedPosition;
    QEN::Array<QEN::WeakPtr<Scene>> LayeredScenesBelow;
    QEN::Array<QEN::WeakPtr<Scene>> LayeredScenesAbove;
    // Seconds of particle-effect time not yet stepped.
    float EffekseerTime = 0.0f;
    QEN::StrongPtr<Camera> ManagedCamera;
    // The game canvas that holds the view; held by its base until the game canvas class exists.
    QEN::WeakPtr<QEN::Abstract> FocusedCanvas;
    Root::MatrixProjectionInfo ProjectionInfo;
    QEN::WeakPtr<Root::Image> RenderImage;
    QEN::StrongPtr<OpenGL::Surface> ManagedSurface;
    Root::Vector3 CameraSourceOffset;
    QEN::StrongPtr<Root::Script> Event_DrawBefore, Event_DrawBelow, Event_DrawAbove, Event_DrawAfter;
    // The particle-effect manager of passes without a scene; the view's own, which a copy starts without.
    OpenGL::ParticleEffects::ManagerSlot EffectManager;

protected:
    View();
    View(const View& other) = default;

private:
    // Empties a focused actor or camera that lives outside the focused scene.
    void DropForeignFocus();
    // Brings the render image's texture and surface to the size and binds them; false when no texture was made.
    bool BindRenderImage(
        OpenGL::Renderer& renderer, const QEN::StrongPtr<GUI::RenderContext>& context, const Root::Vector2& size);
    void ClearPass(const Camera& camera, const QEN::StrongPtr<GUI::RenderContext>& context);
    // The pass's matrices and the camera's vectors, copied back to the camera they came from.
    void SetUpCamera(OpenGL::Renderer& renderer, Camera& camera, Camera* source, bool vr);
    void DrawOverlays(OpenGL::Renderer& renderer, Scene& scene, const QEN::StrongPtr<GUI::RenderContext>& context,
        const Root::Matrix4x4& world);
    // The particle pass: steps the manager by the canvas's frame time and draws its back and front layers for the
    // pass's camera, the render window's background copy between them.
    void DrawEffects(OpenGL::Renderer& renderer, const Camera& camera, OpenGL::ParticleEffects::Manager& manager);
};

// The draw-list entry of an object for a scene: collection index and the object's render-group slot and sorting.
RenderEntry MakeRenderEntry(const Scene& scene, Object& object);
// Adds the object to the scene's draw list as a point at its world position's projected depth.
void AddPointRenderEntry(Scene& scene, Object& object);

} // namespace Game
