#include "API/Game/Physics.h"

#include "API/Game/Object.h"
#include "API/Game/Scene.h"
#include "API/Root/RootEnums.h"
#include "Base/Log.h"

#include <mutex>

namespace Game {

void Physics::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("Updating", &Updating, false);
}

void Physics::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

// Without a body of their own the getters answer what the object holds.
Root::Vector3 Physics::Func_GetPosition(ObjectHandle object)
{
    return object ? object->Get_RawPosition() : Root::Vector3();
}

Root::Vector3 Physics::Func_GetScale(ObjectHandle object)
{
    return object ? object->Get_RawScale() : Root::Vector3();
}

Root::Vector4 Physics::Func_GetOrientation(ObjectHandle object)
{
    return object ? object->Get_RawOrientation() : Root::Vector4();
}

Root::Vector3 Physics::Func_GetVelocity(ObjectHandle object)
{
    return object ? object->Get_RawVelocity() : Root::Vector3();
}

Root::Vector3 Physics::Func_GetAngularVelocity(ObjectHandle object)
{
    return object ? object->Get_RawAngularVelocity() : Root::Vector3();
}

void Physics::Func_CollisionEvent(ObjectHandle objectA, ObjectHandle objectB, bool start)
{
    QEN::StrongPtr<Game::Scene> scene = Scene.lock();
    if (!scene) {
        // A script can call this on a physics object whose scene is gone: the contact has nowhere to go.
        QEN::Log(Root::Enum_LogProcess::E_Engine, Root::Enum_LogLevel::E_Error,
            "Collision event of a physics object without a scene.");
        return;
    }
    QEN::Array<QEN::WeakPtr<Object>>& queue
        = start ? scene->PhysicsQueuedCollisionStarts : scene->PhysicsQueuedCollisionEnds;
    std::unique_lock<std::mutex> lock;
    if (scene->PhysicsLock)
        lock = std::unique_lock<std::mutex>(*scene->PhysicsLock);
    queue.push_back(objectA);
    queue.push_back(objectB);
}

bool Physics::operator==(const Physics& other) const
{
    return Scene.lock() == other.Scene.lock() && Updating == other.Updating;
}

} // namespace Game
