// Float rectangle stored as origin and size; screen y grows downward, so Top is Y and Bottom is Y + Height.
#pragma once

#include "API/Root/values/Vector2.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class Rect {
public:
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;

    Rect() = default;
    Rect(float x, float y, float width, float height)
        : X(x)
        , Y(y)
        , Width(width)
        , Height(height)
    {
    }

    static Rect _New() { return {}; }
    static Rect _New2(float x, float y, float width, float height) { return { x, y, width, height }; }
    // A negative size moves the origin to the far edge and is made positive, per axis.
    static Rect _New3(const Vector2& position, const Vector2& size);
    static Rect _New4(const Vector2& size) { return { 0.0f, 0.0f, size.X, size.Y }; }

    // Edge setters move only that edge; the opposite edge stays.
    float Get_Left() const { return X; }
    void Set_Left(float value);
    float Get_Top() const { return Y; }
    void Set_Top(float value);
    float Get_Right() const { return X + Width; }
    void Set_Right(float value) { Width = value - X; }
    float Get_Bottom() const { return Y + Height; }
    void Set_Bottom(float value) { Height = value - Y; }
    Vector2 Get_TopLeft() const { return { X, Y }; }
    void Set_TopLeft(const Vector2& v);
    Vector2 Get_TopRight() const { return { X + Width, Y }; }
    void Set_TopRight(const Vector2& v);
    Vector2 Get_BottomLeft() const { return { X, Y + Height }; }
    void Set_BottomLeft(const Vector2& v);
    Vector2 Get_BottomRight() const { return { X + Width, Y + Height }; }
    void Set_BottomRight(const Vector2& v);
    Vector2 Get_Center() const { return { Width * 0.5f + X, Height * 0.5f + Y }; }
    // Moves the rectangle so that its centre is v; the size stays.
    void Set_Center(const Vector2& v);
    Vector2 Get_Size() const { return { Width, Height }; }
    void Set_Size(const Vector2& v);
    Vector2 Get_Position() const { return { X, Y }; }
    void Set_Position(const Vector2& v);
    Rect ScaleDpi() const;
    Rect UnscaleDpi() const;

    // Points on an edge are inside only when inclusive; NaN is never inside.
    bool ContainsVector(const Vector2& v, bool inclusive = false) const;
    // Strict: rectangles that only touch do not intersect.
    bool IntersectRect(const Rect& other) const;
    // Grows this rectangle to the smallest one holding both.
    void ExpandRect(const Rect& other);
    // A rectangle given in fractions of this one.
    Rect Portioned(const Rect& part) const;
    // v mapped from the from rectangle into this one.
    Vector2 TransformPosition(const Vector2& v, const Rect& from = Rect(0.0f, 0.0f, 1.0f, 1.0f)) const;

    // The fields; property-path serializers also see the edges, corners, position, centre and size.
    void Serialize(QEN::Serial* serial);

    bool operator==(const Rect& other) const
    {
        return X == other.X && Y == other.Y && Width == other.Width && Height == other.Height;
    }
};

} // namespace Root
