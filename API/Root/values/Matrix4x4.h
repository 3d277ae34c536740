// Four-by-four float matrix for row vectors (v' = v · M, translation in M41..M43), left-handed, depth 0..1.
#pragma once

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class Box;
class MatrixProjectionInfo;
class Rect;
class Vector2;
class Vector3;
class Vector4;

class Matrix4x4 {
public:
    float M11 = 1.0f, M12 = 0.0f, M13 = 0.0f, M14 = 0.0f;
    float M21 = 0.0f, M22 = 1.0f, M23 = 0.0f, M24 = 0.0f;
    float M31 = 0.0f, M32 = 0.0f, M33 = 1.0f, M34 = 0.0f;
    float M41 = 0.0f, M42 = 0.0f, M43 = 0.0f, M44 = 1.0f;

    static Matrix4x4 _New() { return {}; }

    // Element of row and column, both counted from 0.
    float Element(int row, int column) const;
    float& Element(int row, int column);

    // The general inverse; a singular matrix (a pivot below 1e-6) gives the zero matrix.
    Matrix4x4 Inverted() const;
    Matrix4x4 Transposed() const;
    // Exact comparison with the identity, so -0 counts as 0.
    bool IsIdentity() const;

    static Matrix4x4 CreateIdentity() { return {}; }
    static Matrix4x4 CreateTranslation(const Vector3& v);
    static Matrix4x4 CreateScaling(const Vector3& v);
    // The rotation matrix of q, not normalized first.
    static Matrix4x4 CreateRotationQuaternion(const Vector4& q);
    static Matrix4x4 CreateRotationXYZ(const Vector3& angles);
    static Matrix4x4 CreateRotationXYZDeg(const Vector3& angles);
    // Scale, then rotate, then translate, then the base transform.
    static Matrix4x4 CreateTransformation(
        const Vector3& translation, const Vector3& scaling, const Vector4& rotation, const Matrix4x4& base);
    // The same with the rotation's matrix (CreateRotationQuaternion) made already, for callers that compose several
    // transformations of one rotation.
    static Matrix4x4 CreateTransformationTurned(
        const Vector3& translation, const Vector3& scaling, const Matrix4x4& turn, const Matrix4x4& base);
    static Matrix4x4 CreateLookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
    static Matrix4x4 CreateOrtho(float width, float height, float zNear, float zFar);
    static Matrix4x4 CreateOrthoRect(const Rect& rect, float zNear, float zFar);
    static Matrix4x4 CreatePerspectiveFov(float fovY, float aspect, float zNear, float zFar);
    // With both zNear and zFar 0 the depth range comes from the box's front and back.
    static Matrix4x4 CreatePerspectiveOffCenter(const Box& box, float zNear, float zFar);
    // a · b: a applies first.
    static Matrix4x4 Multiply(const Matrix4x4& a, const Matrix4x4& b);
    static Vector3 VectorProject(const MatrixProjectionInfo& info, const Vector3& v);
    static Vector3 VectorUnproject(const MatrixProjectionInfo& info, const Vector3& v);
    // Where the screen point's ray meets the plane; maxDistance 0 means no limit.
    static Vector3 VectorUnprojectPlane(
        const MatrixProjectionInfo& info, const Vector2& screen, const Vector4& plane, float maxDistance = 0.0f);

    Vector3 TransformDirection(const Vector3& v) const;
    // With perspective division; a point whose w is 0 gives the zero vector.
    Vector3 TransformPosition(const Vector3& v) const;
    Vector4 TransformVector(const Vector4& v) const;
    Vector4 TransformQuaternion(const Vector4& q) const;

    // "M11" to "M44" in row order, each defaulting to the identity's element.
    void Serialize(QEN::Serial* serial);

    bool operator==(const Matrix4x4& other) const;
};

} // namespace Root
