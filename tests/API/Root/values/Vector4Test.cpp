// Quaternions and planes, cross-checked against GLM's quaternion algebra (column vectors, w first).
#include "API/Root/values/Vector4.h"

#include "API/Root/values/Matrix4x4.h"
#include "API/Root/values/Vector3.h"
#include "TestPaths.h"
#include "ValueTestSupport.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

using Root::Matrix4x4;
using Root::Vector3;
using Root::Vector4;

namespace {

// Vector4 takes W last and this GLM constructor takes it first, so the order changes here. Passing
// the components straight through would build a different rotation, and the comparisons below
// would mean nothing.
glm::quat ToGlm(const Vector4& q)
{
    return glm::quat(q.W, q.X, q.Y, q.Z);
}

// Reads GLM's members by name, so the result does not depend on how GLM lays the quaternion out in
// memory.
Vector4 FromGlm(const glm::quat& q)
{
    return { q.x, q.y, q.z, q.w };
}

// Unit quaternions chosen to reach every branch of the matrix conversion (w, x, y or z largest).
const Vector4 g_rotations[] = {
    { 0.0f, 0.0f, 0.0f, 1.0f },
    { 0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f },
    { 0.9f, 0.1f, -0.3f, 0.3f },
    { -0.2f, 0.9f, 0.3f, 0.2449490f },
    { 0.1f, -0.2f, -0.95f, 0.2179449f },
    { 0.5f, -0.5f, 0.5f, -0.5f },
    { 0.0f, 0.0f, 1.0f, 0.0f },
};

// Angles in radians about X, Y and Z. The set includes the zero turn, an X angle of 1.5 close to
// the quarter turn, and Y and Z angles close to a half turn, where signs and wrap-around are
// easiest to get wrong.
const Vector3 g_angleTriples[] = {
    { 0.3f, -0.2f, 1.1f },
    { -1.2f, 2.5f, -3.0f },
    { 0.0f, 0.0f, 0.0f },
    { 1.5f, 0.1f, 0.2f },
    { -0.7f, -3.1f, 0.4f },
};

} // namespace

