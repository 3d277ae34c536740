// Matrices for row vectors, cross-checked against GLM's left-handed, depth 0..1 constructors.
// GLM stores columns of column-vector matrices, so its m[i][j] is element M(i+1)(j+1) here.
#include "API/Root/values/Matrix4x4.h"

#include "API/Root/values/Box.h"
#include "API/Root/values/MatrixProjectionInfo.h"
#include "API/Root/values/Rect.h"
#include "API/Root/values/Vector2.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "ValueTestSupport.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using Root::Box;
using Root::Matrix4x4;
using Root::MatrixProjectionInfo;
using Root::Rect;
using Root::Vector2;
using Root::Vector3;
using Root::Vector4;

namespace {

// No transposition is needed: GLM's column i holds the same numbers as row i here. A translation,
// for example, sits in m[3] there and in M41 to M43 here.
Matrix4x4 FromGlm(const glm::mat4& m)
{
    Matrix4x4 result;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            result.Element(i, j) = m[i][j];
    return result;
}

// Inverse of FromGlm, with the same straight copy of indices. The two must keep matching layouts,
// or the comparisons with GLM would test transposed matrices.
glm::mat4 ToGlm(const Matrix4x4& m)
{
    glm::mat4 result;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            result[i][j] = m.Element(i, j);
    return result;
}

// Builds a repeatable general matrix from the seed. The sine terms lie within -3 to 3, and adding
// 4 on the diagonal keeps those elements between 1 and 7, which makes a singular result unlikely
// for the inversion test. The fourth column is not 0, 0, 0, 1, so transformed points get a w other
// than 1 and the division by w is exercised too.
Matrix4x4 Sample(float seed)
{
    Matrix4x4 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.Element(i, j) = std::sin(seed + static_cast<float>(i * 4 + j) * 1.7f) * 3.0f + (i == j ? 4.0f : 0.0f);
    return m;
}

// ((a1 b1 + a2 b2) + a3 b3) + a4 b4 in single precision, each step rounded on its own.
float InOrderSum(const Matrix4x4& a, const Matrix4x4& b, int row, int column)
{
    // The volatile variable forces each partial sum to be stored and read back as a float. Without
    // it the compiler could keep more precision between steps on some targets, and the bitwise
    // comparisons would no longer have a fixed reference.
    volatile float sum = a.Element(row, 0) * b.Element(0, column);
    sum = sum + a.Element(row, 1) * b.Element(1, column);
    sum = sum + a.Element(row, 2) * b.Element(2, column);
    sum = sum + a.Element(row, 3) * b.Element(3, column);
    return sum;
}

} // namespace

TEST(Matrix4x4, DefaultIsTheIdentity)
{
    const Matrix4x4 m;
    EXPECT_TRUE(m.IsIdentity());
    EXPECT_EQ(m, Matrix4x4::CreateIdentity());
    Matrix4x4 negativeZero;
    // Negative zero compares equal to zero, so off the diagonal it still counts as the identity.
    negativeZero.M43 = -0.0f;
    negativeZero.M12 = -0.0f;
    EXPECT_TRUE(negativeZero.IsIdentity());
    Matrix4x4 withNaN;
    withNaN.M32 = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(withNaN.IsIdentity());
    // A diagonal element of -0 is not the identity's 1.
    Matrix4x4 flat;
    flat.M44 = -0.0f;
    EXPECT_FALSE(flat.IsIdentity());
    // Equality compares the elements as floats, so a matrix that holds a NaN differs even from
    // itself. Code that looks for a change with this comparison would see one each time.
    EXPECT_NE(withNaN, withNaN);
}

TEST(Matrix4x4, ElementsAreInRowOrder)
{
    Matrix4x4 m;
    m.M23 = 5.0f;
    m.M41 = 7.0f;
    // The M names count rows and columns from 1 and Element counts from 0, so M23 is Element(1,
    // 2).
    EXPECT_EQ(m.Element(1, 2), 5.0f);
    EXPECT_EQ(m.Element(3, 0), 7.0f);
    EXPECT_EQ(m.Transposed().M32, 5.0f);
    EXPECT_EQ(m.Transposed().M14, 7.0f);
}

