// Rotation quaternion (x, y, z, w) of the physics layer.
#pragma once

#include "Support/jolt/Vec3.h"

namespace Support::Jolt {

class Quat {
public:
    Quat() = default;
    Quat(float x, float y, float z, float w)
        : m_X(x)
        , m_Y(y)
        , m_Z(z)
        , m_W(w)
    {
    }

    static Quat sIdentity() { return Quat(0, 0, 0, 1); }
    static Quat sRotation(Vec3Arg axis, float angle);
    // The shortest rotation that turns the direction of from into the direction of to; a half turn about a
    // perpendicular axis when they are opposite, the identity when either is zero.
    static Quat sFromTo(Vec3Arg from, Vec3Arg to);

    float GetX() const { return m_X; }
    float GetY() const { return m_Y; }
    float GetZ() const { return m_Z; }
    float GetW() const { return m_W; }
    Vec3 GetXYZ() const { return Vec3(m_X, m_Y, m_Z); }

    Quat operator*(const Quat& other) const;
    // Rotates a vector.
    Vec3 operator*(Vec3Arg vector) const;
    Quat operator*(float value) const { return Quat(m_X * value, m_Y * value, m_Z * value, m_W * value); }
    bool operator==(const Quat& other) const = default;

    float LengthSq() const { return m_X * m_X + m_Y * m_Y + m_Z * m_Z + m_W * m_W; }
    float Length() const;
    Quat Normalized() const;
    bool IsNormalized(float tolerance = 1.0e-5f) const;
    bool IsNaN() const;
    bool IsClose(const Quat& other, float maxDistanceSq = 1.0e-12f) const;
    Quat Conjugated() const { return Quat(-m_X, -m_Y, -m_Z, m_W); }
    Quat Inversed() const;
    Quat EnsureWPositive() const { return m_W < 0 ? Quat(-m_X, -m_Y, -m_Z, -m_W) : *this; }
    void GetAxisAngle(Vec3& outAxis, float& outAngle) const;

private:
    float m_X = 0, m_Y = 0, m_Z = 0, m_W = 1;
};

using QuatArg = const Quat&;

} // namespace Support::Jolt
