/*
 * Makes, copies and compares the state of a scene that outlives a frame: physics, frozen flag,
 * engine and resource are carried over by copying and assignment, while queues, lights and lock
 * stay with their own scene.
 */
#include "API/Game/Scene.h"

#include "API/Game/Physics.h"
#include "API/Root/SystemInfo.h"

namespace Game {

QEN::StrongPtr<Scene> Scene::Func__New()
{
    QEN::StrongPtr<Scene> scene = QEN::NewPtr<Scene>();
    scene->PostInit();
    return scene;
}

Scene::Scene(const Scene& other)
    : Object(other)
    , Physics(other.Physics)
    , Frozen(other.Frozen)
    , Engine(other.Engine)
    , Resource(other.Resource)
{
}

Scene& Scene::operator=(const Scene& other)
{
    Object::operator=(other);
    Physics = other.Physics;
    Frozen = other.Frozen;
    Engine = other.Engine;
    Resource = other.Resource;
    return *this;
}

QEN::StrongPtr<QEN::Abstract> Scene::AbstractClone() const
{
    QEN::StrongPtr<Scene> copy = QEN::NewPtr<Scene>(*this);
    CloneInto(*copy, *this);
    return copy;
}

void Scene::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

bool Scene::IsFrozen() const
{
    // Outside client mode the answer is true whatever Frozen holds; the flag counts only on a
    // client.
    if (Root::SystemInfo::LaunchMode != Root::Enum_SystemLaunchMode::E_Client)
        return true;
    return Frozen;
}

} // namespace Game