TEST(Matrix4x4, TranslationThenScalingAppliesInOrder)
{
    const Matrix4x4 translation = Matrix4x4::CreateTranslation(Vector3(1, 2, 3));
    // With row vectors the translation belongs in the fourth row; in the fourth column it would
    // change w instead of the position.
    EXPECT_EQ(translation.M41, 1.0f);
    EXPECT_EQ(translation.M42, 2.0f);
    EXPECT_EQ(translation.M43, 3.0f);
    EXPECT_EQ(translation.M11, 1.0f);
    EXPECT_EQ(translation.M44, 1.0f);
    const Matrix4x4 product = Matrix4x4::Multiply(translation, Matrix4x4::CreateScaling(Vector3(1, 2, 3)));
    Matrix4x4 expected;
    // The left factor applies first, so the scaling also acts on the translation: the fourth row
    // becomes 1 * 1, 2 * 2, 3 * 3 = 1, 4, 9. The opposite order would leave it at 1, 2, 3.
    expected.M22 = 2, expected.M33 = 3, expected.M41 = 1, expected.M42 = 4, expected.M43 = 9;
    EXPECT_EQ(product, expected);
    // The point moves to (2, 3, 4) and is then scaled to (2, 6, 12). A direction takes no part in
    // the translation and is only scaled.
    EXPECT_EQ(product.TransformPosition(Vector3(1, 1, 1)), Vector3(2, 6, 12));
    EXPECT_EQ(product.TransformDirection(Vector3(1, 1, 1)), Vector3(1, 2, 3));
}

// The same in-order sums where the products meet signed zeros and infinities: -0 + -0 stays -0, -0 + +0 is +0, and
// 0 times infinity is not a number wherever it falls in an element's sum.
TEST(Matrix4x4, MultiplyKeepsTheSignedZerosAndInfinitiesOfTheElementSums)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Besides zeros and infinities, the list holds values whose products overflow, as 3e38 * 3e38
    // does, and the smallest positive float, whose product with 0.5 underflows.
    const float values[] = { 0.0f, -0.0f, 1.0f, -1.0f, inf, -inf, 3e38f, -3e38f, 1e-45f, 0.5f };
    constexpr size_t kCount = sizeof(values) / sizeof(values[0]);
    std::mt19937 random(31);
    std::uniform_int_distribution<size_t> pick(0, kCount - 1);
    for (int sample = 0; sample < 300; ++sample) {
        Matrix4x4 a, b;
        for (int i = 0; i < 16; ++i) {
            a.Element(i / 4, i % 4) = values[pick(random)];
            b.Element(i / 4, i % 4) = values[pick(random)];
        }
        const Matrix4x4 product = Matrix4x4::Multiply(a, b);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                const float expected = InOrderSum(a, b, row, column), got = product.Element(row, column);
                // The bits of a NaN are not fixed by the arithmetic, so only its presence is
                // compared. The other results go through memcmp, because == would accept 0 for -0.
                if (std::isnan(expected)) {
                    ASSERT_TRUE(std::isnan(got)) << "sample " << sample << " element " << row << "," << column;
                    continue;
                }
                ASSERT_EQ(std::memcmp(&got, &expected, sizeof(float)), 0)
                    << "sample " << sample << " element " << row << "," << column << ": " << got << " for " << expected;
            }
        }
    }
}

TEST(Matrix4x4, MultiplyIsTheStandardProduct)
{
    // ToGlm hands GLM the transpose of what the matrix means in column convention, and transposing
    // a product reverses its factors. A non-symmetric pair of samples is needed here, since a
    // swapped order would go unnoticed with commuting matrices.
    const Matrix4x4 a = Sample(0.3f), b = Sample(1.9f);
    // a · b for row vectors is b * a in GLM's column convention.
    EXPECT_TRUE(Near(Matrix4x4::Multiply(a, b), FromGlm(ToGlm(b) * ToGlm(a)), 1e-4f));
}

