// Game::Scene: the root of an object tree. Only the run-time fields that the objects and the physics interface
// read and fill are here; the scene's own members, tick and drawing come with the scene class itself.
#pragma once

#include "API/Game/Object.h"
#include "API/Root/ColorHDR.h"
#include "API/Root/Image.h"
#include "API/Root/Matrix4x4.h"

#include <memory>
#include <mutex>

namespace Game {

class Physics;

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
    static QEN::StrongPtr<Scene> Func__New();
    ~Scene() override = default;
    // Member-wise assignment, as Overwrite makes it.
    Scene& operator=(const Scene& other);

    void Serialize(QEN::Serial* serial) override { Object::Serialize(serial); }
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override { Object::CopyEvents(); }
    QEN::Engine* GetEngine() const override { return Engine; }
    bool IsFrozen() const override;

    QEN::StrongPtr<Physics> Physics;
    bool Frozen = false;
    // The script engine of the scene's scripts; null until the scene is bound to one.
    QEN::Engine* Engine = nullptr;
    QEN::WeakPtr<Root::Resource> Resource;
    // Objects waiting for registration while the back-end steps, and bodies waiting for removal.
    QEN::Array<QEN::WeakPtr<Object>> PhysicsQueuedRegisters;
    QEN::Array<uint32_t> PhysicsQueuedUnregisters;
    // Contacts reported during a step, two entries per contact.
    QEN::Array<QEN::WeakPtr<Object>> PhysicsQueuedCollisionStarts;
    QEN::Array<QEN::WeakPtr<Object>> PhysicsQueuedCollisionEnds;
    // The lights of the frame being drawn, in the order the drawing collected them.
    QEN::Array<SceneLight> RenderLights;
    // Exists only for a back-end whose contacts arrive on worker threads; never shared with a copy.
    std::shared_ptr<std::mutex> PhysicsLock;

protected:
    Scene() = default;
    Scene(const Scene& other);
};

} // namespace Game
