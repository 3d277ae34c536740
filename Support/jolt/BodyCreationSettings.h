// Everything a new body is made from, with the defaults a program starts from.
#pragma once

#include "Support/jolt/Layers.h"
#include "Support/jolt/ShapeSettings.h"

namespace Support::Jolt {

// Collects the plain values that BodyInterface::CreateBody checks and copies into a new body,
// along with the enums for motion type, sweeping, waking and free axes. Changing a settings object
// afterwards does not alter bodies already made from it. The axis flags combine as bits, three for
// translation and three for rotation.
enum class EMotionType : uint8 { Static, Kinematic, Dynamic };

// Discrete moves bodies in steps; LinearCast sweeps fast bodies so that they do not pass through thin ones.
enum class EMotionQuality : uint8 { Discrete, LinearCast };

// For AddBody, DontActivate puts a dynamic body to sleep; for the calls that change a body, it
// merely skips the waking.
enum class EActivation { Activate, DontActivate };

enum class EAllowedDOFs : uint8 {
    None = 0,
    All = 0b111111,
    TranslationX = 0b000001,
    TranslationY = 0b000010,
    TranslationZ = 0b000100,
    RotationX = 0b001000,
    RotationY = 0b010000,
    RotationZ = 0b100000,
    Plane2D = TranslationX | TranslationY | RotationZ,
};

constexpr EAllowedDOFs operator|(EAllowedDOFs a, EAllowedDOFs b)
{
    return EAllowedDOFs(uint8(a) | uint8(b));
}
constexpr EAllowedDOFs operator&(EAllowedDOFs a, EAllowedDOFs b)
{
    return EAllowedDOFs(uint8(a) & uint8(b));
}
constexpr EAllowedDOFs operator^(EAllowedDOFs a, EAllowedDOFs b)
{
    return EAllowedDOFs(uint8(a) ^ uint8(b));
}
// Masked to the six axis bits so that the result stays a valid set: ~Plane2D, from 0b100011, is
// 0b011100.
constexpr EAllowedDOFs operator~(EAllowedDOFs a)
{
    return EAllowedDOFs(~uint8(a) & uint8(EAllowedDOFs::All));
}
constexpr EAllowedDOFs& operator|=(EAllowedDOFs& a, EAllowedDOFs b)
{
    return a = a | b;
}
constexpr EAllowedDOFs& operator&=(EAllowedDOFs& a, EAllowedDOFs b)
{
    return a = a & b;
}

class BodyCreationSettings {
public:
    BodyCreationSettings() = default;
    BodyCreationSettings(const ShapeSettings* shape, RVec3Arg position, QuatArg rotation, EMotionType motionType,
        ObjectLayer objectLayer)
        : mPosition(position)
        , mRotation(rotation)
        , mObjectLayer(objectLayer)
        , mMotionType(motionType)
        , m_Shape(shape)
    {
    }

    const ShapeSettings* GetShapeSettings() const { return m_Shape.GetPtr(); }
    void SetShapeSettings(const ShapeSettings* shape) { m_Shape = shape; }

    // Place of the body's origin, not of its centre of mass.
    RVec3 mPosition = RVec3::sZero();
    // Need not be of unit length, as CreateBody normalizes it, but a zero length is refused.
    Quat mRotation = Quat::sIdentity();
    Vec3 mLinearVelocity = Vec3::sZero();
    Vec3 mAngularVelocity = Vec3::sZero();
    uint64 mUserData = 0;
    ObjectLayer mObjectLayer = 0;
    EMotionType mMotionType = EMotionType::Dynamic;
    EAllowedDOFs mAllowedDOFs = EAllowedDOFs::All;
    bool mIsSensor = false;
    EMotionQuality mMotionQuality = EMotionQuality::Discrete;
    bool mAllowSleeping = true;
    float mFriction = 0.2f;
    float mRestitution = 0.0f;
    float mLinearDamping = 0.05f;
    float mAngularDamping = 0.05f;
    float mMaxLinearVelocity = 500.0f;
    // About 47.1 rad/s.
    float mMaxAngularVelocity = 0.25f * 3.14159265358979f * 60.0f;
    float mGravityFactor = 1.0f;
    // Must be greater than zero, or CreateBody refuses the settings.
    float mInertiaMultiplier = 1.0f;

private:
    // Holds a reference, so the shape settings live at least as long as this object.
    RefConst<ShapeSettings> m_Shape;
};

} // namespace Support::Jolt