TEST(Matrix4x4, MultiplyRoundsLikeTheElementSumsInOrder)
{
    // Each element is ((a1 b1 + a2 b2) + a3 b3) + a4 b4 in single precision, with no fused or reordered sums, so that
    // products computed elsewhere by the same formula (the mesh runs) match bit for bit.
    std::mt19937 random(104);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    for (int sample = 0; sample < 200; ++sample) {
        Matrix4x4 a, b;
        for (int i = 0; i < 16; ++i) {
            // Dividing a and multiplying b by 1 to 16 spreads the magnitudes of the terms.
            // Rounding then depends on the order of the additions, so a reordered sum is likely to
            // show up in the last bits.
            a.Element(i / 4, i % 4) = value(random) / float(1 + i);
            b.Element(i / 4, i % 4) = value(random) * float(1 + i);
        }
        const Matrix4x4 product = Matrix4x4::Multiply(a, b);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                const float expected = InOrderSum(a, b, row, column), got = product.Element(row, column);
                // The comparison is bitwise, not within a tolerance: a change that uses fused
                // multiply-add or pairs the terms differently can be just as accurate and still
                // fail here.
                ASSERT_EQ(std::memcmp(&got, &expected, sizeof(float)), 0)
                    << "sample " << sample << " element " << row << "," << column;
            }
        }
    }
}

TEST(Matrix4x4, TransformsRowVectors)
{
    const Matrix4x4 m = Sample(0.7f);
    const glm::vec4 expected = ToGlm(m) * glm::vec4(1.5f, -2.0f, 0.5f, 2.0f);
    EXPECT_TRUE(Near(m.TransformVector(Vector4(1.5f, -2.0f, 0.5f, 2.0f)),
        Vector4(expected.x, expected.y, expected.z, expected.w), 1e-4f));
    // A position is transformed with w = 1, and the result is divided by the w that comes out.
    // TransformVector above keeps w as a component and does not divide.
    const glm::vec4 point = ToGlm(m) * glm::vec4(1.5f, -2.0f, 0.5f, 1.0f);
    EXPECT_TRUE(Near(m.TransformPosition(Vector3(1.5f, -2.0f, 0.5f)),
        Vector3(point.x / point.w, point.y / point.w, point.z / point.w), 1e-5f));
    Matrix4x4 flat;
    // With M44 = 0 and a fourth column of zeros, w is 0 for each point. The result is then the
    // zero vector instead of a division by zero.
    flat.M44 = 0.0f;
    EXPECT_EQ(flat.TransformPosition(Vector3(3, 4, 5)), Vector3());
}

TEST(Matrix4x4, InvertedMatchesGlmAndSingularGivesZero)
{
    for (const float seed : { 0.1f, 0.9f, 2.3f, 4.0f }) {
        SCOPED_TRACE(seed);
        const Matrix4x4 m = Sample(seed);
        EXPECT_TRUE(Near(m.Inverted(), FromGlm(glm::inverse(ToGlm(m))), 1e-4f));
        // Multiplying back gives a check that does not depend on GLM; a default matrix stands for
        // the identity.
        EXPECT_TRUE(Near(Matrix4x4::Multiply(m, m.Inverted()), Matrix4x4(), 1e-5f));
    }
    // A zero on the diagonal needs a row exchange.
    Matrix4x4 swapped;
    // The upper left block is 0, 2 over 3, 0. Its determinant is -6, so an inverse exists although
    // the first diagonal element cannot serve as a divisor.
    swapped.M11 = 0, swapped.M12 = 2, swapped.M21 = 3, swapped.M22 = 0;
    EXPECT_TRUE(Near(swapped.Inverted(), FromGlm(glm::inverse(ToGlm(swapped))), 1e-6f));
    Matrix4x4 singular;
    // A zero in M33 leaves the third row empty, so there is no inverse. The caller gets a matrix
    // of zeros and no other signal, and has to test for it.
    singular.M33 = 0.0f;
    Matrix4x4 zero;
    zero.M11 = zero.M22 = zero.M33 = zero.M44 = 0.0f;
    EXPECT_EQ(singular.Inverted(), zero);
    // This scaling has an exact inverse with 1e7 in M33, but counts as singular: the limit is a
    // small tolerance and not zero itself. Changing that tolerance changes which very flat
    // transformations can be inverted.
    Matrix4x4 tiny = Matrix4x4::CreateScaling(Vector3(1, 1, 1e-7f));
    EXPECT_EQ(tiny.Inverted(), zero);
}

