// Quaternion products, the from-to rotation and the axis-angle conversions.
#include "Support/jolt/Quat.h"

#include <cmath>

namespace Support::Jolt {

Quat Quat::sRotation(Vec3Arg axis, float angle)
{
    float half = 0.5f * angle;
    Vec3 v = axis * std::sin(half);
    return Quat(v.GetX(), v.GetY(), v.GetZ(), std::cos(half));
}

Quat Quat::sFromTo(Vec3Arg from, Vec3Arg to)
{
    // With l = |from||to|: (from x to, l + from.to) normalised is the rotation by the angle between them,
    // since sin and cos of half that angle are in that ratio.
    float lengths = std::sqrt(from.LengthSq() * to.LengthSq());
    float w = lengths + from.Dot(to);
    if (w == 0.0f) {
        if (lengths == 0.0f)
            return sIdentity();
        Vec3 axis = from.GetNormalizedPerpendicular();
        return Quat(axis.GetX(), axis.GetY(), axis.GetZ(), 0);
    }
    Vec3 v = from.Cross(to);
    Quat q(v.GetX(), v.GetY(), v.GetZ(), w);
    return q * (1.0f / q.Length());
}

Quat Quat::operator*(const Quat& o) const
{
    return Quat(m_W * o.m_X + m_X * o.m_W + m_Y * o.m_Z - m_Z * o.m_Y,
        m_W * o.m_Y - m_X * o.m_Z + m_Y * o.m_W + m_Z * o.m_X, m_W * o.m_Z + m_X * o.m_Y - m_Y * o.m_X + m_Z * o.m_W,
        m_W * o.m_W - m_X * o.m_X - m_Y * o.m_Y - m_Z * o.m_Z);
}

Vec3 Quat::operator*(Vec3Arg vector) const
{
    // v' = v + 2w (q x v) + 2 q x (q x v)
    Vec3 q = GetXYZ();
    Vec3 t = 2.0f * q.Cross(vector);
    return vector + m_W * t + q.Cross(t);
}

float Quat::Length() const
{
    return std::sqrt(LengthSq());
}

Quat Quat::Normalized() const
{
    return *this * (1.0f / Length());
}

bool Quat::IsNormalized(float tolerance) const
{
    return std::fabs(LengthSq() - 1.0f) <= tolerance;
}

bool Quat::IsNaN() const
{
    return std::isnan(m_X) || std::isnan(m_Y) || std::isnan(m_Z) || std::isnan(m_W);
}

bool Quat::IsClose(const Quat& o, float maxDistanceSq) const
{
    float dx = m_X - o.m_X, dy = m_Y - o.m_Y, dz = m_Z - o.m_Z, dw = m_W - o.m_W;
    return dx * dx + dy * dy + dz * dz + dw * dw <= maxDistanceSq;
}

Quat Quat::Inversed() const
{
    return Conjugated() * (1.0f / LengthSq());
}

void Quat::GetAxisAngle(Vec3& outAxis, float& outAngle) const
{
    Quat positive = EnsureWPositive();
    if (positive.m_W >= 1.0f) {
        outAxis = Vec3::sZero();
        outAngle = 0;
        return;
    }
    outAngle = 2.0f * std::acos(positive.m_W);
    Vec3 axis = positive.GetXYZ();
    float length = axis.Length();
    outAxis = length > 0 ? axis / length : Vec3::sZero();
}

} // namespace Support::Jolt