TEST(Vector4, DefaultIsTheIdentityRotation)
{
    EXPECT_EQ(Vector4(), Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    // The form with three arguments fills W with 1, not 0.
    EXPECT_EQ(Vector4::_New2(1.0f, 2.0f, 3.0f), Vector4(1.0f, 2.0f, 3.0f, 1.0f));
}

TEST(Vector4, NormalizedOfZeroIsNaNButInvertedOfZeroIsIdentity)
{
    // Normalized divides by the length without a guard, so a zero quaternion gives 0/0 in all four
    // components. Callers that may hold a zero must check it first; Inverted handles that case
    // itself.
    const Vector4 normalized = Vector4(0.0f, 0.0f, 0.0f, 0.0f).Normalized();
    EXPECT_TRUE(
        std::isnan(normalized.X) && std::isnan(normalized.Y) && std::isnan(normalized.Z) && std::isnan(normalized.W));
    EXPECT_EQ(Vector4(0.0f, 0.0f, 0.0f, 0.0f).Inverted(), Vector4());
    const Vector4 inverted = Vector4(0.0f, 0.0f, 0.6f, 0.8f).Inverted();
    EXPECT_EQ(inverted, Vector4(0.0f, 0.0f, -0.6f, 0.8f));
    // X was 0 and is negated to -0, which the equality check above cannot see.
    EXPECT_TRUE(std::signbit(inverted.X));
    // The inverse is the conjugate divided by the squared length, not the conjugate alone: 1.44 +
    // 2.56 = 4, so -1.2 / 4 = -0.3 and 1.6 / 4 = 0.4.
    EXPECT_TRUE(Near(Vector4(0.0f, 0.0f, 1.2f, 1.6f).Inverted(), Vector4(0.0f, 0.0f, -0.3f, 0.4f), 1e-6f));
    // 1 + 4 + 4 + 16 = 25; W counts towards the length.
    EXPECT_EQ(Vector4(1.0f, 2.0f, 2.0f, 4.0f).Length(), 5.0f);
    EXPECT_EQ(Vector4(1.0f, 2.0f, 2.0f, 4.0f).LengthSquared(), 25.0f);
}

TEST(Vector4, MultiplyQuaternionIsTheNormalizedHamiltonProduct)
{
    // Every ordered pair is tried, because quaternion multiplication gives a different result when
    // its operands are swapped.
    for (const Vector4& a : g_rotations) {
        for (const Vector4& b : g_rotations) {
            SCOPED_TRACE(::testing::PrintToString(a) + " * " + ::testing::PrintToString(b));
            // Doubling a doubles the length of the raw product, so the comparison with GLM's unit
            // result holds only if MultiplyQuaternion normalizes. Near is used here, so the sign
            // must match as well.
            const Vector4 scaled(a.X * 2.0f, a.Y * 2.0f, a.Z * 2.0f, a.W * 2.0f);
            EXPECT_TRUE(
                Near(Vector4::MultiplyQuaternion(scaled, b), FromGlm(glm::normalize(ToGlm(a) * ToGlm(b))), 1e-5f));
            // Division takes b off the left: b* · (b · a) = a.
            const Vector4 product = Vector4::MultiplyQuaternion(b, a);
            // q and -q are the same rotation, so the quotient may differ from a in sign.
            EXPECT_TRUE(SameRotation(Vector4::DivideQuaternion(product, b), a, 1e-5f));
        }
    }
}

TEST(Vector4, RotationMatrixMatchesGlmAndRotatesRowVectors)
{
    // No component is zero and all differ in size, so a swapped axis or a wrong sign shows up.
    const Vector3 v(0.3f, -1.7f, 2.2f);
    for (const Vector4& q : g_rotations) {
        SCOPED_TRACE(::testing::PrintToString(q));
        const Matrix4x4 m = Matrix4x4::CreateRotationQuaternion(q);
        const glm::mat4 expected = glm::mat4_cast(ToGlm(q));
        // GLM indexes a matrix as [column][row]. Comparing Element(i, j) with expected[i][j]
        // therefore sets row i of the library's matrix against column i of GLM's: the two are
        // transposes, as fits row vectors here and column vectors there.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(m.Element(i, j), expected[i][j], 1e-6f) << "M" << i + 1 << j + 1;
        const glm::vec3 rotated = ToGlm(q) * glm::vec3(v.X, v.Y, v.Z);
        // A quaternion holds no translation, so directions and positions must turn alike.
        EXPECT_TRUE(Near(q.TransformDirection(v), Vector3(rotated.x, rotated.y, rotated.z), 1e-5f));
        EXPECT_TRUE(Near(q.TransformPosition(v), Vector3(rotated.x, rotated.y, rotated.z), 1e-5f));
    }
}

TEST(Vector4, CreateMatrixRecoversTheQuaternionOnEveryBranch)
{
    for (const Vector4& q : g_rotations) {
        SCOPED_TRACE(::testing::PrintToString(q));
        // A matrix does not record the quaternion's sign. For (0.5, -0.5, 0.5, -0.5) the
        // conversion may return the negated form, so the rotations are compared and not the
        // components.
        EXPECT_TRUE(SameRotation(Vector4::CreateMatrix(Matrix4x4::CreateRotationQuaternion(q)), q, 1e-3f));
    }
    // The translation and projection elements are ignored.
    Matrix4x4 m = Matrix4x4::CreateRotationQuaternion(g_rotations[1]);
    // A conversion that took its trace over all four diagonal elements would be thrown off by M44
    // = 9 and fail here.
    m.M41 = 7.0f, m.M14 = 3.0f, m.M44 = 9.0f;
    EXPECT_TRUE(SameRotation(Vector4::CreateMatrix(m), g_rotations[1], 1e-3f));
}

TEST(Vector4, AnglesComposeZThenXThenY)
{
    for (const Vector3& angles : g_angleTriples) {
        SCOPED_TRACE(::testing::PrintToString(angles));
        // In a quaternion product the rightmost factor acts on a vector first, so the vector turns
        // about Y, then X, then Z. Reordering the factors generally gives another rotation.
        const glm::quat expected = glm::angleAxis(angles.Z, glm::vec3(0, 0, 1))
            * glm::angleAxis(angles.X, glm::vec3(1, 0, 0)) * glm::angleAxis(angles.Y, glm::vec3(0, 1, 0));
        const Vector4 q = Vector4::CreateAnglesXYZ(angles);
        EXPECT_TRUE(SameRotation(q, FromGlm(expected), 1e-5f));
        EXPECT_NEAR(q.Length(), 1.0f, 1e-6f);
        // 57.2957764 is 180 / π, so the degree form must arrive at the same rotation as the radian
        // form.
        const Vector4 degrees = Vector4::CreateAnglesXYZDeg(
            Vector3(angles.X * 57.2957764f, angles.Y * 57.2957764f, angles.Z * 57.2957764f));
        EXPECT_TRUE(SameRotation(degrees, q, 1e-5f));
    }
}

TEST(Vector4, AnglesXYZExtractsTheZXYEulerAngles)
{
    // The X angle 0.3 lies well inside a quarter turn either way and the other two lie inside a
    // half turn, so the same triple can be expected back.
    EXPECT_TRUE(
        Near(Vector4::CreateAnglesXYZ(Vector3(0.3f, -0.2f, 1.1f)).AnglesXYZ(), Vector3(0.3f, -0.2f, 1.1f), 1e-3f));
    for (const Vector4& q : g_rotations) {
        SCOPED_TRACE(::testing::PrintToString(q));
        float z = 0, x = 0, y = 0;
        // GLM writes the three angles through its reference arguments in the order of the name, Z,
        // X, Y, which is why the variables are passed that way.
        glm::extractEulerAngleZXY(glm::mat4_cast(ToGlm(q)), z, x, y);
        const Vector3 angles = q.AnglesXYZ();
        // Different triples can describe one rotation, for instance when an angle differs by a
        // full turn. The angles are therefore turned back into a quaternion, and X alone is
        // compared with GLM directly.
        EXPECT_TRUE(SameRotation(Vector4::CreateAnglesXYZ(angles), q, 1e-3f));
        EXPECT_NEAR(angles.X, x, 1e-3f);
        // X comes from an arcsine, so it cannot leave the range from -π/2 to π/2.
        EXPECT_GE(angles.X, -1.5707964f);
        EXPECT_LE(angles.X, 1.5707964f);
        const Vector3 degrees = q.AnglesXYZDeg();
        EXPECT_NEAR(degrees.X, angles.X * 57.2957764f, 1e-3f);
        EXPECT_NEAR(degrees.Z, angles.Z * 57.2957764f, 1e-3f);
    }
}

TEST(Vector4, AnglesXYZAtThePolesPutsTheTurnIntoZ)
{
    // Unnormalized quarter turns about X push the arcsine term past ±1, onto the pole branches.
    EXPECT_EQ(Vector4(1, 0, 0, 1).AnglesXYZ(), Vector3(1.57079637f, 0, 0));
    // For a Z, X, Y rotation the sine of the X angle is 2(WX + YZ). With X = -1 and W = 1 that is
    // -2, below the arcsine's range, so the angle is set to exactly -π/2.
    EXPECT_EQ(Vector4(-1, 0, 0, 1).AnglesXYZ(), Vector3(-1.57079637f, 0, 0));
    // At a pole the Y and Z turns share one axis and only their combination is defined. Y is fixed
    // at 0 and Z carries the whole turn.
    const Vector3 turned = Vector4(1, 0, 1, 1).AnglesXYZ();
    EXPECT_EQ(turned.X, 1.57079637f);
    EXPECT_EQ(turned.Y, 0.0f);
    EXPECT_NE(turned.Z, 0.0f);
}

TEST(Vector4, StandardOrientationsFaceTheirAxes)
{
    using Root::Enum_StandardOrientation;
    // Facing is the direction in which the orientation must send the forward axis (1, 0, 0).
    struct Case {
        Enum_StandardOrientation orientation;
        Vector3 facing;
    };
    const Case cases[] = {
        { Enum_StandardOrientation::E_XP, { 1, 0, 0 } },
        { Enum_StandardOrientation::E_XN, { -1, 0, 0 } },
        { Enum_StandardOrientation::E_YP, { 0, 1, 0 } },
        { Enum_StandardOrientation::E_YN, { 0, -1, 0 } },
        { Enum_StandardOrientation::E_ZP, { 0, 0, 1 } },
        { Enum_StandardOrientation::E_ZN, { 0, 0, -1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        const Vector4 q = Vector4::CreateStandardOrientation(c.orientation);
        EXPECT_TRUE(Near(q.TransformDirection(Vector3(1, 0, 0)), c.facing, 1e-6f));
    }
    // 6 and -1 lie outside the six orientations listed above, and both fall back to the identity.
    EXPECT_EQ(Vector4::CreateStandardOrientation(static_cast<Enum_StandardOrientation>(6)), Vector4());
    EXPECT_EQ(Vector4::CreateStandardOrientation(static_cast<Enum_StandardOrientation>(-1)), Vector4());
}

TEST(Vector4, CreateLookAtTurnsForwardOntoTheTargetAndUpTowardsUp)
{
    struct Case {
        Vector3 from, to, up;
    };
    // The up vectors need be neither unit nor perpendicular to the view: the third has length 3,
    // and the last target is 45 degrees away from its up.
    const Case cases[] = {
        { { 0, 0, 0 }, { 0, 5, 0 }, { 0, 0, 1 } },
        { { 1, 2, 3 }, { -4, 0, 7 }, { 0, 0, 1 } },
        { { 0, 0, 0 }, { 1, 1, 0 }, { 0, 0, 3 } },
        { { 0, 0, 0 }, { -1, 0, 0 }, { 0, 1, 1 } },
        { { 0, 0, 0 }, { 1, 0, 1 }, { 0, 0, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.to));
        const Vector4 q = Vector4::CreateLookAt(c.from, c.to, c.up);
        EXPECT_NEAR(q.Length(), 1.0f, 1e-5f);
        const Vector3 direction = Vector3::Subtract(c.to, c.from).Normalized();
        EXPECT_TRUE(Near(q.TransformDirection(Vector3(1, 0, 0)), direction, 1e-5f));
        const Vector3 up = q.TransformDirection(Vector3(0, 0, 1));
        // Up must stay perpendicular to the view even when the wanted up is not.
        EXPECT_NEAR(Vector3::Dot(up, direction), 0.0f, 1e-5f);
        // The sign matters: an upside-down result would still be perpendicular and in the right
        // plane, and would pass the other checks.
        EXPECT_GT(Vector3::Dot(up, c.up), 0.0f);
        // Up lies in the plane of the forward axis and the wanted up.
        EXPECT_NEAR(Vector3::Dot(up, Vector3::Cross(direction, c.up.Normalized())), 0.0f, 1e-5f);
    }
    // Equal points give no direction to look in, so the result is the identity whatever the up
    // vector is.
    EXPECT_EQ(Vector4::CreateLookAt(Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(5, 0, 0)), Vector4());
}

// The library's approximated weights stay within 6e-3 of the exact slerp, component by component.
TEST(Vector4, SlerpFollowsTheShorterArcLikeGlm)
{
    // Both ends are included, where one of the two weights should vanish.
    const float factors[] = { 0.0f, 0.25f, 0.5f, 0.8f, 1.0f };
    for (const Vector4& a : g_rotations) {
        for (const Vector4& b : g_rotations) {
            for (const float t : factors) {
                SCOPED_TRACE(
                    ::testing::PrintToString(a) + " -> " + ::testing::PrintToString(b) + " at " + std::to_string(t));
                // glm::slerp negates one operand when the dot product is negative, so it too takes
                // the shorter arc.
                const Vector4 expected = FromGlm(glm::slerp(ToGlm(a), ToGlm(b), t));
                EXPECT_TRUE(SameRotation(Vector4::Slerp(a, b, t), expected, 6e-3f));
            }
        }
    }
    // The start keeps its sign; the end is reached as the same rotation, possibly negated.
    EXPECT_TRUE(Near(Vector4::Slerp(g_rotations[1], g_rotations[2], 0.0), g_rotations[1], 1e-6f));
    // Past the 0.999 threshold the weights are linear: halfway between q and a near copy lies between them.
    const Vector4 near = Vector4::MultiplyQuaternion(g_rotations[1], Vector4::CreateAnglesXYZ(Vector3(0, 0, 0.01f)));
    // A turn of 0.01 about Z has W = cos(0.005), about 0.9999875, which is past the threshold.
    // Over so small an arc linear weights are nearly exact, which allows 1e-5 here instead of
    // 6e-3.
    const Vector4 halfway = Vector4::Slerp(g_rotations[1], near, 0.5);
    EXPECT_TRUE(SameRotation(
        halfway, Vector4::MultiplyQuaternion(g_rotations[1], Vector4::CreateAnglesXYZ(Vector3(0, 0, 0.005f))), 1e-5f));
}

// The library's own approximation, step by step in single precision, against a float32 computation in Python: the
// cubic arc cosine and the polynomial sine below a dot product of 0.999, the linear weights from there on, the
// shorter arc, and no normalization of a result shorter than 1e-4.
TEST(Vector4, SlerpComputesTheLibrarysApproximation)
{
    // One call of Slerp(a, b, t); the name appears in the trace when its result differs.
    struct Case {
        const char* name;
        Vector4 a, b;
        double t;
    };
    // Builds a unit quaternion about X whose dot product with the identity is the given cosine, so
    // a case can be placed just below, on or just above the threshold.
    const auto turn = [](float cosine) { return Vector4(std::sqrt(1.0f - cosine * cosine), 0.0f, 0.0f, cosine); };
    // The same rotation with the opposite sign, which makes the dot product negative and forces
    // the shorter-arc handling.
    const auto negated = [](const Vector4& q) { return Vector4(-q.X, -q.Y, -q.Z, -q.W); };
    const Vector4 identity;
    // The first cases sit around the threshold and the ends of t. The short ones blend components
    // of at most 3e-5, so the result stays under the length where normalizing starts, and the last
    // one starts from operands that are not unit length.
    std::vector<Case> cases = {
        { "dot just below 0.999", identity, turn(0.99899f), 0.3 },
        { "dot 0.999", identity, turn(0.999f), 0.3 },
        { "dot just above 0.999", identity, turn(0.99901f), 0.3 },
        { "negative dot just below 0.999", identity, negated(turn(0.99899f)), 0.6 },
        { "b is -a", g_rotations[1], negated(g_rotations[1]), 0.4 },
        { "t = 0", g_rotations[2], g_rotations[3], 0.0 },
        { "t = 1", g_rotations[2], g_rotations[3], 1.0 },
        { "half turn", identity, Vector4(0.0f, 0.0f, 1.0f, 0.0f), 0.5 },
        { "short a and b", Vector4(1e-5f, 0.0f, 0.0f, 2e-5f), Vector4(0.0f, 3e-5f, 0.0f, 1e-5f), 0.5 },
        { "short a, long b", Vector4(0.0f, 0.0f, 0.0f, 1e-5f), g_rotations[4], 0.0 },
        { "not unit", Vector4(0.5f, 0.5f, 0.0f, 0.0f), Vector4(0.0f, 0.5f, 0.5f, 0.0f), 0.25 },
    };
    const double factors[] = { 0.1, 0.5, 0.9 };
    // Each rotation is paired with its successor, so the loop stops one short of the end: 6 pairs
    // at 3 factors add 18 cases to the 11 above.
    for (size_t i = 0; i + 1 < std::size(g_rotations); ++i) {
        for (const double t : factors)
            cases.push_back({ "rotations", g_rotations[i], g_rotations[i + 1], t });
    }
    std::string input;
    char line[512];
    for (const Case& c : cases) {
        // Nine significant digits restore any float exactly and seventeen any double, so the
        // script works on the very same inputs. Each line holds a, then b, each as X Y Z W, then
        // t.
        std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.17g\n", c.a.X, c.a.Y, c.a.Z, c.a.W,
            c.b.X, c.b.Y, c.b.Z, c.b.W, c.t);
        input += line;
    }
    // The input goes through a folder of the test's own, removed however the test ends.
    struct Scratch {
        std::string folder = ::testing::TempDir() + "qen-slerp-XXXXXX";
        // The destructor also runs when an ASSERT returns early. The error_code overload keeps a
        // failed removal from throwing out of it.
        ~Scratch()
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } scratch;
    // mkdtemp overwrites the six X characters in place with a unique ending, so it needs the
    // string's own writable buffer; folder then holds the real path.
    ASSERT_NE(mkdtemp(scratch.folder.data()), nullptr);
    const std::string inputPath = scratch.folder + "/input.txt";
    {
        // The inner scope closes the stream, which flushes it to disk before the script starts
        // reading.
        std::ofstream file(inputPath);
        file << input;
    }
    // The script gets the cases on its standard input, and its output comes back through the pipe.
    const std::string command = std::string(PYTHON_EXECUTABLE) + " '" + QENTest::SourceFolder()
        + "/tests/API/Root/values/slerp_oracle.py' < '" + inputPath + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<Vector4> expected;
    // Expects one line of four numbers for each case, in the order the cases were written. The
    // line buffer from above is reused.
    while (std::fgets(line, sizeof line, pipe)) {
        float v[4];
        char* at = line;
        // strtof moves the pointer past each number it reads, so the next call continues behind
        // it.
        for (float& component : v)
            component = std::strtof(at, &at);
        expected.emplace_back(v[0], v[1], v[2], v[3]);
    }
    // pclose waits for the script and returns its status; a script that failed stops the test
    // before partial output is compared.
    ASSERT_EQ(pclose(pipe), 0);
    // The loop below indexes both lists with one counter, so their sizes must match first.
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.name) + ": " + ::testing::PrintToString(c.a) + " -> " + ::testing::PrintToString(c.b)
            + " at " + std::to_string(c.t));
        const Vector4 result = Vector4::Slerp(c.a, c.b, c.t);
        // EXPECT_FLOAT_EQ allows four units in the last place. That is far tighter than the gap to
        // an exact slerp, so the approximation itself is pinned down, including the sign of the
        // result.
        EXPECT_FLOAT_EQ(result.X, expected[i].X);
        EXPECT_FLOAT_EQ(result.Y, expected[i].Y);
        EXPECT_FLOAT_EQ(result.Z, expected[i].Z);
        EXPECT_FLOAT_EQ(result.W, expected[i].W);
    }
}