TEST(Matrix4x4, TransformationScalesRotatesTranslatesThenAppliesBase)
{
    const Vector4 rotation = Vector4::CreateAnglesXYZ(Vector3(0, 0, 1.5707964f));
    const Matrix4x4 base = Matrix4x4::CreateTranslation(Vector3(0, 0, 10));
    const Matrix4x4 m = Matrix4x4::CreateTransformation(Vector3(1, 2, 3), Vector3(2, 2, 2), rotation, base);
    // The steps for (1, 0, 0) are: scaled to (2, 0, 0), turned 90 degrees about Z to (0, 2, 0),
    // moved to (1, 4, 3), then moved by the base to (1, 4, 13).
    EXPECT_TRUE(Near(m.TransformPosition(Vector3(1, 0, 0)), Vector3(1, 4, 13), 1e-5f));
}

// The composed transformation is the product of its four matrices bit for bit, signed zeros and values that are not
// finite included: a script that reads an object's matrices sees what the products give.
TEST(Matrix4x4, TransformationIsTheProductOfItsMatricesBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Matrix4x4 identity;
    Matrix4x4 negativeZeros;
    negativeZeros.M12 = -0.0f;
    negativeZeros.M41 = -0.0f;
    Matrix4x4 general = Matrix4x4::CreateTransformation(
        Vector3(5, -6, 7), Vector3(1.5f, 0.5f, -2), Vector4::CreateAnglesXYZ(Vector3(0.3f, -0.2f, 1.1f)), Matrix4x4());
    // A value in the fourth column makes the base more than a scaling, rotation and translation,
    // so its last column cannot be assumed to be 0, 0, 0, 1.
    general.M14 = 0.25f;
    Matrix4x4 infinite;
    infinite.M22 = inf;
    struct Case {
        Vector3 translation, scaling;
        Vector4 rotation;
        Matrix4x4 base;
    };
    // These are inputs where leaving out a factor that looks neutral would show. Adding +0 turns
    // -0 into +0, and 0 times infinity is not a number, so even an identity rotation or base can
    // change bits. The rotation of 1e30 overflows when squared, and the scale of 3e38 is close to
    // the largest float.
    std::vector<Case> cases = {
        { Vector3(0, 0, 0), Vector3(1, 1, 1), Vector4(0, 0, 0, 1), identity },
        { Vector3(-0.0f, 3, -0.0f), Vector3(-0.0f, 1, -1), Vector4(-0.0f, 0, -0.0f, 1), identity },
        { Vector3(12.5f, -300, 0), Vector3(16, 16, 16), Vector4(0, 0, 0, 1), identity },
        { Vector3(1, 2, 3), Vector3(-1, 2, 0), Vector4::CreateAnglesXYZ(Vector3(0, 0, 3.1415927f)), general },
        { Vector3(1, 2, 3), Vector3(1, 1, 1), Vector4(0, 0, 0, 1), negativeZeros },
        { Vector3(0, 0, 0), Vector3(1, 1, 1), Vector4(0, 0, 0, 1), infinite },
        { Vector3(inf, 0, 0), Vector3(1, 1, 1), Vector4(0, 0, 0, 1), identity },
        { Vector3(0, 0, 0), Vector3(inf, 1, 1), Vector4(0, 0, 0, 1), identity },
        { Vector3(0, 0, 0), Vector3(0, 1, 1), Vector4(1e30f, 0, 0, 1), general },
        { Vector3(0, nan, 0), Vector3(1, 1, 1), Vector4(0, 0, 0, 1), general },
        { Vector3(0, 0, 0), Vector3(3e38f, 1, 1), Vector4(0.6f, 0, 0, 0.8f), identity },
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-50, 50);
    for (int i = 0; i < 200; ++i) {
        const Vector3 angles(spread(random) / 10, spread(random) / 10, spread(random) / 10);
        // The bases take turns: the identity, the general matrix, and the general matrix with a
        // random M43. The moduli 3, 4 and 5 have no common factor, so over 200 rounds each kind of
        // base also meets a translation of -0 and a scale of 0.
        Matrix4x4 base = i % 3 == 0 ? identity : general;
        if (i % 3 == 2)
            base.M43 = spread(random);
        cases.push_back({ Vector3(spread(random), spread(random), i % 4 == 0 ? -0.0f : spread(random)),
            Vector3(spread(random) / 10, i % 5 == 0 ? 0.0f : spread(random) / 10, 1), Vector4::CreateAnglesXYZ(angles),
            base });
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.translation.X << " " << c.scaling.X << " " << c.rotation.X);
        // The order is scaling, rotation, translation, base, and the products are grouped from the
        // left. Float multiplication of matrices is not associative, so another grouping could
        // differ in the last bits.
        const Matrix4x4 product
            = Matrix4x4::Multiply(Matrix4x4::Multiply(Matrix4x4::Multiply(Matrix4x4::CreateScaling(c.scaling),
                                                          Matrix4x4::CreateRotationQuaternion(c.rotation)),
                                      Matrix4x4::CreateTranslation(c.translation)),
                c.base);
        const Matrix4x4 composed = Matrix4x4::CreateTransformation(c.translation, c.scaling, c.rotation, c.base);
        // Comparing bytes tells -0 from 0 and lets equal NaNs match, neither of which the matrix
        // comparison does.
        EXPECT_EQ(std::memcmp(&composed, &product, sizeof(Matrix4x4)), 0);
    }
}

