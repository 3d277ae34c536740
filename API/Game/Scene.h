// Game::Scene: the root of an object tree. Only the run-time fields that the objects and the physics interface
// read and fill are here; the scene's own members, tick and drawing come with the scene class itself.
#pragma once

#include "API/Game/Object.h"

#include <memory>
#include <mutex>

namespace Game {

class Physics;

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
    // Exists only for a back-end whose contacts arrive on worker threads; never shared with a copy.
    std::shared_ptr<std::mutex> PhysicsLock;

protected:
    Scene() = default;
    Scene(const Scene& other);
};

} // namespace Game
