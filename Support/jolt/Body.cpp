// Body state read and written on the Bullet body, with the origin kept apart from the centre of mass.
#include "Support/jolt/Body.h"

#include "Support/jolt/BodyInternal.h"

#include <algorithm>
#include <cmath>

namespace Support::Jolt {

using detail::FromBullet;
using detail::ToBullet;

// Reads and writes a body's state through its Bullet rigid body, converting between the origin
// that callers see and the centre of mass that Bullet moves. One relation ties the two, Bullet
// transform = origin * principal: PlaceOrigin and MoveKinematic apply it, GetPosition and
// GetRotation undo it. Velocity changes go through one pair of setters, which refuse NaN and drop
// locked axes. The constructor makes only the holder; BodyInterface::CreateBody puts the rigid
// body into it, and the accessors that use the rigid body need that to have happened.
Body::Body()
    : m_Bullet(std::make_unique<detail::BodyBullet>())
{
}

// Defined here because unique_ptr needs the complete BodyBullet type to delete it, and the header
// only declares it.
Body::~Body() = default;

bool Body::RefuseNaN(bool isNaN, const char* operation)
{
    // A value that is not a number would spread through Bullet's solver and broad phase.
    if (isNaN)
        Trace("Jolt: %s: the value is not a number", operation);
    return isNaN;
}

bool Body::IsActive() const
{
    // A body outside the world can still carry an active Bullet state, so being added is tested as
    // well.
    return !IsStatic() && m_InBroadPhase && m_Bullet->rigidBody->isActive();
}

RMat44 Body::GetCenterOfMassTransform() const
{
    const btTransform& t = m_Bullet->rigidBody->getWorldTransform();
    return Mat44::sRotationTranslation(FromBullet(t.getRotation()), FromBullet(t.getOrigin()));
}

RVec3 Body::GetCenterOfMassPosition() const
{
    return FromBullet(m_Bullet->rigidBody->getWorldTransform().getOrigin());
}

RMat44 Body::GetWorldTransform() const
{
    return Mat44::sRotationTranslation(GetRotation(), GetPosition());
}

RVec3 Body::GetPosition() const
{
    // Undoes the principal offset: with no rotation, a Bullet position of (0, 6, 0) and a centre
    // of mass offset of (0, 1, 0), the origin is (0, 5, 0).
    btTransform origin = m_Bullet->rigidBody->getWorldTransform() * m_Bullet->principal.inverse();
    return FromBullet(origin.getOrigin());
}

Quat Body::GetRotation() const
{
    btTransform origin = m_Bullet->rigidBody->getWorldTransform() * m_Bullet->principal.inverse();
    return FromBullet(origin.getRotation());
}

Vec3 Body::GetLinearVelocity() const
{
    if (IsStatic())
        return Vec3::sZero();
    if (IsKinematic())
        return m_KinematicLinearVelocity;
    return FromBullet(m_Bullet->rigidBody->getLinearVelocity());
}

Vec3 Body::GetAngularVelocity() const
{
    if (IsStatic())
        return Vec3::sZero();
    if (IsKinematic())
        return m_KinematicAngularVelocity;
    return FromBullet(m_Bullet->rigidBody->getAngularVelocity());
}

void Body::SetLinearVelocity(Vec3Arg velocity)
{
    if (IsStatic() || RefuseNaN(velocity.IsNaN(), "SetLinearVelocity"))
        return;
    // Velocities are stored with locked axes already zeroed. The copy is written for dynamic
    // bodies too, but the getter reads it only while the body is kinematic.
    Vec3 locked = LockTranslation(velocity);
    m_KinematicLinearVelocity = locked;
    m_Bullet->rigidBody->setLinearVelocity(ToBullet(locked));
}

void Body::SetAngularVelocity(Vec3Arg velocity)
{
    if (IsStatic() || RefuseNaN(velocity.IsNaN(), "SetAngularVelocity"))
        return;
    Vec3 locked = LockAngular(velocity);
    m_KinematicAngularVelocity = locked;
    m_Bullet->rigidBody->setAngularVelocity(ToBullet(locked));
}

namespace {

// Shortens a velocity to the maximum length and keeps its direction: (6, 8, 0) with maximum 5 is
// scaled by 5 / 10 to (3, 4, 0). A NaN fails the comparison and passes through unchanged, for the
// setter to refuse.
Vec3 Clamped(Vec3Arg velocity, float maximum)
{
    float lengthSq = velocity.LengthSq();
    return lengthSq > maximum * maximum ? velocity * (maximum / std::sqrt(lengthSq)) : velocity;
}

} // namespace

void Body::SetLinearVelocityClamped(Vec3Arg velocity)
{
    SetLinearVelocity(Clamped(velocity, m_Motion.GetMaxLinearVelocity()));
}

void Body::SetAngularVelocityClamped(Vec3Arg velocity)
{
    SetAngularVelocity(Clamped(velocity, m_Motion.GetMaxAngularVelocity()));
}

void Body::MoveKinematic(RVec3Arg targetPosition, QuatArg targetRotation, float deltaTime)
{
    if (IsStatic()
        || RefuseNaN(
            targetPosition.IsNaN() || targetRotation.IsNaN() || !(targetRotation.LengthSq() > 0), "MoveKinematic"))
        return;
    // Written as a negated comparison so that a NaN time is refused along with zero and negative
    // ones.
    if (!(deltaTime > 0)) {
        Trace("Jolt: MoveKinematic needs a positive time, got %g", double(deltaTime));
        return;
    }
    // Compare centres of mass, so that the origin lands on the target when the body turns as well.
    btTransform target = ToBullet(targetRotation.Normalized(), targetPosition) * m_Bullet->principal;
    const btTransform& now = m_Bullet->rigidBody->getWorldTransform();
    Vec3 linear = FromBullet(target.getOrigin() - now.getOrigin()) / deltaTime;
    // The world-space rotation that takes the current orientation to the target. Its angle over
    // the time gives the spin: a quarter turn in 0.5 s is 1.571 / 0.5, about 3.14 rad/s.
    Quat turn = FromBullet(target.getRotation()) * FromBullet(now.getRotation()).Conjugated();
    Vec3 axis;
    float angle;
    turn.GetAxisAngle(axis, angle);
    // Using the setters means that locked axes stay at zero, so a target that needs motion along
    // them is not fully reached.
    SetLinearVelocity(linear);
    SetAngularVelocity(axis * (angle / deltaTime));
}

void Body::PlaceOrigin(RVec3Arg position, QuatArg rotation)
{
    btRigidBody& body = *m_Bullet->rigidBody;
    btTransform centre = ToBullet(rotation, position) * m_Bullet->principal;
    body.setWorldTransform(centre);
    // Bullet derives a kinematic body's velocity from the difference between these two transforms,
    // so both must jump together or the placement would count as motion.
    body.setInterpolationWorldTransform(centre);
}

float Body::GetFriction() const
{
    return m_Bullet->rigidBody->getFriction();
}

void Body::SetFriction(float friction)
{
    if (RefuseNaN(std::isnan(friction), "SetFriction"))
        return;
    m_Bullet->rigidBody->setFriction(friction);
}

float Body::GetRestitution() const
{
    return m_Bullet->rigidBody->getRestitution();
}

void Body::SetRestitution(float restitution)
{
    if (RefuseNaN(std::isnan(restitution), "SetRestitution"))
        return;
    m_Bullet->rigidBody->setRestitution(restitution);
}

void Body::SetIsSensor(bool isSensor)
{
    m_IsSensor = isSensor;
    btRigidBody& body = *m_Bullet->rigidBody;
    // Only the contact response bit changes, which leaves the static and kinematic flags as they
    // were. With the bit set, Bullet still detects contacts but does not push the bodies apart.
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body.setCollisionFlags(isSensor ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE : flags);
}

void Body::SetAllowSleeping(bool allow)
{
    m_AllowSleeping = allow;
    UpdateActivationState(false);
    if (allow)
        m_SleepTestAnew = true;
}

void Body::UpdateActivationState(bool wake)
{
    // The forced variant is used because Bullet's plain setActivationState does nothing once a
    // body is in DISABLE_DEACTIVATION.
    btRigidBody& body = *m_Bullet->rigidBody;
    switch (m_MotionType) {
    case EMotionType::Static:
        body.forceActivationState(ISLAND_SLEEPING);
        return;
    case EMotionType::Kinematic:
        body.forceActivationState(DISABLE_DEACTIVATION);
        return;
    case EMotionType::Dynamic:
        break;
    }
    bool awake = body.isActive();
    if (!m_AllowSleeping) {
        // A sleeping body stays asleep until it is woken, and then may not sleep again.
        if (awake || wake)
            body.forceActivationState(DISABLE_DEACTIVATION);
        return;
    }
    // Reached when sleeping has been allowed again, or when a former kinematic body turns dynamic;
    // without this the body could not fall asleep.
    if (body.getActivationState() == DISABLE_DEACTIVATION)
        body.forceActivationState(ACTIVE_TAG);
    // Waking a body that sleeps begins its sleep test anew; one that is awake keeps its test going. A body whose
    // island sleeps at the next step sleeps already in Jolt's terms.
    if (wake) {
        if (!awake || body.getActivationState() == WANTS_DEACTIVATION)
            m_SleepTestAnew = true;
        body.activate(true);
    }
}

// Zeroes the world axes along which the body may not move. With Plane2D, (1, 2, 3) becomes (1, 2,
// 0) here and (0, 0, 3) in LockAngular.
Vec3 Body::LockTranslation(Vec3Arg velocity) const
{
    EAllowedDOFs dofs = m_Motion.GetAllowedDOFs();
    return Vec3((dofs & EAllowedDOFs::TranslationX) != EAllowedDOFs::None ? velocity.GetX() : 0,
        (dofs & EAllowedDOFs::TranslationY) != EAllowedDOFs::None ? velocity.GetY() : 0,
        (dofs & EAllowedDOFs::TranslationZ) != EAllowedDOFs::None ? velocity.GetZ() : 0);
}

Vec3 Body::LockAngular(Vec3Arg velocity) const
{
    EAllowedDOFs dofs = m_Motion.GetAllowedDOFs();
    return Vec3((dofs & EAllowedDOFs::RotationX) != EAllowedDOFs::None ? velocity.GetX() : 0,
        (dofs & EAllowedDOFs::RotationY) != EAllowedDOFs::None ? velocity.GetY() : 0,
        (dofs & EAllowedDOFs::RotationZ) != EAllowedDOFs::None ? velocity.GetZ() : 0);
}

} // namespace Support::Jolt