TEST(Matrix4x4, RotationXYZMatchesTheQuaternion)
{
    const Vector3 angles(0.4f, -1.1f, 2.0f);
    // Both ways of building the rotation must agree without a tolerance, so a change to the angle
    // formula has to be made for both.
    EXPECT_EQ(
        Matrix4x4::CreateRotationXYZ(angles), Matrix4x4::CreateRotationQuaternion(Vector4::CreateAnglesXYZ(angles)));
    // A positive quarter turn about Z takes the X axis to the Y axis, which fixes the sense of
    // rotation.
    EXPECT_TRUE(Near(Matrix4x4::CreateRotationXYZDeg(Vector3(0, 0, 90)).TransformDirection(Vector3(1, 0, 0)),
        Vector3(0, 1, 0), 1e-6f));
    const Vector4 q = Vector4::CreateAnglesXYZ(angles);
    const Vector4 p = Vector4::CreateAnglesXYZ(Vector3(0.1f, 0.2f, 0.3f));
    // Transforming p by the matrix of q corresponds to the product with q on the left; swapping
    // the two arguments would describe a different rotation.
    EXPECT_TRUE(SameRotation(
        Matrix4x4::CreateRotationQuaternion(q).TransformQuaternion(p), Vector4::MultiplyQuaternion(q, p), 1e-5f));
}

TEST(Matrix4x4, LookAtIsLeftHandedLikeGlm)
{
    struct Case {
        Vector3 eye, target, up;
    };
    const Case cases[] = {
        { { 1, 2, 3 }, { 4, -5, 6 }, { 0, 0, 1 } },
        { { 0, 0, -5 }, { 0, 0, 0 }, { 0, 1, 0 } },
        { { 3, 3, 3 }, { 0, 0, 0 }, { 0, 1, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.eye));
        const glm::mat4 expected = glm::lookAtLH(glm::vec3(c.eye.X, c.eye.Y, c.eye.Z),
            glm::vec3(c.target.X, c.target.Y, c.target.Z), glm::vec3(c.up.X, c.up.Y, c.up.Z));
        EXPECT_TRUE(Near(Matrix4x4::CreateLookAt(c.eye, c.target, c.up), FromGlm(expected), 1e-5f));
    }
}

