// Four-component vector as quaternion and plane: Hamilton products, Euler angles Z-X-Y, look-at, slerp.
#include "API/Root/values/Vector4.h"

#include "API/Root/values/Math.h"
#include "API/Root/values/Matrix4x4.h"
#include "API/Root/values/ValueMathInternal.h"
#include "API/Root/values/Vector3.h"
#include "Base/Serial.h"

#include <algorithm>
#include <cmath>

namespace Root {

namespace {

// Builds, combines and applies rotations held as quaternions, and treats the same four numbers as
// a plane in two methods. Construction from angles multiplies axis rotations, while look-at and
// flipping build axes and convert them through CreateMatrix. Vectors are transformed by way of a
// rotation matrix, whose rows are the images of the local axes. Results are normalized either
// always, where a zero length gives NaN, or only above a small length, so callers must know which
// helper a path uses.
constexpr float g_pi = 3.14159274f;
constexpr float g_halfPi = 1.57079637f;
// Below this length a quaternion is left as it is rather than normalized.
constexpr float g_normalizeEpsilon = 1e-4f;

// Operand order matters, since b acts first. The result keeps the product of both lengths, so
// callers normalize it where they need a unit quaternion.
Vector4 Hamilton(const Vector4& a, const Vector4& b)
{
    return {
        a.W * b.X + a.X * b.W + a.Y * b.Z - a.Z * b.Y,
        a.W * b.Y - a.X * b.Z + a.Y * b.W + a.Z * b.X,
        a.W * b.Z + a.X * b.Y - a.Y * b.X + a.Z * b.W,
        a.W * b.W - a.X * b.X - a.Y * b.Y - a.Z * b.Z,
    };
}

Vector4 Conjugate(const Vector4& q)
{
    return { -q.X, -q.Y, -q.Z, q.W };
}

float Dot4(const Vector4& a, const Vector4& b)
{
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z + a.W * b.W;
}

Vector4 Scaled(const Vector4& q, float s)
{
    return { q.X * s, q.Y * s, q.Z * s, q.W * s };
}

Vector4 DividedByLength(const Vector4& q)
{
    const float length = q.Length();
    return { q.X / length, q.Y / length, q.Z / length, q.W / length };
}

// A zero quaternion comes back unchanged here, whereas DividedByLength would turn it into NaN.
Vector4 NormalizedIfLong(const Vector4& q)
{
    return q.Length() >= g_normalizeEpsilon ? DividedByLength(q) : q;
}

// The axis must have unit length. Quaternions store half the angle, so a half turn about Z is (0,
// 0, 1, 0) up to rounding.
Vector4 AxisRotation(float axisX, float axisY, float axisZ, float angle)
{
    const float sine = std::sin(angle * 0.5f);
    return { axisX * sine, axisY * sine, axisZ * sine, std::cos(angle * 0.5f) };
}

} // namespace

float Vector4::Length() const
{
    return detail::LengthFromSquares(LengthSquared());
}

float Vector4::LengthSquared() const
{
    return X * X + Y * Y + Z * Z + W * W;
}

Vector4 Vector4::Normalized() const
{
    return DividedByLength(*this);
}

Vector4 Vector4::Inverted() const
{
    const float squared = static_cast<float>(std::pow(static_cast<double>(Length()), 2.0));
    if (squared == 0.0f)
        return {};
    // Conjugate over squared length undoes the scale as well as the rotation: (0, 0, 0, 2) becomes
    // (0, 0, 0, 0.5).
    return { -X / squared, -Y / squared, -Z / squared, W / squared };
}

Vector3 Vector4::AnglesXYZ() const
{
    // The row-layout matrix is the transpose of the column layout the extraction is usually written for.
    const Matrix4x4 m = Matrix4x4::CreateRotationQuaternion(*this);
    // M23 is the sine of the X angle. At ±1 the Y and Z rotations share one axis and cannot be
    // told apart, so Y is set to 0 and Z takes the whole turn. The strict tests also keep rounded
    // values beyond ±1 away from asin.
    if (m.M23 < 1.0f) {
        if (m.M23 > -1.0f)
            return { std::asin(m.M23), std::atan2(-m.M13, m.M33), std::atan2(-m.M21, m.M22) };
        return { -g_halfPi, 0.0f, -std::atan2(m.M31, m.M11) };
    }
    return { g_halfPi, 0.0f, std::atan2(m.M31, m.M11) };
}

Vector3 Vector4::AnglesXYZDeg() const
{
    const Vector3 angles = AnglesXYZ();
    return { Math::ToDegrees(angles.X), Math::ToDegrees(angles.Y), Math::ToDegrees(angles.Z) };
}

Vector4 Vector4::CreateAnglesXYZ(const Vector3& angles)
{
    const Vector4 rotationX = AxisRotation(1.0f, 0.0f, 0.0f, angles.X);
    const Vector4 rotationY = AxisRotation(0.0f, 1.0f, 0.0f, angles.Y);
    const Vector4 rotationZ = AxisRotation(0.0f, 0.0f, 1.0f, angles.Z);
    return NormalizedIfLong(Hamilton(Hamilton(rotationZ, rotationX), rotationY));
}

Vector4 Vector4::CreateAnglesXYZDeg(const Vector3& angles)
{
    return CreateAnglesXYZ({ Math::ToRadians(angles.X), Math::ToRadians(angles.Y), Math::ToRadians(angles.Z) });
}

Vector4 Vector4::CreateLookAt(const Vector3& from, const Vector3& to, const Vector3& up)
{
    Vector3 direction = Vector3::Subtract(to, from);
    // Equal points define no direction, so the result is the identity.
    if (direction.IsZero())
        return {};
    direction = direction.Normalized();
    // The cross product order fixes the handedness: direction +X with up +Z gives side +Y, and the
    // basis becomes the identity. The up vector must not be parallel to the direction, or side has
    // no length.
    const Vector3 side = Vector3::Cross(up.Normalized(), direction).Normalized();
    // Recomputed because the given up need not be at right angles to the direction.
    const Vector3 perpendicularUp = Vector3::Cross(direction, side).Normalized();
    // Rows are the images of local forward (+X), side (+Y) and up (+Z).
    Matrix4x4 basis;
    basis.M11 = direction.X, basis.M12 = direction.Y, basis.M13 = direction.Z;
    basis.M21 = side.X, basis.M22 = side.Y, basis.M23 = side.Z;
    basis.M31 = perpendicularUp.X, basis.M32 = perpendicularUp.Y, basis.M33 = perpendicularUp.Z;
    return NormalizedIfLong(CreateMatrix(basis));
}

Vector4 Vector4::CreateMatrix(const Matrix4x4& m)
{
    auto twiceRoot = [](float value) { return 2.0f * static_cast<float>(std::sqrt(static_cast<double>(value))); };
    const float trace = m.M11 + m.M22 + m.M33 + 1.0f;
    // For a rotation matrix, trace is 4W², so s is 4W. Passing this test means W is above 0.5 and
    // the divisor is well away from zero.
    if (trace > 1.0f) {
        const float s = twiceRoot(trace);
        return { (m.M23 - m.M32) / s, (m.M31 - m.M13) / s, (m.M12 - m.M21) / s, s / 4.0f };
    }
    // With a small W, the largest diagonal element picks the largest vector component as divisor.
    // A half turn about Z has diagonal -1, -1, 1, so the third case applies: s is 4 and the result
    // is (0, 0, 1, 0).
    int largest = m.M22 > m.M11 ? 2 : 1;
    if (m.M33 > std::max(m.M11, m.M22))
        largest = 3;
    if (largest == 1) {
        const float s = twiceRoot(m.M11 + 1.0f - m.M22 - m.M33);
        return { s / 4.0f, (m.M21 + m.M12) / s, (m.M31 + m.M13) / s, (m.M23 - m.M32) / s };
    }
    if (largest == 2) {
        const float s = twiceRoot(m.M22 + 1.0f - m.M11 - m.M33);
        return { (m.M21 + m.M12) / s, s / 4.0f, (m.M32 + m.M23) / s, (m.M31 - m.M13) / s };
    }
    const float s = twiceRoot(m.M33 + 1.0f - m.M11 - m.M22);
    return { (m.M31 + m.M13) / s, (m.M32 + m.M23) / s, s / 4.0f, (m.M12 - m.M21) / s };
}

Vector4 Vector4::CreatePlaneNormal(const Vector3& point, const Vector3& normal)
{
    // W is chosen so that Dot(normal, p) + W is 0 for points on the plane: point (0, 0, 5) with
    // normal +Z gives W = -5.
    return { normal.X, normal.Y, normal.Z, -Vector3::Dot(point, normal) };
}

Vector4 Vector4::CreateStandardOrientation(Enum_StandardOrientation orientation)
{
    switch (orientation) {
    case Enum_StandardOrientation::E_XP:
        return CreateAnglesXYZ({ 0.0f, 0.0f, 0.0f });
    case Enum_StandardOrientation::E_XN:
        return CreateAnglesXYZ({ 0.0f, 0.0f, g_pi });
    case Enum_StandardOrientation::E_YP:
        return CreateAnglesXYZ({ 0.0f, 0.0f, g_halfPi });
    case Enum_StandardOrientation::E_YN:
        return CreateAnglesXYZ({ 0.0f, 0.0f, -g_halfPi });
    case Enum_StandardOrientation::E_ZP:
        // The Y rotation acts first and lifts local +X to +Z; the Z rotation then leaves that axis
        // alone and only turns local +Z to -Y. The next case also ends with local +Z at -Y.
        return CreateAnglesXYZ({ 0.0f, -g_halfPi, g_halfPi });
    case Enum_StandardOrientation::E_ZN:
        return CreateAnglesXYZ({ 0.0f, g_halfPi, -g_halfPi });
    }
    return {};
}

Vector4 Vector4::MultiplyQuaternion(const Vector4& a, const Vector4& b)
{
    return DividedByLength(Hamilton(a, b));
}

// Solves b · result = a for the rotation, so the quotient stands on the right of b. The conjugate
// can replace the inverse because the length is divided out.
Vector4 Vector4::DivideQuaternion(const Vector4& a, const Vector4& b)
{
    return DividedByLength(Hamilton(Conjugate(b), a));
}

Vector4 Vector4::Slerp(const Vector4& a, const Vector4& b, double t)
{
    const float factor = static_cast<float>(t);
    float cosine = Dot4(a, b);
    // Follow the shorter arc: q and -q are the same rotation.
    float sign = 1.0f;
    // The sign goes onto a, so at t = 0 the result may be -a, which is still the same rotation.
    if (cosine < 0.0f) {
        cosine = -cosine;
        sign = -1.0f;
    }
    float weightA = 1.0f - factor;
    float weightB = factor;
    // Nearly equal orientations keep the linear weights. Otherwise, a cosine of 0 at t = 0.5 gives
    // an angle of 1.5708 and two weights of about 0.70.
    if (cosine < 0.999f) {
        // The quaternion library's own weights: a cubic in place of the arc cosine and an odd polynomial in place
        // of the sine, without the division by sin(angle) (the result is normalized anyway). Interpolated
        // orientations match what the rest of the system computes only with these exact steps.
        const float squared = cosine * cosine;
        const float angle = (-0.69813170079773212f * squared - 0.87266462599716477f) * cosine + 1.5707963267948966f;
        const auto sine = [](float x) {
            const float x2 = x * x;
            return ((5.64311797634681035370e-3f * x2 - 1.55271410633428644799e-1f) * x2 + 9.87862135574673806965e-1f)
                * x;
        };
        const float angleB = factor * angle;
        weightA = sine(angle - angleB);
        weightB = sine(angleB);
    }
    const Vector4 scaledA = Scaled(a, sign * weightA);
    const Vector4 scaledB = Scaled(b, weightB);
    return NormalizedIfLong(
        { scaledA.X + scaledB.X, scaledA.Y + scaledB.Y, scaledA.Z + scaledB.Z, scaledA.W + scaledB.W });
}

float Vector4::AngleDifferenceQuaternion(const Vector4& a, const Vector4& b, bool fast)
{
    if (fast) {
        const double cosine = Dot4(NormalizedIfLong(a), NormalizedIfLong(b));
        // The cosine belongs to half the angle, so this is π·sin²(angle / 2), an estimate that
        // needs no acos. It matches at 0, 90 and 180 degrees, but 60 degrees reads as 45. Squaring
        // makes b and -b equal.
        return static_cast<float>((1.0 - cosine * cosine) * 3.1415927410125732);
    }
    // Unlike the fast path, this keeps the sign of W, so results run from 0 to 2π and negating b
    // turns an angle into 2π minus it.
    const Vector4 relative = Hamilton(Conjugate(a), b);
    float cosine = relative.W;
    const float length = relative.Length();
    if (length >= g_normalizeEpsilon)
        cosine /= length;
    // Rounding can push a unit cosine past 1, where acos has no value.
    return 2.0f * std::acos(std::clamp(cosine, -1.0f, 1.0f));
}

Vector3 Vector4::TransformDirection(const Vector3& v) const
{
    return Matrix4x4::CreateRotationQuaternion(*this).TransformDirection(v);
}

Vector3 Vector4::TransformPosition(const Vector3& v) const
{
    return Matrix4x4::CreateRotationQuaternion(*this).TransformPosition(v);
}

Vector4 Vector4::TransformQuaternion(const Vector4& p) const
{
    // This rotation is the left operand, so it acts after p.
    return MultiplyQuaternion(CreateMatrix(Matrix4x4::CreateRotationQuaternion(*this)), p);
}

Vector4 Vector4::RotatedXYZ(const Vector3& angles) const
{
    // The added rotation is the right operand and acts first, which turns about this orientation's
    // own axes rather than the world's.
    return MultiplyQuaternion(*this, CreateMatrix(Matrix4x4::CreateRotationXYZ(angles)));
}

Vector4 Vector4::RotatedXYZDeg(const Vector3& angles) const
{
    return MultiplyQuaternion(*this, CreateMatrix(Matrix4x4::CreateRotationXYZDeg(angles)));
}

Vector3 Vector4::OffsetPosition(const Vector3& position, float distance) const
{
    return Vector3::Add(position, TransformDirection({ distance, 0.0f, 0.0f }));
}

Vector3 Vector4::PlaneProject(const Vector3& point) const
{
    const Vector3 normal(X, Y, Z);
    // For a unit normal this is the signed distance to the plane: with normal +Z and W = -5, point
    // (1, 2, 8) has offset 3 and lands on (1, 2, 5).
    const float offset = Vector3::Dot(normal, point) + W;
    return Vector3::Subtract(point, Vector3::Scale(normal, offset));
}

Vector4 Vector4::Flipped(Enum_Axes axes) const
{
    const auto bits = static_cast<enum_int>(axes);
    // Returning early keeps the components exact, without the trip through a matrix.
    if (bits == 0)
        return *this;
    Vector3 forward = TransformDirection({ 1.0f, 0.0f, 0.0f });
    Vector3 up = TransformDirection({ 0.0f, 0.0f, 1.0f });
    if (bits & static_cast<enum_int>(Enum_Axes::E_X))
        forward.X = -forward.X, up.X = -up.X;
    if (bits & static_cast<enum_int>(Enum_Axes::E_Y))
        forward.Y = -forward.Y, up.Y = -up.Y;
    if (bits & static_cast<enum_int>(Enum_Axes::E_Z))
        forward.Z = -forward.Z, up.Z = -up.Z;
    // A mirror image is not a rotation, so only forward and up are mirrored and look-at derives
    // the side anew. Flipping the identity along X alone gives a half turn about Z.
    return CreateLookAt({}, forward, up);
}

void Vector4::Serialize(QEN::Serial* serial)
{
    serial->Serialize("X", &X, 0.0f);
    serial->Serialize("Y", &Y, 0.0f);
    serial->Serialize("Z", &Z, 0.0f);
    // The default of 1 matches the member initializer, so the four defaults together form the
    // identity rotation.
    serial->Serialize("W", &W, 1.0f);
}

} // namespace Root
