// Matrix construction, products, transforms, projection and the general inverse.
#include "API/Root/values/Matrix4x4.h"

#include "API/Root/values/Box.h"
#include "API/Root/values/MatrixProjectionInfo.h"
#include "API/Root/values/Rect.h"
#include "API/Root/values/Vector2.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "Base/Serial.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace Root {

namespace {

using ElementPointer = float Matrix4x4::*;

// Row order, so that the table's index is row × 4 + column.
constexpr ElementPointer g_elements[16] = {
    &Matrix4x4::M11, &Matrix4x4::M12, &Matrix4x4::M13, &Matrix4x4::M14, //
    &Matrix4x4::M21, &Matrix4x4::M22, &Matrix4x4::M23, &Matrix4x4::M24, //
    &Matrix4x4::M31, &Matrix4x4::M32, &Matrix4x4::M33, &Matrix4x4::M34, //
    &Matrix4x4::M41, &Matrix4x4::M42, &Matrix4x4::M43, &Matrix4x4::M44, //
};

// Smallest pivot that Inverted accepts. It is absolute, so an invertible matrix with very small
// elements also counts as singular.
constexpr float g_inverseEpsilon = 1e-6f;

// A new matrix is the identity, so clearing its diagonal is enough.
Matrix4x4 Zero()
{
    Matrix4x4 m;
    m.M11 = m.M22 = m.M33 = m.M44 = 0.0f;
    return m;
}

} // namespace

float Matrix4x4::Element(int row, int column) const
{
    // Row and column count from 0 to 3, one less than in the member names: Element(3, 0) is index
    // 12, M41.
    return this->*g_elements[row * 4 + column];
}

float& Matrix4x4::Element(int row, int column)
{
    return this->*g_elements[row * 4 + column];
}

Matrix4x4 Matrix4x4::Inverted() const
{
    // Gauss-Jordan elimination with partial pivoting.
    Matrix4x4 work = *this;
    // Starts as the identity and receives every row operation done on work; once work has become
    // the identity, this holds the inverse.
    Matrix4x4 inverse;
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        float pivotMagnitude = std::fabs(work.Element(column, column));
        // Searches only from the diagonal down, because the rows above already hold finished
        // pivots and must stay in place.
        for (int row = column + 1; row < 4; ++row) {
            const float magnitude = std::fabs(work.Element(row, column));
            if (magnitude > pivotMagnitude) {
                pivot = row;
                pivotMagnitude = magnitude;
            }
        }
        // Also catches NaN, whose comparisons all fail.
        if (!(pivotMagnitude >= g_inverseEpsilon))
            return Zero();
        if (pivot != column) {
            for (int j = 0; j < 4; ++j) {
                std::swap(work.Element(pivot, j), work.Element(column, j));
                std::swap(inverse.Element(pivot, j), inverse.Element(column, j));
            }
        }
        // Taken before the loop, which overwrites the pivot element with its scaled value.
        const float scale = 1.0f / work.Element(column, column);
        for (int j = 0; j < 4; ++j) {
            work.Element(column, j) *= scale;
            inverse.Element(column, j) *= scale;
        }
        for (int row = 0; row < 4; ++row) {
            // The pivot row would otherwise subtract itself and become zero.
            if (row == column)
                continue;
            // Copied first, because the loop changes this very element when j reaches column.
            const float factor = work.Element(row, column);
            for (int j = 0; j < 4; ++j) {
                work.Element(row, j) -= work.Element(column, j) * factor;
                inverse.Element(row, j) -= inverse.Element(column, j) * factor;
            }
        }
    }
    return inverse;
}

Matrix4x4 Matrix4x4::Transposed() const
{
    // Filled separately, since writing in place would overwrite elements still to be read.
    Matrix4x4 result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.Element(row, column) = Element(column, row);
    return result;
}

bool Matrix4x4::IsIdentity() const
{
    // Compares by value without tolerance, so -0 passes as 0 here, unlike in ExactIdentity.
    return *this == Matrix4x4();
}

Matrix4x4 Matrix4x4::CreateTranslation(const Vector3& v)
{
    // Points are row vectors multiplied from the left, so the move sits in the fourth row, where
    // TransformPosition adds it.
    Matrix4x4 m;
    m.M41 = v.X;
    m.M42 = v.Y;
    m.M43 = v.Z;
    return m;
}

Matrix4x4 Matrix4x4::CreateScaling(const Vector3& v)
{
    Matrix4x4 m;
    m.M11 = v.X;
    m.M22 = v.Y;
    m.M33 = v.Z;
    return m;
}