TEST(Matrix4x4, LookAtAlongDefaultUpSwitchesUpOnlyForThatUp)
{
    // The view direction is parallel to the given up vector, so the two have no usable cross
    // product. For an up of +Z the result matches a view whose up is (0, -1, 0).
    const Matrix4x4 alongZ = Matrix4x4::CreateLookAt(Vector3(), Vector3(0, 0, 5), Vector3(0, 0, 1));
    EXPECT_TRUE(Near(alongZ, FromGlm(glm::lookAtLH(glm::vec3(0), glm::vec3(0, 0, 5), glm::vec3(0, -1, 0))), 1e-6f));
    const Matrix4x4 alongY = Matrix4x4::CreateLookAt(Vector3(), Vector3(0, 5, 0), Vector3(0, 1, 0));
    // With any up other than the default there is no replacement. The cross product is zero, and
    // the first column, which holds the view's right axis, stays zero; callers must avoid that
    // direction themselves.
    EXPECT_EQ(Vector3(alongY.M11, alongY.M21, alongY.M31), Vector3());
}

TEST(Matrix4x4, ProjectionsMatchGlm)
{
    EXPECT_TRUE(Near(Matrix4x4::CreatePerspectiveFov(1.0f, 1.5f, 0.1f, 100.0f),
        FromGlm(glm::perspectiveLH_ZO(1.0f, 1.5f, 0.1f, 100.0f)), 1e-5f));
    // The width and height are centred on the axis, so 800 by 600 spans -400 to 400 and -300 to
    // 300.
    EXPECT_TRUE(Near(Matrix4x4::CreateOrtho(800, 600, 1, 50),
        FromGlm(glm::orthoLH_ZO(-400.0f, 400.0f, -300.0f, 300.0f, 1.0f, 50.0f)), 1e-6f));
    // Screen rectangles grow downward, so the rectangle's bottom is the view's bottom edge.
    const Rect screen(10, 20, 800, 600);
    // The rectangle is given as position and size: the right edge is 10 + 800 = 810 and the bottom
    // edge is 20 + 600 = 620. Passing 620 as GLM's bottom and 20 as its top turns the y axis over.
    EXPECT_TRUE(Near(Matrix4x4::CreateOrthoRect(screen, 1, 50),
        FromGlm(glm::orthoLH_ZO(10.0f, 810.0f, 620.0f, 20.0f, 1.0f, 50.0f)), 1e-6f));
}

TEST(Matrix4x4, PerspectiveOffCenterTakesDepthFromTheBoxWhenNoneGiven)
{
    // The box starts at (-1, -2, 2) with size (3, 4, 8), so its depth runs from 2 to 10.
    const Box box(-1, -2, 2, 3, 4, 8);
    const Matrix4x4 given = Matrix4x4::CreatePerspectiveOffCenter(box, 0, 100);
    // The x and y scales use the box front, 2, even though the depth given is 0 to 100. The given
    // depths affect only M33 and M43, here 100 / (100 - 0) = 1 and 0.
    EXPECT_FLOAT_EQ(given.M11, 2.0f * 2 / 3);
    EXPECT_FLOAT_EQ(given.M22, -2.0f * 2 / 4);
    EXPECT_FLOAT_EQ(given.M31, -1.0f - 2.0f * -1 / 3);
    EXPECT_FLOAT_EQ(given.M32, 2.0f * -2 / 4 + 1.0f);
    EXPECT_EQ(given.M33, 1.0f);
    EXPECT_EQ(given.M43, 0.0f);
    EXPECT_EQ(given.M34, 1.0f);
    EXPECT_EQ(given.M44, 0.0f);
    // Two zero depths mean that none is given, and the box's own 2 and 10 apply: M33 = 10 / 8 =
    // 1.25 and M43 = -20 / 8 = -2.5. At z = 2 this gives (2.5 - 2.5) / 2 = 0, and at z = 10 it
    // gives (12.5 - 2.5) / 10 = 1.
    const Matrix4x4 fromBox = Matrix4x4::CreatePerspectiveOffCenter(box, 0, 0);
    EXPECT_FLOAT_EQ(fromBox.M33, -(10.0f / (2.0f - 10.0f)));
    EXPECT_FLOAT_EQ(fromBox.M43, 10.0f * 2.0f / (2.0f - 10.0f));
    // The box front maps to depth 0 and the back to depth 1.
    EXPECT_NEAR(fromBox.TransformPosition(Vector3(0, 0, 2)).Z, 0.0f, 1e-6f);
    EXPECT_NEAR(fromBox.TransformPosition(Vector3(0, 0, 10)).Z, 1.0f, 1e-6f);
}