TEST(Vector4, AngleDifferenceFastAndExact)
{
    const Vector4 identity;
    // Without a third argument the fast form is used; false selects the exact one.
    EXPECT_EQ(Vector4::AngleDifferenceQuaternion(identity, identity), 0.0f);
    EXPECT_EQ(Vector4::AngleDifferenceQuaternion(identity, identity, false), 0.0f);
    // Squaring the cosine removes its sign, so the negated identity counts as no difference.
    EXPECT_EQ(Vector4::AngleDifferenceQuaternion(identity, Vector4(0, 0, 0, -1)), 0.0f);
    const Vector4 halfTurn(0, 0, 1, 0);
    // The dot product is 0, so the fast form gives (1 - 0) × π, the true angle of a half turn.
    EXPECT_FLOAT_EQ(Vector4::AngleDifferenceQuaternion(identity, halfTurn), 3.14159274f);
    // The fast form is (1 - cos²) × π with cos the dot product of the normalized quaternions.
    const Vector4 quarter = Vector4::CreateAnglesXYZ(Vector3(0, 0, 1.5707964f));
    // The length 5 must be divided out first; otherwise the squared cosine would be 25.
    EXPECT_NEAR(Vector4::AngleDifferenceQuaternion(identity, Vector4(0, 0, 0, 5)), 0.0f, 1e-6f);
    // A quarter turn has W = cos(π/4), whose square is 0.5, so here the fast form also agrees with
    // the true angle π/2.
    EXPECT_NEAR(Vector4::AngleDifferenceQuaternion(identity, quarter), 0.5 * 3.14159274, 1e-5);
    for (const Vector4& a : g_rotations) {
        for (const Vector4& b : g_rotations) {
            SCOPED_TRACE(::testing::PrintToString(a) + " vs " + ::testing::PrintToString(b));
            // The relative rotation's scalar part is the dot product; the angle runs from 0 to 2π.
            const double cosine = glm::dot(glm::normalize(ToGlm(a)), glm::normalize(ToGlm(b)));
            // Rounding can push the cosine slightly past ±1, where acos returns NaN, hence the
            // clamp. The sign is kept, so -1 gives 2 × π and not 0.
            const double expected = 2.0 * std::acos(std::min(1.0, std::max(-1.0, cosine)));
            // The arc cosine is very steep near 1: an error of 1e-7 in the cosine already moves
            // the angle by almost 1e-3, so a tighter tolerance would fail on rounding.
            EXPECT_NEAR(Vector4::AngleDifferenceQuaternion(a, b, false), expected, 2e-3);
            // GLM measures the same relative rotation, from the other side of the turn when its w is negative.
            auto fold = [](double angle) { return std::min(angle, 2.0 * 3.14159265358979 - angle); };
            // Folding maps an angle and its complement to a full turn onto one value, for example
            // 2π onto 0, so both measurements can be compared.
            EXPECT_NEAR(fold(expected), fold(glm::angle(glm::inverse(ToGlm(a)) * ToGlm(b))), 2e-3);
        }
    }
}