Matrix4x4 Matrix4x4::CreateRotationQuaternion(const Vector4& q)
{
    // Expects a unit quaternion and does not normalize. A quarter turn about Z (Z = W = 0.7071)
    // gives M11 = 0 and M12 = 1, so TransformDirection takes the X axis to the Y axis.
    Matrix4x4 m;
    m.M11 = 1.0f - 2.0f * (q.Y * q.Y + q.Z * q.Z);
    m.M12 = 2.0f * (q.X * q.Y + q.W * q.Z);
    m.M13 = 2.0f * (q.X * q.Z - q.W * q.Y);
    m.M21 = 2.0f * (q.X * q.Y - q.W * q.Z);
    m.M22 = 1.0f - 2.0f * (q.X * q.X + q.Z * q.Z);
    m.M23 = 2.0f * (q.Y * q.Z + q.W * q.X);
    m.M31 = 2.0f * (q.X * q.Z + q.W * q.Y);
    m.M32 = 2.0f * (q.Y * q.Z - q.W * q.X);
    m.M33 = 1.0f - 2.0f * (q.X * q.X + q.Y * q.Y);
    return m;
}

Matrix4x4 Matrix4x4::CreateRotationXYZ(const Vector3& angles)
{
    // The order in which the three turns apply is decided by the quaternion that Vector4 builds.
    return CreateRotationQuaternion(Vector4::CreateAnglesXYZ(angles));
}

Matrix4x4 Matrix4x4::CreateRotationXYZDeg(const Vector3& angles)
{
    return CreateRotationQuaternion(Vector4::CreateAnglesXYZDeg(angles));
}

namespace {

// The scale, the turn and the move in one, element for element as the products of their three matrices give them:
// each element of those products is a single product or a translation, plus products with zero, which leave it as it
// is except that a zero comes out as +0. False when an element is not finite: the products then spread it into
// elements of their own (0 times infinity), which only they give as they do. The scene's objects are placed by this
// on every frame they move.
bool ComposeTransformation(
    const Vector3& translation, const Vector3& scaling, const Matrix4x4& turn, Matrix4x4& composed)
{
    // Each scale factor multiplies one row of turn. The added zero looks idle but turns -0 into
    // +0, as the full product would.
    composed.M11 = scaling.X * turn.M11 + 0.0f;
    composed.M12 = scaling.X * turn.M12 + 0.0f;
    composed.M13 = scaling.X * turn.M13 + 0.0f;
    composed.M21 = scaling.Y * turn.M21 + 0.0f;
    composed.M22 = scaling.Y * turn.M22 + 0.0f;
    composed.M23 = scaling.Y * turn.M23 + 0.0f;
    composed.M31 = scaling.Z * turn.M31 + 0.0f;
    composed.M32 = scaling.Z * turn.M32 + 0.0f;
    composed.M33 = scaling.Z * turn.M33 + 0.0f;
    composed.M41 = translation.X + 0.0f;
    composed.M42 = translation.Y + 0.0f;
    composed.M43 = translation.Z + 0.0f;
    // The fourth row and column of turn are never read, so it must be a pure rotation; with other
    // values there, this result would differ from the full product.
    composed.M14 = composed.M24 = composed.M34 = 0.0f;
    composed.M44 = 1.0f;
    // Finite is an exponent short of all ones: tested on the bits of all sixteen at once, without a branch each.
    uint32_t words[16];
    // Copying the bytes is the defined way to read float bits as integers.
    std::memcpy(words, &composed, sizeof(words));
    uint32_t spread = 0;
    for (const uint32_t word : words)
        spread |= uint32_t((word & 0x7f800000u) == 0x7f800000u);
    // On false, composed is already filled in, but the caller must not use it.
    return spread == 0;
}

// The identity bit for bit (a -0 is not): the product with it gives a finite composed matrix back unchanged. Compared
// as words in place: each moving object's placement asks, and a library call for 64 bytes cost more than the words.
bool ExactIdentity(const Matrix4x4& matrix)
{
    static const Matrix4x4 identity;
    uint64_t a[8], b[8];
    std::memcpy(a, &matrix, sizeof(a));
    std::memcpy(b, &identity, sizeof(b));
    // Collects every differing bit, so it stays 0 only when all eight words match.
    uint64_t differ = 0;
    for (int i = 0; i < 8; ++i)
        differ |= a[i] ^ b[i];
    return differ == 0;
}

} // namespace