TEST(Matrix4x4, ProjectAndUnprojectRoundTrip)
{
    MatrixProjectionInfo info;
    // The view comes first and the projection second, as row vectors require.
    info.Matrix = Matrix4x4::Multiply(Matrix4x4::CreateLookAt(Vector3(-10, 2, 3), Vector3(0, 0, 0), Vector3(0, 0, 1)),
        Matrix4x4::CreatePerspectiveFov(1.0f, 4.0f / 3.0f, 0.5f, 200.0f));
    info.Viewport = Rect(0, 0, 640, 480);
    // The upper depth is 0 by default. Without this line all depths would land on 0, and the
    // unprojection below could not recover the world point.
    info.ViewportMaxZ = 1.0f;
    const Vector3 world(1, -2, 0.5f);
    const Vector3 screen = Matrix4x4::VectorProject(info, world);
    EXPECT_TRUE(screen.X > 0 && screen.X < 640 && screen.Y > 0 && screen.Y < 480);
    EXPECT_TRUE(Near(Matrix4x4::VectorUnproject(info, screen), world, 1e-3f));
    // The centre of the view lies on the line of sight; screen y grows downward.
    const Vector3 centre = Matrix4x4::VectorProject(info, Vector3(0, 0, 0));
    EXPECT_NEAR(centre.X, 320.0f, 1e-3f);
    EXPECT_NEAR(centre.Y, 240.0f, 1e-3f);
    // World Z is up in this view, so a higher point has a smaller screen y.
    EXPECT_LT(Matrix4x4::VectorProject(info, Vector3(0, 0, 1)).Y, 240.0f);
}

TEST(Matrix4x4, ProjectionInfoDefaultsMapEveryDepthToZero)
{
    const MatrixProjectionInfo info;
    EXPECT_TRUE(info.Matrix.IsIdentity());
    EXPECT_EQ(info.Viewport, Rect());
    EXPECT_EQ(Matrix4x4::VectorProject(info, Vector3(0.5f, 0.5f, 0.75f)).Z, 0.0f);
    MatrixProjectionInfo flat;
    // Clearing M44 makes w zero for each point, and the projected position falls back to the
    // origin. That is the centre of the viewport: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    flat.Matrix.M44 = 0.0f;
    flat.Viewport = Rect(10, 20, 100, 50);
    EXPECT_EQ(Matrix4x4::VectorProject(flat, Vector3(3, 3, 3)), Vector3(60, 45, 0));
    EXPECT_EQ(info, MatrixProjectionInfo());
    EXPECT_NE(info, flat);
}

