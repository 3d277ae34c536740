// Body creation and the by-ID changes, on the system's Bullet world.
#include "Support/jolt/BodyInterface.h"

#include "Support/jolt/PhysicsSystemInternal.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace Support::Jolt {

using detail::FromBullet;
using detail::ToBullet;

namespace {

// Mass, flags and degrees of freedom of the body's current motion type; the body must be out of the world.
void ApplyMotionType(Body& body, detail::BodyBullet& bullet, const MotionProperties& motion)
{
    btRigidBody& rigid = *bullet.rigidBody;
    // The flags are read before setMassProps and written back after it, because Bullet sets the
    // static flag itself when the mass is zero. Writing them last takes that flag off a kinematic
    // body again.
    int flags
        = rigid.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (body.IsDynamic())
        rigid.setMassProps(bullet.mass, bullet.inertia);
    else
        rigid.setMassProps(0, btVector3(0, 0, 0));
    // Bullet keeps kinematic bodies with its non-static ones only without the static flag.
    if (body.IsStatic())
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (body.IsKinematic())
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rigid.setCollisionFlags(flags);
    // setMassProps changes only the local inverse inertia; the world-space tensor that the solver
    // uses has to be recomputed from it.
    rigid.updateInertiaTensor();

    // The factors make Bullet's solver respect the locked axes, which Body's velocity setters
    // cover only for velocities set by a caller. Plane2D gives a linear factor of (1, 1, 0) and an
    // angular factor of (0, 0, 1).
    EAllowedDOFs dofs = motion.GetAllowedDOFs();
    auto factor = [dofs](EAllowedDOFs axis) { return (dofs & axis) != EAllowedDOFs::None ? 1.0f : 0.0f; };
    rigid.setLinearFactor(btVector3(
        factor(EAllowedDOFs::TranslationX), factor(EAllowedDOFs::TranslationY), factor(EAllowedDOFs::TranslationZ)));
    rigid.setAngularFactor(
        btVector3(factor(EAllowedDOFs::RotationX), factor(EAllowedDOFs::RotationY), factor(EAllowedDOFs::RotationZ)));
    // Written straight to Bullet because Body's setters return early for a static body, which
    // would leave the old velocity in place.
    if (body.IsStatic()) {
        rigid.setLinearVelocity(btVector3(0, 0, 0));
        rigid.setAngularVelocity(btVector3(0, 0, 0));
    }
}

} // namespace