Matrix4x4 Matrix4x4::CreateTransformation(
    const Vector3& translation, const Vector3& scaling, const Vector4& rotation, const Matrix4x4& base)
{
    // Callers that already hold the rotation as a matrix can call the Turned form and spare this
    // conversion.
    return CreateTransformationTurned(translation, scaling, CreateRotationQuaternion(rotation), base);
}

Matrix4x4 Matrix4x4::CreateTransformationTurned(
    const Vector3& translation, const Vector3& scaling, const Matrix4x4& turn, const Matrix4x4& base)
{
    static_assert(sizeof(Matrix4x4) == 16 * sizeof(float));
    Matrix4x4 composed;
    if (!ComposeTransformation(translation, scaling, turn, composed)) {
        // The left factor acts first: scale, turn, move, then base. The move is therefore not
        // scaled: with scale 2, no turn and a move of 5, x = 1 becomes 7.
        const Matrix4x4 scaleRotate = Multiply(CreateScaling(scaling), turn);
        return Multiply(Multiply(scaleRotate, CreateTranslation(translation)), base);
    }
    return ExactIdentity(base) ? composed : Multiply(composed, base);
}

Matrix4x4 Matrix4x4::CreateLookAt(const Vector3& eye, const Vector3& target, const Vector3& up)
{
    // The view looks along +Z, so points in front of the eye get a positive depth.
    const Vector3 forward = Vector3::Subtract(target, eye).Normalized();
    Vector3 upAxis = up;
    // Looking straight along the default up has no side axis; only that case is rescued.
    if (std::fabs(Vector3::Dot(upAxis, forward)) == 1.0f && upAxis == Vector3(0.0f, 0.0f, 1.0f))
        upAxis = { 0.0f, -1.0f, 0.0f };
    // Kept at its raw length for the second cross product; each result is normalized on its own.
    const Vector3 sideUnnormalized = Vector3::Cross(upAxis, forward);
    const Vector3 side = sideUnnormalized.Normalized();
    const Vector3 upward = Vector3::Cross(forward, sideUnnormalized).Normalized();
    Matrix4x4 m;
    // The axes fill the columns, so transforming a vector takes its dot product with side, upward
    // and forward.
    m.M11 = side.X, m.M12 = upward.X, m.M13 = forward.X;
    m.M21 = side.Y, m.M22 = upward.Y, m.M23 = forward.Y;
    m.M31 = side.Z, m.M32 = upward.Z, m.M33 = forward.Z;
    // Moves the eye to the origin: its dot product with each axis is cancelled by the negative one
    // stored here.
    m.M41 = -Vector3::Dot(side, eye);
    m.M42 = -Vector3::Dot(upward, eye);
    m.M43 = -Vector3::Dot(forward, eye);
    return m;
}

Matrix4x4 Matrix4x4::CreateOrtho(float width, float height, float zNear, float zFar)
{
    Matrix4x4 m;
    m.M11 = 2.0f / width;
    m.M22 = 2.0f / height;
    // Depth runs from 0 at zNear to 1 at zFar: with 1 and 5, M33 is 0.25 and M43 is -0.25, so z =
    // 5 gives 1.
    m.M33 = 1.0f / (zFar - zNear);
    m.M43 = zNear / (zNear - zFar);
    return m;
}

Matrix4x4 Matrix4x4::CreateOrthoRect(const Rect& rect, float zNear, float zFar)
{
    const float left = rect.Get_Left();
    const float right = rect.Get_Right();
    const float top = rect.Get_Top();
    const float bottom = rect.Get_Bottom();
    Matrix4x4 m;
    m.M11 = 2.0f / (right - left);
    m.M22 = 2.0f / (top - bottom);
    m.M33 = 1.0f / (zFar - zNear);
    // Puts left at -1 and right at 1: for 100 and 300, M11 is 0.01 and M41 is -2, so x = 300 gives
    // 1.
    m.M41 = -1.0f - 2.0f * left / (right - left);
    // Puts top at 1 and bottom at -1, whichever of them is the larger number.
    m.M42 = 2.0f * top / (bottom - top) + 1.0f;
    m.M43 = zNear / (zNear - zFar);
    return m;
}

Matrix4x4 Matrix4x4::CreatePerspectiveFov(float fovY, float aspect, float zNear, float zFar)
{
    // fovY is the full vertical angle in radians; half of it gives the slope of the upper edge.
    const float slope = static_cast<float>(std::tan(static_cast<double>(fovY * 0.5f)));
    Matrix4x4 m;
    m.M11 = 1.0f / (slope * aspect);
    m.M22 = 1.0f / slope;
    m.M33 = zFar / (zFar - zNear);
    // Copies z into w, so the later division by w makes distant things smaller; M44 must be 0 to
    // keep w equal to z.
    m.M34 = 1.0f;
    // With planes 1 and 5, M33 is 1.25 and M43 is -1.25: z = 1 gives 0, and z = 5 gives 5 / 5 = 1.
    m.M43 = zNear * zFar / (zNear - zFar);
    m.M44 = 0.0f;
    return m;
}