TEST(Matrix4x4, UnprojectPlaneFindsTheRayHitAndClampsItsDistance)
{
    // An orthographic view straight down the Z axis: screen points map to world x and y directly.
    MatrixProjectionInfo info;
    // The view is 2 units wide and 2 high, like the viewport, so screen (1.5, 0.5) is world x =
    // 1.5 - 1 = 0.5 and y = 1 - 0.5 = 0.5.
    info.Matrix = Matrix4x4::CreateOrtho(2, 2, 0, 10);
    info.Viewport = Rect(0, 0, 2, 2);
    info.ViewportMaxZ = 1.0f;
    const Vector4 floor = Vector4::CreatePlaneNormal(Vector3(0, 0, 5), Vector3(0, 0, 1));
    const Vector3 hit = Matrix4x4::VectorUnprojectPlane(info, Vector2(1.5f, 0.5f), floor);
    EXPECT_TRUE(Near(hit, Vector3(0.5f, 0.5f, 5), 1e-5f));
    // The near point projects onto this floor exactly at the hit, so their distance is 0 and the
    // limit of 10 changes nothing.
    EXPECT_TRUE(Near(Matrix4x4::VectorUnprojectPlane(info, Vector2(1.5f, 0.5f), floor, 10.0f), hit, 1e-5f));
    // This plane contains the direction of the ray, so there is no single hit. The zero vector is
    // returned, which a caller cannot tell from a real hit at the origin.
    const Vector4 wall = Vector4::CreatePlaneNormal(Vector3(1, 0, 0), Vector3(1, 0, 0));
    EXPECT_EQ(Matrix4x4::VectorUnprojectPlane(info, Vector2(1.5f, 0.5f), wall), Vector3());
    // A slanted plane puts the hit far from the near point's projection; maxDistance pulls it back.
    const Vector4 slope = Vector4::CreatePlaneNormal(Vector3(0, 0, 5), Vector3(0.6f, 0, 0.8f));
    // On this plane x = 0.5 gives z = 5 - 0.6 * 0.5 / 0.8 = 4.625. The near point (0.5, 0.5, 0)
    // projects to about (2.72, 0.5, 2.96), some 2.8 units from the hit.
    const Vector3 far = Matrix4x4::VectorUnprojectPlane(info, Vector2(1.5f, 0.5f), slope);
    const Vector3 centre = slope.PlaneProject(Matrix4x4::VectorUnproject(info, Vector3(1.5f, 0.5f, 0)));
    // The limit must be smaller than the real distance, or the check below would not exercise the
    // clamping.
    ASSERT_GT(Vector3::Distance(far, centre), 0.5f);
    const Vector3 clamped = Matrix4x4::VectorUnprojectPlane(info, Vector2(1.5f, 0.5f), slope, 0.5f);
    EXPECT_NEAR(Vector3::Distance(clamped, centre), 0.5f, 1e-5f);
}

TEST(Matrix4x4, SerializesOnlyElementsThatDifferFromTheIdentity)
{
    EXPECT_EQ(WrittenXML(Matrix4x4()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root/>\n");
    Matrix4x4 m = Matrix4x4::CreateTranslation(Vector3(1, 2, 3));
    // Zero differs from the identity's 1 on the diagonal, so it has to be written. Leaving out
    // zeros instead of defaults would read back as 1.
    m.M22 = 0.0f;
    const String text = WrittenXML(m);
    EXPECT_NE(text.find("M41=\"1\""), String::npos);
    EXPECT_NE(text.find("M22=\"0\""), String::npos);
    EXPECT_EQ(text.find("M11"), String::npos);
    // Reading starts from a matrix full of other values, so attributes absent from the text must
    // be set to the identity's elements and not left alone.
    EXPECT_EQ(ReadXML(text, Sample(1.0f)), m);
    const Matrix4x4 sample = Sample(2.0f);
    EXPECT_EQ(ReadBinary<Matrix4x4>(WrittenBinary(sample)), sample);
    // The binary form omits nothing: 16 floats of 4 bytes are 64 bytes, whatever their values.
    EXPECT_EQ(WrittenBinary(sample).size(), 64u);
}

TEST(Matrix4x4, ProjectionInfoSerializesItsParts)
{
    MatrixProjectionInfo info;
    info.Matrix = Matrix4x4::CreateScaling(Vector3(2, 3, 4));
    info.Viewport = Rect(0, 0, 640, 480);
    info.ViewportMaxZ = 1.0f;
    const String text = WrittenXML(info);
    EXPECT_NE(text.find("<Matrix"), String::npos);
    EXPECT_NE(text.find("<Viewport"), String::npos);
    EXPECT_EQ(ReadXML<MatrixProjectionInfo>(text), info);
    EXPECT_EQ(ReadBinary<MatrixProjectionInfo>(WrittenBinary(info)), info);
    // An info at its defaults writes no child elements, so a reader has to restore the matrix and
    // the viewport by itself.
    EXPECT_EQ(WrittenXML(MatrixProjectionInfo()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root/>\n");
}