TEST(Vector4, TransformAndRotateComposeRotations)
{
    const Vector4 q = g_rotations[1];
    const Vector4 p = g_rotations[3];
    // q stands on the left, so p acts on a vector first and q afterwards.
    EXPECT_TRUE(SameRotation(q.TransformQuaternion(p), Vector4::MultiplyQuaternion(q, p), 1e-4f));
    const Vector3 angles(0.2f, -0.4f, 0.9f);
    // The extra turn is multiplied on the right, so it happens about q's own axes and not about
    // the fixed ones.
    EXPECT_TRUE(
        SameRotation(q.RotatedXYZ(angles), Vector4::MultiplyQuaternion(q, Vector4::CreateAnglesXYZ(angles)), 1e-4f));
    EXPECT_TRUE(SameRotation(q.RotatedXYZDeg(Vector3(0, 0, 90)),
        Vector4::MultiplyQuaternion(q, Vector4::CreateAnglesXYZ(Vector3(0, 0, 1.5707964f))), 1e-4f));
}

TEST(Vector4, OffsetPositionStepsAlongForward)
{
    const Vector4 facingY = Vector4::CreateStandardOrientation(Root::Enum_StandardOrientation::E_YP);
    // Forward points along +Y here, so a step of 2 changes Y alone, from 2 to 4.
    EXPECT_TRUE(Near(facingY.OffsetPosition(Vector3(1, 2, 3), 2.0f), Vector3(1, 4, 3), 1e-6f));
    // A negative distance steps backwards: 1 - 1 = 0 along X.
    EXPECT_EQ(Vector4().OffsetPosition(Vector3(1, 2, 3), -1.0f), Vector3(0, 2, 3));
}