Matrix4x4 Matrix4x4::CreatePerspectiveOffCenter(const Box& box, float zNear, float zFar)
{
    const float left = box.Get_Left();
    const float right = box.Get_Right();
    const float top = box.Get_Top();
    const float bottom = box.Get_Bottom();
    const float front = box.Get_Front();
    const float back = box.Get_Back();
    Matrix4x4 m;
    // The box edges are measured on the plane at distance front, so a point there at x = left
    // lands on -1.
    m.M11 = 2.0f * front / (right - left);
    m.M22 = -2.0f * front / (bottom - top);
    // The centre offsets stand in the third row: they are multiplied by z and then divided by w,
    // which equals z, so they stay constant at every depth.
    m.M31 = -1.0f - 2.0f * left / (right - left);
    m.M32 = 2.0f * top / (bottom - top) + 1.0f;
    m.M34 = 1.0f;
    m.M44 = 0.0f;
    // Both planes at 0 mean that the box's own front and back set the depth range; one non-zero
    // value is enough to use the parameters.
    if (zNear != 0.0f || zFar != 0.0f) {
        m.M33 = zFar / (zFar - zNear);
        m.M43 = zNear * zFar / (zNear - zFar);
    } else {
        m.M33 = -(back / (front - back));
        m.M43 = back * front / (front - back);
    }
    return m;
}

Matrix4x4 Matrix4x4::Multiply(const Matrix4x4& a, const Matrix4x4& b)
{
    // A row of the product is b's four rows scaled by the row's four elements and summed in their order: four elements
    // side by side, each ((a1 b1 + a2 b2) + a3 b3) + a4 b4 as it would be alone. Every draw of a model node
    // multiplies, and an element at a time the compiler shuffled the columns together first.
    static_assert(sizeof(Matrix4x4) == 16 * sizeof(float));
    using Lanes = float __attribute__((vector_size(16)));
    float x[16];
    Lanes y[4], product[4];
    std::memcpy(x, &a, sizeof(x));
    std::memcpy(y, &b, sizeof(y));
    for (int row = 0; row < 4; ++row) {
        const float* r = x + row * 4;
        product[row] = Lanes { r[0], r[0], r[0], r[0] } * y[0] + Lanes { r[1], r[1], r[1], r[1] } * y[1]
            + Lanes { r[2], r[2], r[2], r[2] } * y[2] + Lanes { r[3], r[3], r[3], r[3] } * y[3];
    }
    Matrix4x4 result;
    std::memcpy(&result, product, sizeof(result));
    return result;
}

Vector3 Matrix4x4::VectorProject(const MatrixProjectionInfo& info, const Vector3& v)
{
    // Includes the division by w, so X and Y come out in -1..1 for visible points.
    const Vector3 p = info.Matrix.TransformPosition(v);
    const Rect& viewport = info.Viewport;
    // Y is flipped because the viewport's Y grows downward: 1 maps to the top edge, -1 to Y +
    // Height. In a viewport 800 wide at X = 0, p.X = 0 lands on 400.
    return {
        (p.X + 1.0f) * viewport.Width * 0.5f + viewport.X,
        (1.0f - p.Y) * viewport.Height * 0.5f + viewport.Y,
        p.Z * (info.ViewportMaxZ - info.ViewportMinZ) + info.ViewportMinZ,
    };
}

Vector3 Matrix4x4::VectorUnproject(const MatrixProjectionInfo& info, const Vector3& v)
{
    const Rect& viewport = info.Viewport;
    // Undoes the viewport mapping of VectorProject term by term, so a change to either needs the
    // same change in the other.
    const Vector3 normalized {
        (v.X - viewport.X) * 2.0f / viewport.Width - 1.0f,
        1.0f - (v.Y - viewport.Y) * 2.0f / viewport.Height,
        (v.Z - info.ViewportMinZ) / (info.ViewportMaxZ - info.ViewportMinZ),
    };
    // Inverts on every call. A singular matrix comes back all zero, which gives w = 0 and so the
    // default vector.
    return info.Matrix.Inverted().TransformPosition(normalized);
}

