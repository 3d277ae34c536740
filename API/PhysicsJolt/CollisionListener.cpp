#include "API/PhysicsJolt/CollisionListener.h"

#include "API/PhysicsJolt/BodyUserData.h"
#include "API/PhysicsJolt/Physics.h"
#include "Base/CheckPointer.h"
#include "Support/jolt/Jolt.h"

namespace JPH = Support::Jolt;

namespace PhysicsJolt {

namespace {

QEN::StrongPtr<Game::Object> ObjectOf(JPH::uint64 userData)
{
    const auto* record = reinterpret_cast<const BodyUserData*>(userData);
    return record ? record->Object.lock() : nullptr;
}

} // namespace

void CollisionListener::OnContactAdded(
    const JPH::Body& body1, const JPH::Body& body2, const JPH::ContactManifold&, JPH::ContactSettings&)
{
    QEN::StrongPtr<Physics> world = m_World.lock();
    Physics* physics = QEN::CheckPointer(world);
    // Already touching through other sub-shapes in the previous update: the pair has had its start.
    if (physics->Get_PhysicsSystem()->WereBodiesInContact(body1.GetID(), body2.GetID()))
        return;
    physics->Func_CollisionEvent(ObjectOf(body1.GetUserData()), ObjectOf(body2.GetUserData()), true);
}

void CollisionListener::OnContactRemoved(const JPH::SubShapeIDPair& subShapePair)
{
    QEN::StrongPtr<Physics> world = m_World.lock();
    Physics* physics = QEN::CheckPointer(world);
    JPH::PhysicsSystem& system = *physics->Get_PhysicsSystem();
    // Still touching through another sub-shape pair in this update: no end yet.
    if (system.WereBodiesInContact(subShapePair.GetBody1ID(), subShapePair.GetBody2ID()))
        return;
    JPH::BodyInterface& bodies = system.GetBodyInterfaceNoLock();
    const JPH::uint64 userData1 = bodies.GetUserData(subShapePair.GetBody1ID());
    const JPH::uint64 userData2 = bodies.GetUserData(subShapePair.GetBody2ID());
    // A removed body ends its contacts silently.
    if (userData1 == 0 || userData2 == 0)
        return;
    physics->Func_CollisionEvent(ObjectOf(userData1), ObjectOf(userData2), false);
}

} // namespace PhysicsJolt
