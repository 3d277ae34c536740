// Three-component float vector: positions, directions and scale factors in space.
#pragma once

#include "Base/Array.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class Vector2;
class Vector4;

class Vector3 {
public:
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;

    Vector3() = default;
    Vector3(float x, float y, float z)
        : X(x)
        , Y(y)
        , Z(z)
    {
    }

    static Vector3 _New() { return {}; }
    static Vector3 _New2(float x, float y, float z) { return { x, y, z }; }
    static Vector3 _New3(const Vector2& v, float z = 0.0f);
    // W is dropped.
    static Vector3 _New4(const Vector4& v);

    float Get_Length() const;
    // Rescales to the new length; a zero vector keeps no direction and stays zero.
    void Set_Length(float length);
    float LengthSquared() const;
    Vector3 Negated() const;
    Vector3 Normalized() const;
    // Exact comparison: -0 counts as zero, NaN does not.
    bool IsZero() const { return X == 0.0f && Y == 0.0f && Z == 0.0f; }
    // A new array [X, Y, Z].
    QEN::Array<float> Array() const { return { X, Y, Z }; }

    static Vector3 Add(const Vector3& a, const Vector3& b);
    static Vector3 Subtract(const Vector3& a, const Vector3& b);
    static Vector3 Multiply(const Vector3& a, const Vector3& b);
    static Vector3 Scale(const Vector3& v, float s);
    static Vector3 Divide(const Vector3& v, float s);
    static float Dot(const Vector3& a, const Vector3& b);
    static Vector3 Cross(const Vector3& a, const Vector3& b);
    static float Distance(const Vector3& a, const Vector3& b);
    static Vector3 Lerp(const Vector3& a, const Vector3& b, double t);
    // Per component b's value when it is greater (Minimum: smaller), otherwise a's; ties and NaN give a's.
    static Vector3 Maximum(const Vector3& a, const Vector3& b);
    static Vector3 Minimum(const Vector3& a, const Vector3& b);

    // "X", "Y", "Z"; property-path serializers also see "Length".
    void Serialize(QEN::Serial* serial);

    bool operator==(const Vector3& other) const { return X == other.X && Y == other.Y && Z == other.Z; }
};

} // namespace Root