TEST(Vector4, FlippedMirrorsAlongTheGivenAxes)
{
    const Vector4 q = g_rotations[2];
    // With no axis set the quaternion comes back unchanged, exactly and not just as the same
    // rotation.
    EXPECT_EQ(q.Flipped(static_cast<Root::Enum_Axes>(0)), q);
    // Without an argument both forward and up are reversed. A rotation keeps handedness, so the
    // third axis stays as it was and the result is a half turn.
    const Vector4 facingBack = Vector4().Flipped();
    EXPECT_TRUE(Near(facingBack.TransformDirection(Vector3(1, 0, 0)), Vector3(-1, 0, 0), 1e-6f));
    EXPECT_TRUE(Near(facingBack.TransformDirection(Vector3(0, 0, 1)), Vector3(0, 0, -1), 1e-6f));
    const Vector4 facingY = Vector4::CreateStandardOrientation(Root::Enum_StandardOrientation::E_YP);
    // Mirroring along Y alone reverses the forward axis, which points that way, and leaves the up
    // axis along Z untouched.
    const Vector4 flippedY = facingY.Flipped(Root::Enum_Axes::E_Y);
    EXPECT_TRUE(Near(flippedY.TransformDirection(Vector3(1, 0, 0)), Vector3(0, -1, 0), 1e-6f));
    EXPECT_TRUE(Near(flippedY.TransformDirection(Vector3(0, 0, 1)), Vector3(0, 0, 1), 1e-6f));
}

