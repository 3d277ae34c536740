// One rigid body: its identity and state, read and written straight on the Bullet body underneath.
#pragma once

#include "Support/jolt/BodyID.h"
#include "Support/jolt/Mat44.h"
#include "Support/jolt/MotionProperties.h"

#include <memory>

namespace Support::Jolt {

class PhysicsSystem;

namespace detail {
struct BodyBullet;
struct World;
} // namespace detail

class Body {
public:
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    const BodyID& GetID() const { return m_ID; }
    EMotionType GetMotionType() const { return m_MotionType; }
    bool IsStatic() const { return m_MotionType == EMotionType::Static; }
    bool IsKinematic() const { return m_MotionType == EMotionType::Kinematic; }
    bool IsDynamic() const { return m_MotionType == EMotionType::Dynamic; }
    ObjectLayer GetObjectLayer() const { return m_ObjectLayer; }
    bool IsInBroadPhase() const { return m_InBroadPhase; }
    // Static bodies are never active; others are until they sleep: a dynamic body that may sleep does so once every
    // point of it has moved slower than 0.03 m/s for 0.5 s, together with the bodies it touches once all of them may.
    bool IsActive() const;

    // The body's origin, not its centre of mass.
    RVec3 GetPosition() const;
    Quat GetRotation() const;
    RMat44 GetWorldTransform() const;
    RVec3 GetCenterOfMassPosition() const;
    RMat44 GetCenterOfMassTransform() const;

    // Velocities of the centre of mass in world space; zero for a static body, whose setters do nothing.
    Vec3 GetLinearVelocity() const;
    void SetLinearVelocity(Vec3Arg velocity);
    void SetLinearVelocityClamped(Vec3Arg velocity);
    Vec3 GetAngularVelocity() const;
    void SetAngularVelocity(Vec3Arg velocity);
    void SetAngularVelocityClamped(Vec3Arg velocity);
    // Sets the velocities that bring the origin to the target position and rotation in deltaTime.
    void MoveKinematic(RVec3Arg targetPosition, QuatArg targetRotation, float deltaTime);

    MotionProperties* GetMotionProperties() { return &m_Motion; }
    const MotionProperties* GetMotionProperties() const { return &m_Motion; }

    float GetFriction() const;
    void SetFriction(float friction);
    float GetRestitution() const;
    void SetRestitution(float restitution);
    bool IsSensor() const { return m_IsSensor; }
    void SetIsSensor(bool isSensor);
    bool GetAllowSleeping() const { return m_AllowSleeping; }
    // Allowing sleep restarts the sleep timer; forbidding it keeps a body awake once it is woken.
    void SetAllowSleeping(bool allow);

    uint64 GetUserData() const { return m_UserData; }
    void SetUserData(uint64 userData) { m_UserData = userData; }

private:
    friend class PhysicsSystem;
    friend class BodyInterface;
    friend struct detail::World;

    Body();
    ~Body();

    static bool RefuseNaN(bool isNaN, const char* operation);
    // Moves the Bullet body so that its origin is at the given place.
    void PlaceOrigin(RVec3Arg position, QuatArg rotation);
    // Bullet's activation state from the motion type, the sleeping permission and whether to wake.
    void UpdateActivationState(bool wake);
    Vec3 LockTranslation(Vec3Arg velocity) const;
    Vec3 LockAngular(Vec3Arg velocity) const;

    BodyID m_ID;
    EMotionType m_MotionType = EMotionType::Dynamic;
    ObjectLayer m_ObjectLayer = 0;
    bool m_IsSensor = false;
    bool m_AllowSleeping = true;
    bool m_InBroadPhase = false;
    uint64 m_UserData = 0;
    MotionProperties m_Motion;
    // Bullet recomputes a kinematic body's velocity from its moves; the layer keeps the one it was given.
    Vec3 m_KinematicLinearVelocity = Vec3::sZero();
    Vec3 m_KinematicAngularVelocity = Vec3::sZero();
    // Jolt's sleep test: a sphere around the path of each of the three sleep test points since the test last began,
    // how long ago that was, whether it must begin again at the next step (a new or woken body), and whether the body
    // slept at the last step; written by the update's per-body pass, one body by one job.
    Vec3 m_SleepCentres[3] = { Vec3::sZero(), Vec3::sZero(), Vec3::sZero() };
    float m_SleepRadii[3] = { 0, 0, 0 };
    float m_SleepTime = 0;
    bool m_SleepTestAnew = true;
    bool m_Asleep = false;
    std::unique_ptr<detail::BodyBullet> m_Bullet;
};

} // namespace Support::Jolt
