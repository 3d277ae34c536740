// Two-component float vector: positions, sizes and directions in the plane.
#pragma once

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class Vector3;

class Vector2 {
public:
    float X = 0.0f;
    float Y = 0.0f;

    Vector2() = default;
    Vector2(float x, float y)
        : X(x)
        , Y(y)
    {
    }

    static Vector2 _New() { return {}; }
    static Vector2 _New2(float x, float y) { return { x, y }; }
    static Vector2 _New3(const Vector3& v);

    float Get_Length() const;
    // Rescales to the new length; a zero vector keeps no direction and stays zero.
    void Set_Length(float length);
    float LengthSquared() const;
    Vector2 Negated() const;
    Vector2 Normalized() const;
    Vector2 OnlyX() const { return { X, 0.0f }; }
    Vector2 OnlyY() const { return { 0.0f, Y }; }
    Vector2 ScaleDpi() const;
    Vector2 UnscaleDpi() const;

    static Vector2 Add(const Vector2& a, const Vector2& b);
    static Vector2 Subtract(const Vector2& a, const Vector2& b);
    static Vector2 Multiply(const Vector2& a, const Vector2& b);
    static Vector2 Scale(const Vector2& v, float s);
    static Vector2 Divide(const Vector2& v, float s);
    static float Distance(const Vector2& a, const Vector2& b);
    static Vector2 Lerp(const Vector2& a, const Vector2& b, double t);
    // a scaled to fit b, keeping a's aspect ratio.
    static Vector2 ScaleAspect(const Vector2& a, const Vector2& b);
    // Each component rounded down to a multiple of the grid's component.
    static Vector2 Snap(const Vector2& v, const Vector2& grid);

    // "X", "Y"; property-path serializers also see "Length".
    void Serialize(QEN::Serial* serial);

    bool operator==(const Vector2& other) const { return X == other.X && Y == other.Y; }
};

} // namespace Root
