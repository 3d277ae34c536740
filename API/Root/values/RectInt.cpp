// Integer rectangle edges and corners; sums wrap as 32-bit integers.
#include "API/Root/values/RectInt.h"

#include "API/Root/values/ValueMathInternal.h"
#include "API/Root/variant/SerialDerivedInternal.h"

namespace Root {

namespace {

// Keeps an integer rectangle as origin and size and works out its edges and corners on demand.
// Edge arithmetic goes through the wrapping helpers, because plain signed overflow is undefined in
// C++. Vector members cross into float: setters convert every component through this one helper,
// and getters cast, which can round integers beyond 2^24 in magnitude. Serialization follows the
// same pattern, with the stored fields first and the derived ones for processor serializers only.
int32_t Truncated(float value)
{
    return detail::TruncateToInt32(value);
}

} // namespace

void RectInt::Set_Left(int32_t value)
{
    // The old X is needed here, so Width is updated first. Even when the difference wraps, X +
    // Width is unchanged modulo 2^32, which keeps the right edge in place.
    Width = detail::WrapAdd(Width, detail::WrapSubtract(X, value));
    X = value;
}

void RectInt::Set_Top(int32_t value)
{
    Height = detail::WrapAdd(Height, detail::WrapSubtract(Y, value));
    Y = value;
}

int32_t RectInt::Get_Right() const
{
    return detail::WrapAdd(X, Width);
}

void RectInt::Set_Right(int32_t value)
{
    Width = detail::WrapSubtract(value, X);
}

int32_t RectInt::Get_Bottom() const
{
    return detail::WrapAdd(Y, Height);
}

void RectInt::Set_Bottom(int32_t value)
{
    Height = detail::WrapSubtract(value, Y);
}

Vector2 RectInt::Get_TopLeft() const
{
    return { static_cast<float>(X), static_cast<float>(Y) };
}

void RectInt::Set_TopLeft(const Vector2& v)
{
    Set_Left(Truncated(v.X));
    Set_Top(Truncated(v.Y));
}

Vector2 RectInt::Get_TopRight() const
{
    // The edge is summed as an integer and cast afterwards, so it wraps exactly as Get_Right does.
    return { static_cast<float>(Get_Right()), static_cast<float>(Y) };
}

void RectInt::Set_TopRight(const Vector2& v)
{
    Set_Right(Truncated(v.X));
    Set_Top(Truncated(v.Y));
}

Vector2 RectInt::Get_BottomLeft() const
{
    return { static_cast<float>(X), static_cast<float>(Get_Bottom()) };
}

void RectInt::Set_BottomLeft(const Vector2& v)
{
    Set_Left(Truncated(v.X));
    Set_Bottom(Truncated(v.Y));
}

Vector2 RectInt::Get_BottomRight() const
{
    return { static_cast<float>(Get_Right()), static_cast<float>(Get_Bottom()) };
}

void RectInt::Set_BottomRight(const Vector2& v)
{
    Set_Right(Truncated(v.X));
    Set_Bottom(Truncated(v.Y));
}

Vector2 RectInt::Get_Center() const
{
    // Halving in float keeps the half unit: X 0 and Width 5 give 2.5. The sum is a float too, so
    // it does not wrap.
    return { static_cast<float>(Width) * 0.5f + static_cast<float>(X),
        static_cast<float>(Height) * 0.5f + static_cast<float>(Y) };
}

void RectInt::Set_Center(const Vector2& v)
{
    // Truncation comes after the subtraction and goes toward zero. With Width 5, a centre of 2.5
    // gives X 0, and a centre of 2 gives -0.5, which also becomes 0.
    X = Truncated(v.X - static_cast<float>(Width) * 0.5f);
    Y = Truncated(v.Y - static_cast<float>(Height) * 0.5f);
}

Vector2 RectInt::Get_Size() const
{
    return { static_cast<float>(Width), static_cast<float>(Height) };
}

void RectInt::Set_Size(const Vector2& v)
{
    Width = Truncated(v.X);
    Height = Truncated(v.Y);
}

void RectInt::Serialize(QEN::Serial* serial)
{
    serial->Serialize("X", &X, 0);
    serial->Serialize("Y", &Y, 0);
    serial->Serialize("Width", &Width, 0);
    serial->Serialize("Height", &Height, 0);
    if (!serial->IsProcessor())
        return;
    using detail::SerializeDerived;
    SerializeDerived(serial, "Left", *this, Get_Left(), &RectInt::Set_Left);
    SerializeDerived(serial, "Top", *this, Get_Top(), &RectInt::Set_Top);
    SerializeDerived(serial, "Right", *this, Get_Right(), &RectInt::Set_Right);
    SerializeDerived(serial, "Bottom", *this, Get_Bottom(), &RectInt::Set_Bottom);
    SerializeDerived(serial, "TopLeft", *this, Get_TopLeft(), &RectInt::Set_TopLeft);
    SerializeDerived(serial, "TopRight", *this, Get_TopRight(), &RectInt::Set_TopRight);
    SerializeDerived(serial, "BottomLeft", *this, Get_BottomLeft(), &RectInt::Set_BottomLeft);
    SerializeDerived(serial, "BottomRight", *this, Get_BottomRight(), &RectInt::Set_BottomRight);
    SerializeDerived(serial, "Center", *this, Get_Center(), &RectInt::Set_Center);
    SerializeDerived(serial, "Size", *this, Get_Size(), &RectInt::Set_Size);
}

} // namespace Root
