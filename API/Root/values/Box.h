// Axis-aligned float box stored as origin and size; Front is Z and Back is Z + Depth.
#pragma once

#include "API/Root/values/Vector3.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class Box {
public:
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
    float Depth = 0.0f;

    Box() = default;
    Box(float x, float y, float z, float width, float height, float depth)
        : X(x)
        , Y(y)
        , Z(z)
        , Width(width)
        , Height(height)
        , Depth(depth)
    {
    }

    static Box _New() { return {}; }
    static Box _New2(float x, float y, float z, float width, float height, float depth)
    {
        return { x, y, z, width, height, depth };
    }
    // A negative size moves the origin to the far edge and is made positive, per axis.
    static Box _New3(const Vector3& position, const Vector3& size);
    static Box _New4(const Vector3& size) { return { 0.0f, 0.0f, 0.0f, size.X, size.Y, size.Z }; }

    // Edge setters move only that edge; the opposite edge stays.
    float Get_Left() const { return X; }
    void Set_Left(float value);
    float Get_Top() const { return Y; }
    void Set_Top(float value);
    float Get_Front() const { return Z; }
    void Set_Front(float value);
    float Get_Right() const { return X + Width; }
    void Set_Right(float value) { Width = value - X; }
    float Get_Bottom() const { return Y + Height; }
    void Set_Bottom(float value) { Height = value - Y; }
    float Get_Back() const { return Z + Depth; }
    void Set_Back(float value) { Depth = value - Z; }
    Vector3 Get_Center() const { return { Width * 0.5f + X, Height * 0.5f + Y, Depth * 0.5f + Z }; }
    // Moves the box so that its centre is v; the size stays.
    void Set_Center(const Vector3& v);
    Vector3 Get_Size() const { return { Width, Height, Depth }; }
    void Set_Size(const Vector3& v);

    // Points on a face are inside only when inclusive; NaN is never inside.
    bool ContainsVector(const Vector3& v, bool inclusive = false) const;
    // Boxes that only touch do intersect.
    bool IntersectBox(const Box& other) const;
    // With replace this box becomes other; otherwise it grows to the smallest box holding both.
    void ExpandBox(const Box& other, bool replace = false);

    // The fields; property-path serializers also see the faces, centre and size.
    void Serialize(QEN::Serial* serial);

    bool operator==(const Box& other) const
    {
        return X == other.X && Y == other.Y && Z == other.Z && Width == other.Width && Height == other.Height
            && Depth == other.Depth;
    }
};

} // namespace Root
