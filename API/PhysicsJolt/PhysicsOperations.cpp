// Per-object operations: position, scale, orientation, velocities, physics type and properties, kinematic moves.
// While the world updates, setters only record their request on the object; its tick replays them.
#include "API/Game/objects/Object.h"
#include "API/PhysicsJolt/Physics.h"
#include "API/PhysicsJolt/PhysicsInternal.h"
#include "API/Root/values/Matrix4x4.h"
#include "Base/CheckPointer.h"

namespace PhysicsJolt {

namespace {

using Queued = Game::Enum_PhysicsQueued;

// Requests add up as bits, and asking twice for the same one leaves a single bit. No value is
// stored with it, so the replay depends on what the object itself holds.
void Record(Game::Object& object, Queued flag)
{
    object.PhysicsQueued = Queued(uint32_t(object.PhysicsQueued) | uint32_t(flag));
}

// Needs an object with a parent. Func_RegisterObject makes no body without one, and the callers
// here check for a body first.
Game::Object& ParentOf(Game::Object& object)
{
    return *QEN::CheckPointer(object.Parent);
}

} // namespace

void Physics::Func_SetPosition(ObjectHandle object, const Root::Vector3& position)
{
    Game::Object* target = QEN::CheckPointer(object);
    if (!BodyOf(*target))
        return;
    if (Updating) {
        Record(*target, Queued::E_Position);
        return;
    }
    // Positions arrive in the parent's space while the body lives in world space. Under an
    // unturned, unscaled parent at (10, 0, 0), position (1, 2, 3) puts the body at (11, 2, 3).
    const Root::Vector3 world = ParentOf(*target).Get_MatrixNest().TransformPosition(position);
    System().GetBodyInterface().SetPosition(BodyOf(*target)->GetID(), ToJoltVec3(world), JPH::EActivation::Activate);
}

Root::Vector3 Physics::Func_GetPosition(ObjectHandle object)
{
    Game::Object* target = QEN::CheckPointer(object);
    JPH::Body* body = BodyOf(*target);
    if (!body)
        return target->Get_RawPosition();
    // Undoes the conversion in Func_SetPosition: world (11, 2, 3) under that same parent reads
    // back as (1, 2, 3).
    const Root::Matrix4x4 inverse = ParentOf(*target).Get_MatrixNest().Inverted();
    return inverse.TransformPosition(FromJoltVec3(body->GetPosition()));
}

// The scale argument is unused. Registration reads the scale from the object, which must already
// hold the new one.
void Physics::Func_SetScale(ObjectHandle object, const Root::Vector3&)
{
    Game::Object* target = QEN::CheckPointer(object);
    if (!BodyOf(*target))
        return;
    if (Updating) {
        Record(*target, Queued::E_Scale);
        return;
    }
    // The shapes are sized when the body is made: a new scale needs a new body.
    Func_RegisterObject(object);
}

Root::Vector3 Physics::Func_GetScale(ObjectHandle object)
{
    // A body has no scale of its own to ask for, so the object's value is the answer with or
    // without one.
    return QEN::CheckPointer(object)->Get_Scale();
}

void Physics::Func_SetOrientation(ObjectHandle object, const Root::Vector4& orientation)
{
    Game::Object* target = QEN::CheckPointer(object);
    if (!BodyOf(*target))
        return;
    if (Updating) {
        Record(*target, Queued::E_Orientation);
        return;
    }
    const Root::Vector4 world = ParentOf(*target).Get_MatrixNest().TransformQuaternion(orientation);
    System().GetBodyInterface().SetRotation(BodyOf(*target)->GetID(), ToJoltQuat(world), JPH::EActivation::Activate);
}

Root::Vector4 Physics::Func_GetOrientation(ObjectHandle object)
{
    Game::Object* target = QEN::CheckPointer(object);
    JPH::Body* body = BodyOf(*target);
    if (!body)
        return target->Get_RawOrientation();
    const Root::Vector4 nest = ParentOf(*target).Get_RawOrientationNest();
    // Takes the parent's rotation off the body's: a parent turned 90 degrees about Z and a body at
    // 120 degrees about Z give 30.
    return Root::Vector4::MultiplyQuaternion(nest.Inverted(), FromJoltQuat(body->GetRotation()));
}

void Physics::Func_SetVelocity(ObjectHandle object, const Root::Vector3& velocity)
{
    Game::Object* target = QEN::CheckPointer(object);
    JPH::Body* body = BodyOf(*target);
    // A static body has no motion properties, so this check must come before the maximum is read
    // from them.
    if (!body || body->IsStatic())
        return;
    if (Updating) {
        Record(*target, Queued::E_Velocity);
        return;
    }
    const float maximum = body->GetMotionProperties()->GetMaxLinearVelocity();
    // Velocities are in world axes and are not converted through the parent. One at or above the
    // maximum ends just below it: (0, 5, 0) with maximum 5 comes out slightly shorter.
    body->SetLinearVelocity(ClampVelocity(ToJoltVec3(velocity), maximum, true));
    // Setting the velocity on the body directly does not wake it, and a sleeping body would stay
    // where it is.
    System().GetBodyInterface().ActivateBody(body->GetID());
}

Root::Vector3 Physics::Func_GetVelocity(ObjectHandle object)
{
    Game::Object* target = QEN::CheckPointer(object);
    JPH::Body* body = BodyOf(*target);
    if (!body)
        return target->Get_RawVelocity();
    // Static bodies have no velocity to read and report zero.
    return body->IsStatic() ? Root::Vector3() : FromJoltVec3(body->GetLinearVelocity());
}

void Physics::Func_SetAngularVelocity(ObjectHandle object, const Root::Vector3& velocity)
{
    Game::Object* target = QEN::CheckPointer(object);
    JPH::Body* body = BodyOf(*target);
    if (!body || body->IsStatic())
        return;
    if (Updating) {
        Record(*target, Queued::E_AngularVelocity);
        return;
    }
    // The angular limit is separate from the linear one and comes from PhysicsMaximumRotation at
    // registration.
    const float maximum = body->GetMotionProperties()->GetMaxAngularVelocity();
    body->SetAngularVelocity(ClampVelocity(ToJoltVec3(velocity), maximum, true));
    System().GetBodyInterface().ActivateBody(body->GetID());
}

Root::Vector3 Physics::Func_GetAngularVelocity(ObjectHandle object)
{
    Game::Object* target = QEN::CheckPointer(object);
    JPH::Body* body = BodyOf(*target);
    if (!body)
        return target->Get_RawAngularVelocity();
    return body->IsStatic() ? Root::Vector3() : FromJoltVec3(body->GetAngularVelocity());
}

void Physics::Func_SetPhysicsType(ObjectHandle object, Game::Enum_PhysicsType type)
{
    Game::Object* target = QEN::CheckPointer(object);
    JPH::Body* body = BodyOf(*target);
    if (!body) {
        // Registration goes by the object's own PhysicsType and not by the argument, so the object
        // must already hold the new type.
        Func_RegisterObject(object);
        return;
    }
    if (Updating) {
        Record(*target, Queued::E_PhysicsType);
        return;
    }
    JPH::BodyInterface& bodies = System().GetBodyInterface();
    const JPH::BodyID id = body->GetID();
    switch (type) {
    case Game::Enum_PhysicsType::E_Disabled:
        Func_UnregisterObject(object);
        return;
    case Game::Enum_PhysicsType::E_Static:
        bodies.SetMotionType(id, JPH::EMotionType::Static, JPH::EActivation::Activate);
        // The layer has to change together with the motion type, or the filters would go on
        // treating the body as a moving one.
        bodies.SetObjectLayer(id, Layers::NON_MOVING);
        return;
    default:
        break;
    }
    // A body made static has no motion of its own to move with: it is made anew from the object.
    if (body->IsStatic()) {
        Func_RegisterObject(object);
        return;
    }
    // Disabled and static were dealt with above, so whatever is not controlled becomes dynamic.
    const JPH::EMotionType motion
        = type == Game::Enum_PhysicsType::E_Controlled ? JPH::EMotionType::Kinematic : JPH::EMotionType::Dynamic;
    bodies.SetMotionType(id, motion, JPH::EActivation::Activate);
    bodies.SetObjectLayer(id, Layers::MOVING);
}

// The property doubles as the queue flag, so the same value can be recorded during an update and
// passed in again later. The new value is read from the object, which must be changed before the
// call.
void Physics::Func_SetPhysicsProperty(Game::Enum_PhysicsQueued property, ObjectHandle object)
{
    Game::Object* target = QEN::CheckPointer(object);
    JPH::Body* body = BodyOf(*target);
    if (!body)
        return;
    if (Updating) {
        Record(*target, property);
        return;
    }
    switch (property) {
    case Queued::E_PhysicsFriction:
        body->SetFriction(target->PhysicsFriction);
        return;
    case Queued::E_PhysicsRestitution:
        body->SetRestitution(target->PhysicsRestitution);
        return;
    case Queued::E_PhysicsSolid:
        body->SetIsSensor(!target->PhysicsSolid);
        return;
    case Queued::E_PhysicsSleep:
        body->SetAllowSleeping(target->PhysicsSleep);
        return;
    default:
        // Other properties reach the body only through the settings or shapes made at
        // registration, so the body is made anew.
        Func_RegisterObject(object);
        return;
    }
}

void Physics::Func_Move(
    ObjectHandle object, const Root::Vector3& position, const Root::Vector4& orientation, float time)
{
    Game::Object* target = QEN::CheckPointer(object);
    JPH::Body* body = BodyOf(*target);
    if (!body || body->IsStatic())
        return;
    if (Updating) {
        // The queue flag carries no values, so the target and the time are kept on the object for
        // the replay.
        target->Set_MovePosition(position);
        target->Set_MoveOrientation(orientation);
        target->Set_MoveTime(time);
        Record(*target, Queued::E_Move);
        return;
    }
    // The move divides by the duration. Zero, negative and NaN times all fail the comparison and
    // become 1.0e-6.
    const float duration = time >= 1.0e-6f ? time : 1.0e-6f;
    // Takes position and orientation in world space, unlike Func_SetPosition. The body is not
    // placed there at once but given the velocity that arrives in time: 2 units in 0.5 seconds
    // means 4 units per second.
    body->MoveKinematic(ToJoltVec3(position), ToJoltQuat(orientation), duration);
    System().GetBodyInterface().ActivateBody(body->GetID());
}

} // namespace PhysicsJolt