Vector3 Matrix4x4::VectorUnprojectPlane(
    const MatrixProjectionInfo& info, const Vector2& screen, const Vector4& plane, float maxDistance)
{
    // The same screen point at both ends of the depth range gives the line of sight through it.
    const Vector3 nearPoint = VectorUnproject(info, { screen.X, screen.Y, info.ViewportMinZ });
    const Vector3 farPoint = VectorUnproject(info, { screen.X, screen.Y, info.ViewportMaxZ });
    const Vector3 ray = Vector3::Subtract(farPoint, nearPoint);
    const Vector3 normal(plane.X, plane.Y, plane.Z);
    const float along = Vector3::Dot(normal, ray);
    // The line runs parallel to the plane, so there is no single hit and the default vector is
    // returned.
    if (along == 0.0f)
        return {};
    // The plane holds the points where normal · p + W = 0. With normal Z, W = 0, a near z of 10
    // and a ray of -20, t is -0.5 and the hit has z = 10 - 10 = 0. t is not limited to the stretch
    // between near and far.
    const float t = (Vector3::Dot(normal, nearPoint) + plane.W) / along;
    Vector3 hit = Vector3::Subtract(nearPoint, Vector3::Scale(ray, t));
    // A maxDistance of 0 means no limit.
    if (maxDistance != 0.0f) {
        const Vector3 centre = plane.PlaneProject(nearPoint);
        const Vector3 offset = Vector3::Subtract(hit, centre);
        const float squared = offset.LengthSquared();
        // Comparing squares spares the root for hits within reach, and passing the test guarantees
        // a length above 0 for the division.
        if (squared > maxDistance * maxDistance) {
            const float length = static_cast<float>(std::sqrt(static_cast<double>(squared)));
            // Takes off only the excess: at length 10 with a limit of 4, it removes 0.6 of the
            // offset and leaves 4.
            hit = Vector3::Subtract(hit, Vector3::Scale(offset, (length - maxDistance) / length));
        }
    }
    return hit;
}

Vector3 Matrix4x4::TransformDirection(const Vector3& v) const
{
    // Leaves out the fourth row and the division by w, so a translation has no effect; scaling
    // still changes the length.
    return {
        v.X * M11 + v.Y * M21 + v.Z * M31,
        v.X * M12 + v.Y * M22 + v.Z * M32,
        v.X * M13 + v.Y * M23 + v.Z * M33,
    };
}

Vector3 Matrix4x4::TransformPosition(const Vector3& v) const
{
    // Stays 1 for matrices without projection. At 0 the point has no finite image, and the default
    // vector is returned.
    const float w = v.X * M14 + v.Y * M24 + v.Z * M34 + M44;
    if (w == 0.0f)
        return {};
    return {
        (v.X * M11 + v.Y * M21 + v.Z * M31 + M41) / w,
        (v.X * M12 + v.Y * M22 + v.Z * M32 + M42) / w,
        (v.X * M13 + v.Y * M23 + v.Z * M33 + M43) / w,
    };
}

Vector4 Matrix4x4::TransformVector(const Vector4& v) const
{
    // Keeps w undivided. An input W of 1 includes the translation, and 0 leaves it out.
    return {
        v.X * M11 + v.Y * M21 + v.Z * M31 + v.W * M41,
        v.X * M12 + v.Y * M22 + v.Z * M32 + v.W * M42,
        v.X * M13 + v.Y * M23 + v.Z * M33 + v.W * M43,
        v.X * M14 + v.Y * M24 + v.Z * M34 + v.W * M44,
    };
}

Vector4 Matrix4x4::TransformQuaternion(const Vector4& q) const
{
    // Turns the matrix into a quaternion on each call and multiplies with it as the first operand.
    return Vector4::MultiplyQuaternion(Vector4::CreateMatrix(*this), q);
}

bool Matrix4x4::operator==(const Matrix4x4& other) const
{
    // A NaN element makes a matrix unequal even to itself, while 0 and -0 match.
    for (ElementPointer element : g_elements)
        if (!(this->*element == other.*element))
            return false;
    return true;
}

void Matrix4x4::Serialize(QEN::Serial* serial)
{
    // Must stay in the order of g_elements, since one index picks both the name and the element.
    static const char* const names[16] = { "M11", "M12", "M13", "M14", "M21", "M22", "M23", "M24", "M31", "M32", "M33",
        "M34", "M41", "M42", "M43", "M44" };
    // Indices 0, 5, 10 and 15 are the diagonal, so the defaults together form the identity.
    for (int i = 0; i < 16; ++i)
        serial->Serialize(names[i], &(this->*g_elements[i]), i % 5 == 0 ? 1.0f : 0.0f);
}

} // namespace Root
