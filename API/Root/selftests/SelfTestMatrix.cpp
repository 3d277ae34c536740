// Root.TestMatrix: matrix construction and products, and the rotation conversions that must agree on one
// convention (identity looks along +X with +Z up).
#include "API/Root/selftests/SelfTests.h"
#include "API/Root/selftests/SelfTestsInternal.h"

#include <cmath>
#include <numbers>

namespace Root {

namespace detail {

namespace {

bool WithinTolerance(float a, float b, float tolerance)
{
    return std::abs(a - b) < tolerance;
}

bool WithinVector3(const Vector3& a, const Vector3& b)
{
    return WithinTolerance(a.X, b.X, 0.001f) && WithinTolerance(a.Y, b.Y, 0.001f) && WithinTolerance(a.Z, b.Z, 0.001f);
}

bool WithinVector4(const Vector4& a, const Vector4& b)
{
    return WithinTolerance(a.X, b.X, 0.001f) && WithinTolerance(a.Y, b.Y, 0.001f) && WithinTolerance(a.Z, b.Z, 0.001f)
        && WithinTolerance(a.W, b.W, 0.001f);
}

template <class T> float FirstFloatOf(const T& value)
{
    return *reinterpret_cast<const float*>(&value);
}

const SelfTestRow<MatrixSelfTest> kMatrixRows[] = {
    { [](const MatrixSelfTest& t) { return t.matrix.M11 == t.matrix.M22 && t.matrix.M33 == t.matrix.M44; },
        "Failed assertion: matrix.Get_M11() == matrix.Get_M22() && matrix.Get_M33() == matrix.Get_M44()" },
    { [](const MatrixSelfTest& t) { return t.matrix.IsIdentity(); }, "Failed assertion: matrix.Get_IsIdentity()" },
    { [](const MatrixSelfTest& t) { return FirstFloatOf(t.matrix) == 1.f; },
        "Failed assertion: *reinterpret_cast<float*>(&matrix) == 1.f" },
    { [](const MatrixSelfTest& t) { return t.trans.M11 == 1.f; }, "Failed assertion: trans.Get_M11() == 1.f" },
    { [](const MatrixSelfTest& t) { return t.trans.M44 == 1.f; }, "Failed assertion: trans.Get_M44() == 1.f" },
    { [](const MatrixSelfTest& t) { return t.trans.M42 == 2.f; }, "Failed assertion: trans.Get_M42() == 2.f" },
    { [](const MatrixSelfTest& t) { return t.scaling.M11 == 1.f; }, "Failed assertion: scaling.Get_M11() == 1.f" },
    { [](const MatrixSelfTest& t) { return t.scaling.M22 == 2.f; }, "Failed assertion: scaling.Get_M22() == 2.f" },
    { [](const MatrixSelfTest& t) { return t.scaling.M33 == 3.f; }, "Failed assertion: scaling.Get_M33() == 3.f" },
    { [](const MatrixSelfTest& t) { return t.mul.M11 == 1.f; }, "Failed assertion: mul.Get_M11() == 1.f" },
    { [](const MatrixSelfTest& t) { return t.mul.M22 == 2.f; }, "Failed assertion: mul.Get_M22() == 2.f" },
    { [](const MatrixSelfTest& t) { return t.mul.M33 == 3.f; }, "Failed assertion: mul.Get_M33() == 3.f" },
    { [](const MatrixSelfTest& t) { return t.mul.M41 == 1.f; }, "Failed assertion: mul.Get_M41() == 1.f" },
    { [](const MatrixSelfTest& t) { return t.mul.M42 == 4.f; }, "Failed assertion: mul.Get_M42() == 4.f" },
    { [](const MatrixSelfTest& t) { return t.mul.M43 == 9.f; }, "Failed assertion: mul.Get_M43() == 9.f" },
    { [](const MatrixSelfTest& t) { return t.mul.M44 == 1.f; }, "Failed assertion: mul.Get_M44() == 1.f" },
};

constexpr float kQuarterPi = std::numbers::pi_v<float> / 4.0f;
constexpr float kEighthPi = std::numbers::pi_v<float> / 8.0f;

const Vector3 kRotationAngles[] = {
    { 0.0f, kQuarterPi, 0.0f },
    { 0.0f, 0.0f, -kQuarterPi },
    { kQuarterPi, -kQuarterPi, -1.0f },
    { 0.0f, kEighthPi, 0.0f },
    { 0.0f, 0.0f, -kEighthPi },
    { kEighthPi, -kEighthPi, -0.5f },
};

const SelfTestRow<RotationSelfTest> kAngleRows[] = {
    { [](const RotationSelfTest& t) { return std::abs(t.v.X - t.angles.X) < 0.001f; },
        "Failed assertion: abs(v.Get_X() - angles.Get_X()) < 0.001f" },
    { [](const RotationSelfTest& t) { return std::abs(t.v.Y - t.angles.Y) < 0.001f; },
        "Failed assertion: abs(v.Get_Y() - angles.Get_Y()) < 0.001f" },
    { [](const RotationSelfTest& t) { return std::abs(t.v.Z - t.angles.Z) < 0.001f; },
        "Failed assertion: abs(v.Get_Z() - angles.Get_Z()) < 0.001f" },
};

const SelfTestRow<RotationSelfTest> kQuaternionRows[] = {
    { [](const RotationSelfTest& t) { return std::abs(t.rotQuat.X - t.rotQuatViaMatrix.X) < 0.001f; },
        "Failed assertion: abs(rotQuat.Get_X() - rotQuatViaMatrix.Get_X()) < 0.001f" },
    { [](const RotationSelfTest& t) { return std::abs(t.rotQuat.Y - t.rotQuatViaMatrix.Y) < 0.001f; },
        "Failed assertion: abs(rotQuat.Get_Y() - rotQuatViaMatrix.Get_Y()) < 0.001f" },
    { [](const RotationSelfTest& t) { return std::abs(t.rotQuat.Z - t.rotQuatViaMatrix.Z) < 0.001f; },
        "Failed assertion: abs(rotQuat.Get_Z() - rotQuatViaMatrix.Get_Z()) < 0.001f" },
    { [](const RotationSelfTest& t) { return std::abs(t.rotQuat.W - t.rotQuatViaMatrix.W) < 0.001f; },
        "Failed assertion: abs(rotQuat.Get_W() - rotQuatViaMatrix.Get_W()) < 0.001f" },
};

const SelfTestRow<RotationSelfTest> kLookAtRows[] = {
    { [](const RotationSelfTest& t) { return !t.forward.IsZero(); }, "Failed assertion: !forward.Get_IsZero()" },
    { [](const RotationSelfTest& t) { return !t.up.IsZero(); }, "Failed assertion: !up.Get_IsZero()" },
    { [](const RotationSelfTest& t) { return t.points == 5; }, "Failed assertion: points == 5" },
};

} // namespace

MatrixSelfTest MakeMatrixSelfTest()
{
    MatrixSelfTest test;
    test.trans = Matrix4x4::CreateTranslation(Vector3(1.0f, 2.0f, 3.0f));
    test.scaling = Matrix4x4::CreateScaling(Vector3(1.0f, 2.0f, 3.0f));
    test.mul = Matrix4x4::Multiply(test.trans, test.scaling);
    return test;
}

std::span<const SelfTestRow<MatrixSelfTest>> MatrixSelfTestRows()
{
    return kMatrixRows;
}

std::span<const Vector3> RotationSelfTestAngles()
{
    return kRotationAngles;
}

RotationSelfTest MakeRotationSelfTest(const Vector3& v)
{
    RotationSelfTest test;
    test.v = v;
    test.rotQuat = Vector4::CreateAnglesXYZ(v);
    test.angles = test.rotQuat.AnglesXYZ();
    test.rotQuatViaMatrix = Vector4::CreateMatrix(Matrix4x4::CreateRotationQuaternion(test.rotQuat));
    test.forward = Vector3(1.0f, 0.0f, 0.0f);
    test.up = Vector3(0.0f, 0.0f, 1.0f);
    return test;
}

void CountLookAtPoints(RotationSelfTest& test)
{
    const Matrix4x4 rot = Matrix4x4::CreateRotationQuaternion(test.rotQuat);
    const Vector3 forward = rot.TransformDirection(test.forward.Normalized()).Normalized();
    const Vector3 up = rot.TransformDirection(test.up.Normalized()).Normalized();
    const Vector4 q = Vector4::CreateLookAt(Vector3(), forward, up).Normalized();
    const Vector3 p = Vector3(1.0f, 2.0f, 3.0f).Normalized();
    const Matrix4x4 rot2 = Matrix4x4::CreateRotationQuaternion(q);
    const Vector3 a = rot.TransformDirection(p);
    const Vector3 b = rot2.TransformDirection(p);
    test.points = 0;
    test.points += WithinVector4(q, test.rotQuat) ? 1 : 0;
    test.points += WithinVector3(q.AnglesXYZ(), test.v) ? 1 : 0;
    test.points += WithinVector3(a, b) ? 1 : 0;
    test.points += WithinVector3(a.Normalized(), b.Normalized()) ? 1 : 0;
    test.points += Vector4::AngleDifferenceQuaternion(test.rotQuat, q, true) < 0.01f ? 1 : 0;
}

std::span<const SelfTestRow<RotationSelfTest>> RotationAngleSelfTestRows()
{
    return kAngleRows;
}

std::span<const SelfTestRow<RotationSelfTest>> RotationMatrixSelfTestRows()
{
    return kQuaternionRows;
}

std::span<const SelfTestRow<RotationSelfTest>> RotationLookAtSelfTestRows()
{
    return kLookAtRows;
}

} // namespace detail

void Func_TestMatrix()
{
    CheckSelfTestRows(detail::MakeMatrixSelfTest(), detail::MatrixSelfTestRows());
    for (const Vector3& v : detail::RotationSelfTestAngles()) {
        detail::RotationSelfTest test = detail::MakeRotationSelfTest(v);
        CheckSelfTestRows<detail::RotationSelfTest>(test, detail::RotationAngleSelfTestRows());
        CheckSelfTestRows<detail::RotationSelfTest>(test, detail::RotationMatrixSelfTestRows());
        // The angles are taken again from the quaternion, as the engine's callers do.
        test.angles = test.rotQuat.AnglesXYZ();
        CheckSelfTestRows<detail::RotationSelfTest>(test, detail::RotationAngleSelfTestRows());
        detail::CountLookAtPoints(test);
        CheckSelfTestRows<detail::RotationSelfTest>(test, detail::RotationLookAtSelfTestRows());
    }
}

} // namespace Root
