// Three-component float vector arithmetic.
#include "API/Root/values/Vector3.h"

#include "API/Root/values/ValueMathInternal.h"
#include "API/Root/values/Vector2.h"
#include "API/Root/values/Vector4.h"
#include "API/Root/variant/SerialDerivedInternal.h"

namespace Root {

// Space vector arithmetic that also carries the geometry of the quaternion code: look-at builds
// its axes from Subtract, Cross and Normalized, and planes rest on Dot. Static operations return
// new values, while Set_Length and Serialize work on the object itself.
Vector3 Vector3::_New3(const Vector2& v, float z)
{
    return { v.X, v.Y, z };
}

Vector3 Vector3::_New4(const Vector4& v)
{
    return { v.X, v.Y, v.Z };
}

float Vector3::Get_Length() const
{
    return detail::LengthFromSquares(LengthSquared());
}

void Vector3::Set_Length(float length)
{
    const float current = Get_Length();
    // This guards the divisions below; the length may also be zero for tiny components whose
    // squares underflow, such as 1e-23.
    if (current != 0.0f) {
        X = X / current * length;
        Y = Y / current * length;
        Z = Z / current * length;
    } else {
        X = 0.0f * length;
        Y = 0.0f * length;
        Z = 0.0f * length;
    }
}

float Vector3::LengthSquared() const
{
    // The sum is kept in single precision, so components near 1e20 overflow to infinity, and
    // Normalized then divides them down to zero.
    return X * X + Y * Y + Z * Z;
}

Vector3 Vector3::Negated() const
{
    return { -X, -Y, -Z };
}

Vector3 Vector3::Normalized() const
{
    const float length = Get_Length();
    if (length != 0.0f)
        return { X / length, Y / length, Z / length };
    return {};
}

Vector3 Vector3::Add(const Vector3& a, const Vector3& b)
{
    return { a.X + b.X, a.Y + b.Y, a.Z + b.Z };
}

Vector3 Vector3::Subtract(const Vector3& a, const Vector3& b)
{
    return { a.X - b.X, a.Y - b.Y, a.Z - b.Z };
}

Vector3 Vector3::Multiply(const Vector3& a, const Vector3& b)
{
    return { a.X * b.X, a.Y * b.Y, a.Z * b.Z };
}

Vector3 Vector3::Scale(const Vector3& v, float s)
{
    return { v.X * s, v.Y * s, v.Z * s };
}

Vector3 Vector3::Divide(const Vector3& v, float s)
{
    return { v.X / s, v.Y / s, v.Z / s };
}

float Vector3::Dot(const Vector3& a, const Vector3& b)
{
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

// The operand order sets the sign: +X with +Y gives +Z, and swapping them gives -Z. CreateLookAt
// depends on this.
Vector3 Vector3::Cross(const Vector3& a, const Vector3& b)
{
    return { a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X };
}

float Vector3::Distance(const Vector3& a, const Vector3& b)
{
    return Subtract(a, b).Get_Length();
}

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, double t)
{
    return { detail::LerpFloat(a.X, b.X, t), detail::LerpFloat(a.Y, b.Y, t), detail::LerpFloat(a.Z, b.Z, t) };
}

Vector3 Vector3::Maximum(const Vector3& a, const Vector3& b)
{
    // The comparison is false when either side is NaN, so a NaN in a stays while one in b is
    // ignored; swapping the arguments can change the result.
    return { b.X > a.X ? b.X : a.X, b.Y > a.Y ? b.Y : a.Y, b.Z > a.Z ? b.Z : a.Z };
}

Vector3 Vector3::Minimum(const Vector3& a, const Vector3& b)
{
    return { b.X < a.X ? b.X : a.X, b.Y < a.Y ? b.Y : a.Y, b.Z < a.Z ? b.Z : a.Z };
}

void Vector3::Serialize(QEN::Serial* serial)
{
    serial->Serialize("X", &X, 0.0f);
    serial->Serialize("Y", &Y, 0.0f);
    serial->Serialize("Z", &Z, 0.0f);
    // Length is computed from the components, so it is offered only here, with Set_Length as the
    // way to write it back by rescaling all three.
    if (serial->IsProcessor())
        detail::SerializeDerived(serial, "Length", *this, Get_Length(), &Vector3::Set_Length);
}

} // namespace Root
