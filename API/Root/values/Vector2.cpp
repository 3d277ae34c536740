// Two-component float vector arithmetic.
#include "API/Root/values/Vector2.h"

#include "API/Root/values/ValueMathInternal.h"
#include "API/Root/values/ValueSettings.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/variant/SerialDerivedInternal.h"

#include <cmath>

namespace Root {

// Plane vector arithmetic in which the static operations return new values and only Set_Length and
// Serialize change the object. Lengths go through LengthSquared and the shared rounding rule, so
// Distance, Normalized and Set_Length agree on when a length is zero.
Vector2 Vector2::_New3(const Vector3& v)
{
    return { v.X, v.Y };
}

float Vector2::Get_Length() const
{
    return detail::LengthFromSquares(LengthSquared());
}

void Vector2::Set_Length(float length)
{
    const float current = Get_Length();
    // Dividing first keeps the direction: (3, 4) set to length 10 becomes about (6, 8), and a
    // negative length turns the vector round.
    if (current != 0.0f) {
        X = X / current * length;
        Y = Y / current * length;
    } else {
        X = 0.0f * length;
        Y = 0.0f * length;
    }
}

float Vector2::LengthSquared() const
{
    return X * X + Y * Y;
}

Vector2 Vector2::Negated() const
{
    return { -X, -Y };
}

Vector2 Vector2::Normalized() const
{
    const float length = Get_Length();
    // A zero vector has no direction, so it yields (0, 0) where the division would yield NaN.
    if (length != 0.0f)
        return { X / length, Y / length };
    return {};
}

Vector2 Vector2::ScaleDpi() const
{
    return { ValueSettings::ScaleDpi(X), ValueSettings::ScaleDpi(Y) };
}

Vector2 Vector2::UnscaleDpi() const
{
    return { ValueSettings::UnscaleDpi(X), ValueSettings::UnscaleDpi(Y) };
}

Vector2 Vector2::Add(const Vector2& a, const Vector2& b)
{
    return { a.X + b.X, a.Y + b.Y };
}

Vector2 Vector2::Subtract(const Vector2& a, const Vector2& b)
{
    return { a.X - b.X, a.Y - b.Y };
}

Vector2 Vector2::Multiply(const Vector2& a, const Vector2& b)
{
    return { a.X * b.X, a.Y * b.Y };
}

Vector2 Vector2::Scale(const Vector2& v, float s)
{
    return { v.X * s, v.Y * s };
}

Vector2 Vector2::Divide(const Vector2& v, float s)
{
    return { v.X / s, v.Y / s };
}

float Vector2::Distance(const Vector2& a, const Vector2& b)
{
    return Subtract(a, b).Get_Length();
}

// The factor is not clamped, so 1.5 goes half the distance beyond b.
Vector2 Vector2::Lerp(const Vector2& a, const Vector2& b, double t)
{
    return { detail::LerpFloat(a.X, b.X, t), detail::LerpFloat(a.Y, b.Y, t) };
}

Vector2 Vector2::ScaleAspect(const Vector2& a, const Vector2& b)
{
    const float ratioA = a.X / a.Y;
    const float ratioB = b.X / b.Y;
    // The relatively wider size is limited by width, the other by height: 200×100 into 100×100
    // gives 100×50, while 100×200 gives 50×100.
    if (ratioA > ratioB)
        return { b.X, a.Y / a.X * b.X };
    return { b.Y * ratioA, b.Y };
}

Vector2 Vector2::Snap(const Vector2& v, const Vector2& grid)
{
    auto snap = [](float value, float step) {
        const float quotient = value / step;
        // Floor, unlike truncation, moves negative values away from zero: -7 on a grid of 5 has
        // quotient -1.4 and snaps to -10. A grid component of 0 gives NaN.
        const float floored = static_cast<float>(std::floor(static_cast<double>(quotient)));
        return floored * step;
    };
    return { snap(v.X, grid.X), snap(v.Y, grid.Y) };
}

void Vector2::Serialize(QEN::Serial* serial)
{
    serial->Serialize("X", &X, 0.0f);
    serial->Serialize("Y", &Y, 0.0f);
    // The length is read after X and Y have been handled, so it reflects whatever those calls left
    // in the fields.
    if (serial->IsProcessor())
        detail::SerializeDerived(serial, "Length", *this, Get_Length(), &Vector2::Set_Length);
}

} // namespace Root