// Checks the settings, builds the shape, fills in the body and takes a table slot last, so a
// refusal leaves the table untouched. The body stays in the table until DestroyBody deletes it,
// and takes no part in the simulation until AddBody.
Body* BodyInterface::CreateBody(const BodyCreationSettings& settings)
{
    if (m_System.RefuseDuringUpdate("CreateBody"))
        return nullptr;
    detail::World& world = *m_System.m_World;
    if (world.bodyCount >= m_System.m_MaxBodies) {
        Trace("Jolt: CreateBody: the system already holds its maximum of %u bodies", m_System.m_MaxBodies);
        return nullptr;
    }
    // The negated length test catches a zero rotation, which could not be normalized below.
    if (settings.mPosition.IsNaN() || settings.mRotation.IsNaN() || !(settings.mRotation.LengthSq() > 0)
        || settings.mLinearVelocity.IsNaN() || settings.mAngularVelocity.IsNaN()) {
        Trace("Jolt: CreateBody: position, rotation or velocity is not a number");
        return nullptr;
    }
    const float materials[] = { settings.mFriction, settings.mRestitution, settings.mLinearDamping,
        settings.mAngularDamping, settings.mMaxLinearVelocity, settings.mMaxAngularVelocity, settings.mGravityFactor };
    if (std::any_of(std::begin(materials), std::end(materials), [](float value) { return std::isnan(value); })
        || !(settings.mInertiaMultiplier > 0)) {
        Trace("Jolt: CreateBody: a material or motion setting is not a number, or the inertia multiplier not positive");
        return nullptr;
    }

    Body* body = new Body();
    detail::BodyBullet& bullet = *body->m_Bullet;
    std::string error;
    if (!detail::BuildBodyShape(settings.GetShapeSettings(), settings.mInertiaMultiplier, bullet, error)) {
        Trace("Jolt: CreateBody: %s", error.c_str());
        // Nothing else points to the body yet, so deleting it is the whole cleanup.
        delete body;
        return nullptr;
    }
    // The type and the allowed axes must be set before ApplyMotionType and the velocity setters
    // run, since both depend on them.
    body->m_MotionType = settings.mMotionType;
    body->m_ObjectLayer = settings.mObjectLayer;
    body->m_UserData = settings.mUserData;
    body->m_AllowSleeping = settings.mAllowSleeping;
    MotionProperties& motion = body->m_Motion;
    motion.m_MaxLinearVelocity = settings.mMaxLinearVelocity;
    motion.m_MaxAngularVelocity = settings.mMaxAngularVelocity;
    motion.m_LinearDamping = settings.mLinearDamping;
    motion.m_AngularDamping = settings.mAngularDamping;
    motion.m_GravityFactor = settings.mGravityFactor;
    motion.m_AllowedDOFs = settings.mAllowedDOFs;
    motion.m_MotionQuality = settings.mMotionQuality;
    // Filled in for static and kinematic bodies as well; the mass and inertia stay in the Bullet
    // holder, so SetMotionType can make the body dynamic without rebuilding its shape.
    motion.m_InverseMass = 1.0f / bullet.mass;
    btVector3 inertia = bullet.inertia;
    // An axis without inertia gets an inverse of zero instead of a division by zero, which means
    // that torque does not turn the body about it.
    motion.m_InverseInertiaDiagonal = Vec3(inertia.x() > 0 ? 1 / inertia.x() : 0, inertia.y() > 0 ? 1 / inertia.y() : 0,
        inertia.z() > 0 ? 1 / inertia.z() : 0);
    motion.m_InertiaRotation = FromBullet(bullet.principal.getRotation());

    btTransform origin = ToBullet(settings.mRotation.Normalized(), settings.mPosition);
    // Starts with zero mass; ApplyMotionType sets the real one if the body is dynamic.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, bullet.root);
    // Bullet's transform is that of the centre of mass: an unrotated body at (0, 5, 0) whose
    // centre lies at (0, 1, 0) starts at (0, 6, 0).
    info.m_startWorldTransform = origin * bullet.principal;
    info.m_friction = settings.mFriction;
    info.m_restitution = settings.mRestitution;
    // The layer damps in its own velocity step, as v * (1 - c dt).
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    bullet.rigidBody = std::make_unique<btRigidBody>(info);
    btRigidBody& rigid = *bullet.rigidBody;
    rigid.setUserPointer(body);
    // World gravity is applied by the layer's own step; a free body keeps its spin without gyroscopic terms.
    rigid.setFlags(BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(btVector3(0, 0, 0));
    // The layer decides when a body may sleep; Bullet's own timer, which tests the velocities of the centre of mass
    // only, never runs.
    rigid.setSleepingThresholds(0, 0);
    ApplyMotionType(*body, bullet, motion);
    body->SetIsSensor(settings.mIsSensor);
    // The sweep is considered only when a step moves the body farther than the threshold. With a
    // smallest extent of 0.2 m and 60 steps per second, that is above 12 m/s.
    if (settings.mMotionQuality == EMotionQuality::LinearCast) {
        rigid.setCcdMotionThreshold(bullet.smallestExtent);
        rigid.setCcdSweptSphereRadius(bullet.smallestExtent);
    }
    // The starting velocities are not clamped to the maximum; for a static body these calls do
    // nothing.
    body->SetLinearVelocity(settings.mLinearVelocity);
    body->SetAngularVelocity(settings.mAngularVelocity);
    body->UpdateActivationState(false);

    uint32 index;
    // The slot freed last is reused first. A new slot grows both arrays together, because the same
    // index is used in each.
    if (!world.freeIndices.empty()) {
        index = world.freeIndices.back();
        world.freeIndices.pop_back();
    } else {
        index = uint32(world.bodies.size());
        world.bodies.push_back(nullptr);
        world.sequences.push_back(0);
    }
    // Index 5 with sequence number 2 gives (2 << 23) | 5 = 16777221.
    body->m_ID = BodyID(index, world.sequences[index]);
    world.bodies[index] = body;
    ++world.bodyCount;
    detail::World::StoreTag(*body);
    return body;
}

// An unknown ID is ignored, and a body that is already added is left as it is.
void BodyInterface::AddBody(const BodyID& bodyID, EActivation activation)
{
    Body* body = m_System.FindBody(bodyID);
    if (body == nullptr || m_System.RefuseDuringUpdate("AddBody"))
        return;
    if (body->m_InBroadPhase) {
        Trace("Jolt: AddBody: body %u is already added", bodyID.GetIndexAndSequenceNumber());
        return;
    }
    m_System.m_World->world.addRigidBody(body->m_Bullet->rigidBody.get());
    body->m_InBroadPhase = true;
    body->UpdateActivationState(activation == EActivation::Activate);
    // UpdateActivationState without waking leaves an awake dynamic body awake, so it is put to
    // sleep here, even if it may not sleep on its own. A kinematic body stays active either way.
    if (activation == EActivation::DontActivate && body->IsDynamic())
        body->m_Bullet->rigidBody->forceActivationState(ISLAND_SLEEPING);
}

// Takes the body out of the simulation but keeps it, its ID and its state, so it can be added
// again.
void BodyInterface::RemoveBody(const BodyID& bodyID)
{
    Body* body = m_System.FindBody(bodyID);
    if (body == nullptr || !body->m_InBroadPhase || m_System.RefuseDuringUpdate("RemoveBody"))
        return;
    m_System.m_World->world.removeRigidBody(body->m_Bullet->rigidBody.get());
    body->m_InBroadPhase = false;
}

void BodyInterface::DestroyBody(const BodyID& bodyID)
{
    Body* body = m_System.FindBody(bodyID);
    if (body == nullptr || m_System.RefuseDuringUpdate("DestroyBody"))
        return;
    // The world keeps a plain pointer to the Bullet body, so the body must leave the world before
    // it is deleted.
    if (body->m_InBroadPhase) {
        Trace("Jolt: DestroyBody: body %u is still added; removing it first", bodyID.GetIndexAndSequenceNumber());
        RemoveBody(bodyID);
    }
    detail::World& world = *m_System.m_World;
    uint32 index = bodyID.GetIndex();
    world.bodies[index] = nullptr;
    // A later body in this slot gets another ID; the last sequence number wraps to 0.
    world.sequences[index] = uint8(world.sequences[index] + 1);
    world.freeIndices.push_back(index);
    --world.bodyCount;
    delete body;
}

// False both for an unknown ID and for a body that exists but has not been added.
bool BodyInterface::IsAdded(const BodyID& bodyID) const
{
    Body* body = m_System.FindBody(bodyID);
    return body != nullptr && body->m_InBroadPhase;
}

// Keeps the rotation and does not touch the velocities.
void BodyInterface::SetPosition(const BodyID& bodyID, RVec3Arg position, EActivation activation)
{
    if (Body* body = m_System.FindBody(bodyID))
        Place(*body, position, body->GetRotation(), activation, "SetPosition");
}

void BodyInterface::SetRotation(const BodyID& bodyID, QuatArg rotation, EActivation activation)
{
    if (Body* body = m_System.FindBody(bodyID))
        Place(*body, body->GetPosition(), rotation, activation, "SetRotation");
}

// Shared by SetPosition and SetRotation; each passes the current value of the part it does not
// change.
void BodyInterface::Place(
    Body& body, RVec3Arg position, QuatArg rotation, EActivation activation, const char* operation)
{
    if (m_System.RefuseDuringUpdate(operation))
        return;
    // Bullet's broad phase cannot place a body at a position that is not a number.
    if (position.IsNaN() || rotation.IsNaN() || !(rotation.LengthSq() > 0)) {
        Trace("Jolt: %s: the position or rotation is not a number", operation);
        return;
    }
    body.PlaceOrigin(position, rotation.Normalized());
    // A body put somewhere else has not been still: its sleep test begins anew.
    body.m_SleepTestAnew = true;
    // Refreshes the bounds at once, so that queries before the next step find the body at its new
    // place. A body outside the world has no broad phase entry to update.
    if (body.m_InBroadPhase)
        m_System.m_World->world.updateSingleAabb(body.m_Bullet->rigidBody.get());
    if (activation == EActivation::Activate)
        ActivateBody(body.GetID());
}

// Asking for the type the body already has returns early, without waking it even if activation is
// requested.
void BodyInterface::SetMotionType(const BodyID& bodyID, EMotionType motionType, EActivation activation)
{
    Body* body = m_System.FindBody(bodyID);
    if (body == nullptr || body->m_MotionType == motionType || m_System.RefuseDuringUpdate("SetMotionType"))
        return;
    btRigidBody* rigid = body->m_Bullet->rigidBody.get();
    btDiscreteDynamicsWorld& world = m_System.m_World->world;
    // Bullet sorts bodies into static and moving ones when they are added, so the type may change
    // only while the body is out. m_InBroadPhase stays true meanwhile and tells the code below to
    // add it back.
    if (body->m_InBroadPhase)
        world.removeRigidBody(rigid);
    // The velocities carry over between the moving types, as Bullet keeps them apart for kinematic bodies.
    Vec3 linear = body->GetLinearVelocity(), angular = body->GetAngularVelocity();
    // Changed only after the velocities are read, because the getters choose their source by type.
    // A static body reads as zero and so starts at rest when it becomes movable.
    body->m_MotionType = motionType;
    detail::World::StoreTag(*body);
    ApplyMotionType(*body, *body->m_Bullet, body->m_Motion);
    body->SetLinearVelocity(linear);
    body->SetAngularVelocity(angular);
    // Does not wake: a static body turned dynamic stays asleep unless the caller asks for
    // activation.
    body->UpdateActivationState(false);
    if (body->m_InBroadPhase)
        world.addRigidBody(rigid);
    if (activation == EActivation::Activate)
        ActivateBody(bodyID);
}

void BodyInterface::SetObjectLayer(const BodyID& bodyID, ObjectLayer layer)
{
    Body* body = m_System.FindBody(bodyID);
    if (body == nullptr || body->m_ObjectLayer == layer || m_System.RefuseDuringUpdate("SetObjectLayer"))
        return;
    // Stored before the body is added again, so that re-adding sees the new layer.
    body->m_ObjectLayer = layer;
    m_System.ReAddBody(*body);
}

// Ignores unknown IDs and bodies that are not added. A static body stays asleep, as
// UpdateActivationState disregards the request to wake for that type.
void BodyInterface::ActivateBody(const BodyID& bodyID)
{
    Body* body = m_System.FindBody(bodyID);
    if (body != nullptr && body->m_InBroadPhase)
        body->UpdateActivationState(true);
}

uint64 BodyInterface::GetUserData(const BodyID& bodyID) const
{
    Body* body = m_System.FindBody(bodyID);
    // An unknown ID gives 0, the same as a body whose user data was left at its default.
    return body != nullptr ? body->GetUserData() : 0;
}

} // namespace Support::Jolt
