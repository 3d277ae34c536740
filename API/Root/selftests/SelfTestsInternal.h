// The check tables of the Root self-tests and the objects they check, for the tests of the tests.
#pragma once

#include "API/Root/selftests/SelfTests.h"
#include "API/Root/selftests/TestClassesChild.h"
#include "API/Root/selftests/TestSerialObject.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/Matrix4x4.h"
#include "API/Root/values/Vector2.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "API/Root/variant/Variant.h"
#include "Base/Ptr.h"

#include <span>

namespace Root {

class Instance;

namespace detail {

// Rows that make their own objects.
struct NoSelfTestContext { };

std::span<const SelfTestRow<NoSelfTestContext>> ClassesSelfTestRows();
std::span<const SelfTestRow<NoSelfTestContext>> GeneralNodeSelfTestRows();
// The search steps: boo after a search for 3 in every list of a list of listCount lists.
bool GeneralSelfTestSearch(int32_t listCount);
std::span<const SelfTestRow<bool>> GeneralSearchSelfTestRows();
std::span<const SelfTestRow<NoSelfTestContext>> TextSelfTestRows();
std::span<const SelfTestRow<NoSelfTestContext>> VariantSelfTestRows();

struct VectorSelfTest {
    Vector2 v2a { 3.0f, 4.0f };
    Vector2 v2b { 6.0f, 5.0f };
    Vector3 v3a { 1.0f, 2.0f, 3.0f };
    Vector3 v3b { 9.0f, 8.0f, 7.0f };
};
std::span<const SelfTestRow<VectorSelfTest>> VectorSelfTestRows();

struct MatrixSelfTest {
    Matrix4x4 matrix;
    Matrix4x4 trans;
    Matrix4x4 scaling;
    Matrix4x4 mul;
};
MatrixSelfTest MakeMatrixSelfTest();
std::span<const SelfTestRow<MatrixSelfTest>> MatrixSelfTestRows();

// One Euler-angle triple of the rotation conversions.
struct RotationSelfTest {
    Vector3 v;
    Vector4 rotQuat;
    Vector3 angles;
    Vector4 rotQuatViaMatrix;
    Vector3 forward;
    Vector3 up;
    int32_t points = 0;
};
// The six triples, in the order the test takes them.
std::span<const Vector3> RotationSelfTestAngles();
// Steps 1 and 2 for v: the quaternion, its angles and its round trip through the matrix.
RotationSelfTest MakeRotationSelfTest(const Vector3& v);
// Step 4: the look-at reconstruction, counted in points.
void CountLookAtPoints(RotationSelfTest& rotation);
std::span<const SelfTestRow<RotationSelfTest>> RotationAngleSelfTestRows();
std::span<const SelfTestRow<RotationSelfTest>> RotationMatrixSelfTestRows();
std::span<const SelfTestRow<RotationSelfTest>> RotationLookAtSelfTestRows();

// Root.TestSerial's own objects and the value the last step's serializer left.
struct SerialSelfTest {
    QEN::StrongPtr<TestSerialObject> testObjectA;
    QEN::StrongPtr<TestSerialObject> testObjectB;
    QEN::StrongPtr<TestSerialObject> testObjectC;
    Color color { 25, 35, 45, 55 };
    QEN::StrongPtr<Instance> instance;
    Variant variant;
};
SerialSelfTest MakeSerialSelfTest();

// One step on the Root objects: its preparation and serializer, then its rows.
struct SerialSelfTestStep {
    int32_t number;
    void (*run)(SerialSelfTest& test);
    std::span<const SelfTestRow<SerialSelfTest>> rows;
};
// Steps 1 to 9.
std::span<const SerialSelfTestStep> OwnSerialSelfTestSteps();
// The steps a module above Root installed, made for one run; null for a module that installed none.
std::unique_ptr<Root::SerialSelfTestSteps> MakeModuleSerialSteps(SerialSelfTestModule module);

} // namespace detail

} // namespace Root
