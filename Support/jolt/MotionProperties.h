// The motion limits and mass of a body, read each step by the layer's own velocity update.
#pragma once

#include "Support/jolt/BodyCreationSettings.h"

namespace Support::Jolt {

class MotionProperties {
public:
    float GetMaxLinearVelocity() const { return m_MaxLinearVelocity; }
    void SetMaxLinearVelocity(float value) { m_MaxLinearVelocity = value; }
    float GetMaxAngularVelocity() const { return m_MaxAngularVelocity; }
    void SetMaxAngularVelocity(float value) { m_MaxAngularVelocity = value; }
    float GetLinearDamping() const { return m_LinearDamping; }
    void SetLinearDamping(float value) { m_LinearDamping = value; }
    float GetAngularDamping() const { return m_AngularDamping; }
    void SetAngularDamping(float value) { m_AngularDamping = value; }
    float GetGravityFactor() const { return m_GravityFactor; }
    void SetGravityFactor(float value) { m_GravityFactor = value; }
    EAllowedDOFs GetAllowedDOFs() const { return m_AllowedDOFs; }
    EMotionQuality GetMotionQuality() const { return m_MotionQuality; }
    // Of the shapes' mass, also for a body that is not dynamic now.
    float GetInverseMass() const { return m_InverseMass; }
    // In the principal axes, inertia multiplier applied.
    Vec3 GetInverseInertiaDiagonal() const { return m_InverseInertiaDiagonal; }
    // Turns the principal axes into the body's frame.
    Quat GetInertiaRotation() const { return m_InertiaRotation; }

private:
    friend class BodyInterface;

    float m_MaxLinearVelocity = 500.0f;
    float m_MaxAngularVelocity = 0;
    float m_LinearDamping = 0;
    float m_AngularDamping = 0;
    float m_GravityFactor = 1;
    EAllowedDOFs m_AllowedDOFs = EAllowedDOFs::All;
    EMotionQuality m_MotionQuality = EMotionQuality::Discrete;
    float m_InverseMass = 0;
    Vec3 m_InverseInertiaDiagonal = Vec3::sZero();
    Quat m_InertiaRotation = Quat::sIdentity();
};

} // namespace Support::Jolt