TEST(Vector4, PlaneFromPointAndNormalProjectsPoints)
{
    const Vector4 plane = Vector4::CreatePlaneNormal(Vector3(0, 0, 5), Vector3(0, 0, 1));
    // W is minus the dot product of point and normal, so X*x + Y*y + Z*z + W is 0 on the plane and
    // gives the signed distance elsewhere.
    EXPECT_EQ(plane, Vector4(0, 0, 1, -5));
    // The distance is 9 - 5 = 4, and moving back by 4 along the normal ends at 5. The point below
    // the plane has distance -8 and moves up to the same height.
    EXPECT_EQ(plane.PlaneProject(Vector3(1, 2, 9)), Vector3(1, 2, 5));
    EXPECT_EQ(plane.PlaneProject(Vector3(1, 2, -3)), Vector3(1, 2, 5));
    // The normal is used as given, so only a unit normal projects exactly.
    EXPECT_EQ(Vector4(0, 0, 2, -10).PlaneProject(Vector3(0, 0, 6)), Vector3(0, 0, 2));
}

TEST(Vector4, SerializesWWithDefaultOne)
{
    // All four components of the identity equal their defaults, so no attribute is written.
    EXPECT_EQ(WrittenXML(Vector4()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root/>\n");
    // A W of 0 differs from its default 1 and has to be written; left out, it would be read back
    // as 1.
    const String zero = WrittenXML(Vector4(0, 0, 0, 0));
    EXPECT_NE(zero.find("W=\"0\""), String::npos);
    EXPECT_EQ(ReadXML<Vector4>(zero), Vector4(0, 0, 0, 0));
    // The target starts at 9 throughout, so the omitted Y and W must be reset to 0 and 1 when
    // reading.
    EXPECT_EQ(ReadXML(WrittenXML(Vector4(0.5f, 0, -1, 1)), Vector4(9, 9, 9, 9)), Vector4(0.5f, 0, -1, 1));
    PropertyProbe probe;
    Vector4 q;
    q.Serialize(&probe);
    // Unlike the vectors with two and three components, no Length is offered to the processor
    // here.
    EXPECT_EQ(probe.seen, (std::vector<std::string> { "X", "Y", "Z", "W" }));
}
