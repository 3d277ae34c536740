// Four-component float vector, also used as a rotation quaternion (X, Y, Z vector part, W scalar) and a plane.
#pragma once

#include "Base/Array.h"
#include "Root/RootEnums.gen.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class Matrix4x4;
class Vector3;

class Vector4 {
public:
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float W = 1.0f;

    Vector4() = default;
    Vector4(float x, float y, float z, float w = 1.0f)
        : X(x)
        , Y(y)
        , Z(z)
        , W(w)
    {
    }

    static Vector4 _New() { return {}; }
    static Vector4 _New2(float x, float y, float z, float w = 1.0f) { return { x, y, z, w }; }

    float Length() const;
    float LengthSquared() const;
    // No zero test: the zero vector gives NaN components.
    Vector4 Normalized() const;
    // Quaternion inverse; the zero quaternion gives the identity.
    Vector4 Inverted() const;
    // Rotation angles about X, Y and Z in radians, extracted in the order Z-X-Y.
    Vector3 AnglesXYZ() const;
    Vector3 AnglesXYZDeg() const;
    // A new array [X, Y, Z, W].
    QEN::Array<float> Array() const { return { X, Y, Z, W }; }

    // R_z(Z) · R_x(X) · R_y(Y): the rotation about Y acts first.
    static Vector4 CreateAnglesXYZ(const Vector3& angles);
    static Vector4 CreateAnglesXYZDeg(const Vector3& angles);
    // Turns local +X onto to - from and local +Z towards up.
    static Vector4 CreateLookAt(const Vector3& from, const Vector3& to, const Vector3& up);
    // The quaternion of m's rotation part, not normalized.
    static Vector4 CreateMatrix(const Matrix4x4& m);
    static Vector4 CreatePlaneNormal(const Vector3& point, const Vector3& normal);
    static Vector4 CreateStandardOrientation(Enum_StandardOrientation orientation);
    // (a · b) divided by its length: b acts first, then a.
    static Vector4 MultiplyQuaternion(const Vector4& a, const Vector4& b);
    static Vector4 DivideQuaternion(const Vector4& a, const Vector4& b);
    static Vector4 Slerp(const Vector4& a, const Vector4& b, double t);
    static float AngleDifferenceQuaternion(const Vector4& a, const Vector4& b, bool fast = true);

    Vector3 TransformDirection(const Vector3& v) const;
    Vector3 TransformPosition(const Vector3& v) const;
    Vector4 TransformQuaternion(const Vector4& p) const;
    Vector4 RotatedXYZ(const Vector3& angles) const;
    Vector4 RotatedXYZDeg(const Vector3& angles) const;
    // A step of the given distance along the forward (+X) axis of this orientation.
    Vector3 OffsetPosition(const Vector3& position, float distance) const;
    // Moves the point onto this plane; exact only for a unit normal.
    Vector3 PlaneProject(const Vector3& point) const;
    // This orientation mirrored along the given world axes.
    Vector4 Flipped(Enum_Axes axes = static_cast<Enum_Axes>(7)) const;
    // Scripts give the axes as their bits.
    Vector4 Flipped(int32_t axes) const { return Flipped(static_cast<Enum_Axes>(axes)); }

    // "X", "Y", "Z" (default 0) and "W" (default 1).
    void Serialize(QEN::Serial* serial);

    bool operator==(const Vector4& other) const { return X == other.X && Y == other.Y && Z == other.Z && W == other.W; }
};

} // namespace Root
