// Float rectangle edges, corners, tests and unions.
#include "API/Root/values/Rect.h"

#include "API/Root/values/ExtentInternal.h"
#include "API/Root/values/ValueSettings.h"
#include "API/Root/variant/SerialDerivedInternal.h"

namespace Root {

// Edits and queries a rectangle held as origin and size, with the right and bottom edges derived
// on demand. Left and top setters therefore change two fields, right and bottom setters one, and
// corner setters apply one edge setter per axis, so the axes never affect each other. The edge
// setters do not clamp, so an edge moved past its opposite leaves a negative width or height.
// Serialization handles the four stored fields first and goes on to the derived values only for
// processor serializers.
Rect Rect::_New3(const Vector2& position, const Vector2& size)
{
    const detail::Extent x = detail::NormalizedExtent(position.X, size.X);
    const detail::Extent y = detail::NormalizedExtent(position.Y, size.Y);
    return { x.Origin, y.Origin, x.Size, y.Size };
}

void Rect::Set_Left(float value)
{
    // Width has to change while X still holds the old edge. With X 10 and Width 20, a new left of
    // 4 gives Width 26, and the right edge stays at 30.
    Width += X - value;
    X = value;
}

void Rect::Set_Top(float value)
{
    Height += Y - value;
    Y = value;
}

void Rect::Set_TopLeft(const Vector2& v)
{
    Set_Left(v.X);
    Set_Top(v.Y);
}

void Rect::Set_TopRight(const Vector2& v)
{
    Set_Right(v.X);
    Set_Top(v.Y);
}

void Rect::Set_BottomLeft(const Vector2& v)
{
    Set_Left(v.X);
    Set_Bottom(v.Y);
}

void Rect::Set_BottomRight(const Vector2& v)
{
    Set_Right(v.X);
    Set_Bottom(v.Y);
}

void Rect::Set_Center(const Vector2& v)
{
    // Uses the current size, so a caller changing both must set the size first.
    X = v.X - Width * 0.5f;
    Y = v.Y - Height * 0.5f;
}

void Rect::Set_Size(const Vector2& v)
{
    Width = v.X;
    Height = v.Y;
}

void Rect::Set_Position(const Vector2& v)
{
    X = v.X;
    Y = v.Y;
}

Rect Rect::ScaleDpi() const
{
    using ValueSettings::ScaleDpi;
    return { ScaleDpi(X), ScaleDpi(Y), ScaleDpi(Width), ScaleDpi(Height) };
}

Rect Rect::UnscaleDpi() const
{
    using ValueSettings::UnscaleDpi;
    return { UnscaleDpi(X), UnscaleDpi(Y), UnscaleDpi(Width), UnscaleDpi(Height) };
}

bool Rect::ContainsVector(const Vector2& v, bool inclusive) const
{
    return detail::ExtentContains(X, Width, v.X, inclusive) && detail::ExtentContains(Y, Height, v.Y, inclusive);
}

bool Rect::IntersectRect(const Rect& other) const
{
    return other.X < X + Width && X < other.X + other.Width && other.Y < Y + Height && Y < other.Y + other.Height;
}

void Rect::ExpandRect(const Rect& other)
{
    const detail::Extent x = detail::ExpandedExtent({ X, Width }, { other.X, other.Width });
    const detail::Extent y = detail::ExpandedExtent({ Y, Height }, { other.Y, other.Height });
    *this = { x.Origin, y.Origin, x.Size, y.Size };
}

Rect Rect::Portioned(const Rect& part) const
{
    // The part {0.5, 0, 0.5, 1} of {10, 20, 100, 40} gives {60, 20, 50, 40}.
    return { X + part.X * Width, Y + part.Y * Height, part.Width * Width, part.Height * Height };
}

Vector2 Rect::TransformPosition(const Vector2& v, const Rect& from) const
{
    // The point becomes a fraction of from and is then scaled into this rectangle, without
    // clamping. Both sizes of from are divisors and must not be zero.
    return { (v.X - from.X) / from.Width * Width + X, (v.Y - from.Y) / from.Height * Height + Y };
}

void Rect::Serialize(QEN::Serial* serial)
{
    serial->Serialize("X", &X, 0.0f);
    serial->Serialize("Y", &Y, 0.0f);
    serial->Serialize("Width", &Width, 0.0f);
    serial->Serialize("Height", &Height, 0.0f);
    if (!serial->IsProcessor())
        return;
    using detail::SerializeDerived;
    // Each getter runs when its own call is reached, so a change made through one entry shows in
    // the next.
    SerializeDerived(serial, "Left", *this, Get_Left(), &Rect::Set_Left);
    SerializeDerived(serial, "Top", *this, Get_Top(), &Rect::Set_Top);
    SerializeDerived(serial, "Right", *this, Get_Right(), &Rect::Set_Right);
    SerializeDerived(serial, "Bottom", *this, Get_Bottom(), &Rect::Set_Bottom);
    SerializeDerived(serial, "TopLeft", *this, Get_TopLeft(), &Rect::Set_TopLeft);
    SerializeDerived(serial, "TopRight", *this, Get_TopRight(), &Rect::Set_TopRight);
    SerializeDerived(serial, "BottomLeft", *this, Get_BottomLeft(), &Rect::Set_BottomLeft);
    SerializeDerived(serial, "BottomRight", *this, Get_BottomRight(), &Rect::Set_BottomRight);
    SerializeDerived(serial, "Position", *this, Get_Position(), &Rect::Set_Position);
    SerializeDerived(serial, "Center", *this, Get_Center(), &Rect::Set_Center);
    SerializeDerived(serial, "Size", *this, Get_Size(), &Rect::Set_Size);
}

} // namespace Root
