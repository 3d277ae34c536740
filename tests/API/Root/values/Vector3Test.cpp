// Three-component vectors: lengths, products, interpolation, extremes and zero tests.
#include "API/Root/values/Vector3.h"

#include "API/Root/values/Vector2.h"
#include "API/Root/values/Vector4.h"
#include "ValueTestSupport.h"

#include <cmath>
#include <limits>

using Root::Vector3;

namespace {

constexpr float g_quietNaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST(Vector3, ConstructorsTakeTheirParts)
{
    EXPECT_EQ(Vector3(), Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Vector3::_New3(Root::Vector2(3.0f, 4.0f), 0.5f), Vector3(3.0f, 4.0f, 0.5f));
    // Without a second argument the third component is 0.
    EXPECT_EQ(Vector3::_New3(Root::Vector2(3.0f, 4.0f)), Vector3(3.0f, 4.0f, 0.0f));
    // W is dropped without dividing by it; a perspective divide would give (0.25, 0.5, 0.75).
    EXPECT_EQ(Vector3::_New4(Root::Vector4(1.0f, 2.0f, 3.0f, 4.0f)), Vector3(1.0f, 2.0f, 3.0f));
}

TEST(Vector3, LengthRoundsTheDoubleRootToFloat)
{
    // 4 + 9 + 36 = 49, whose root 7 is exact.
    EXPECT_EQ(Vector3(2.0f, 3.0f, 6.0f).Get_Length(), 7.0f);
    // The single-precision sum of squares is rooted in double precision.
    const Vector3 v(0.1f, 0.2f, 0.3f);
    // The expected sum must use float literals too. Summing in double would round differently, and
    // EXPECT_EQ does not forgive a difference in the last bit.
    const float sum = 0.1f * 0.1f + 0.2f * 0.2f + 0.3f * 0.3f;
    EXPECT_EQ(v.Get_Length(), static_cast<float>(std::sqrt(static_cast<double>(sum))));
    EXPECT_EQ(Vector3(0.0f, 0.0f, 5.0f).Normalized(), Vector3(0.0f, 0.0f, 1.0f));
    // A zero vector stays zero instead of becoming 0/0.
    EXPECT_EQ(Vector3().Normalized(), Vector3());
}

TEST(Vector3, SettingLengthOnZeroLeavesZero)
{
    Vector3 zero;
    // A zero vector has no direction to stretch, so a finite length leaves it as it is.
    zero.Set_Length(10.0f);
    EXPECT_EQ(zero, Vector3());
    Vector3 v(0.0f, 3.0f, 4.0f);
    // The length goes from 5 to 10, so each component doubles.
    v.Set_Length(10.0f);
    EXPECT_EQ(v, Vector3(0.0f, 6.0f, 8.0f));
}

TEST(Vector3, IsZeroComparesExactly)
{
    EXPECT_TRUE(Vector3(-0.0f, 0.0f, -0.0f).IsZero());
    EXPECT_FALSE(Vector3(g_quietNaN, 0.0f, 0.0f).IsZero());
    // There is no tolerance. The square of 1e-30 underflows to 0 in a float, so a zero test made
    // through the squared length would wrongly pass this vector.
    EXPECT_FALSE(Vector3(0.0f, 1e-30f, 0.0f).IsZero());
}

TEST(Vector3, DotAndCrossFollowTheRightHandRule)
{
    // The operand order matters: x cross y is z, while y cross x would be -z.
    const Vector3 x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f), z(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(Vector3::Cross(x, y), z);
    EXPECT_EQ(Vector3::Cross(y, z), x);
    // Worked by component: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3.
    EXPECT_EQ(Vector3::Cross(Vector3(1.0f, 2.0f, 3.0f), Vector3(4.0f, 5.0f, 6.0f)), Vector3(-3.0f, 6.0f, -3.0f));
    // 1*4 - 2*5 + 3*6 = 12.
    EXPECT_EQ(Vector3::Dot(Vector3(1.0f, 2.0f, 3.0f), Vector3(4.0f, -5.0f, 6.0f)), 12.0f);
}

TEST(Vector3, ArithmeticIsComponentWise)
{
    EXPECT_EQ(Vector3::Add(Vector3(1.0f, 2.0f, 3.0f), Vector3(9.0f, 8.0f, 7.0f)), Vector3(10.0f, 10.0f, 10.0f));
    EXPECT_EQ(Vector3::Subtract(Vector3(1.0f, 2.0f, 3.0f), Vector3(9.0f, 8.0f, 7.0f)), Vector3(-8.0f, -6.0f, -4.0f));
    EXPECT_EQ(Vector3::Multiply(Vector3(1.0f, 2.0f, 3.0f), Vector3(2.0f, 3.0f, 4.0f)), Vector3(2.0f, 6.0f, 12.0f));
    EXPECT_EQ(Vector3::Scale(Vector3(1.0f, 2.0f, 3.0f), -2.0f), Vector3(-2.0f, -4.0f, -6.0f));
    EXPECT_EQ(Vector3::Divide(Vector3(2.0f, 4.0f, 8.0f), 2.0f), Vector3(1.0f, 2.0f, 4.0f));
    // The differences are 2, 3 and 6, so the distance is the root of 49.
    EXPECT_EQ(Vector3::Distance(Vector3(1.0f, 2.0f, 3.0f), Vector3(3.0f, 5.0f, 9.0f)), 7.0f);
    // The factor 1.5 is not clamped and runs past the end point: -30 * 1.5 = -45.
    EXPECT_EQ(Vector3::Lerp(Vector3(), Vector3(10.0f, 20.0f, -30.0f), 1.5), Vector3(15.0f, 30.0f, -45.0f));
}

TEST(Vector3, MaximumAndMinimumKeepTheFirstOnTiesAndNaN)
{
    // The three components cover a plain difference, a tie and a NaN. Comparisons with NaN are
    // false, so the second operand does not replace the first.
    const Vector3 a(1.0f, 5.0f, g_quietNaN), b(2.0f, 5.0f, 3.0f);
    const Vector3 maximum = Vector3::Maximum(a, b);
    EXPECT_EQ(maximum.X, 2.0f);
    EXPECT_EQ(maximum.Y, 5.0f);
    EXPECT_TRUE(std::isnan(maximum.Z));
    const Vector3 minimum = Vector3::Minimum(a, b);
    EXPECT_EQ(minimum.X, 1.0f);
    EXPECT_TRUE(std::isnan(minimum.Z));
    // With the operands swapped the 3 now comes first and stays, where Maximum(a, b) gave NaN.
    // std::fmax would give 3 in both orders, so it cannot stand in here.
    const Vector3 fromNaN = Vector3::Maximum(b, a);
    EXPECT_EQ(fromNaN.Z, 3.0f);
    // -0 and +0 tie, so the first operand's sign stays.
    EXPECT_TRUE(std::signbit(Vector3::Minimum(Vector3(-0.0f, 0.0f, 0.0f), Vector3()).X));
}

TEST(Vector3, SerializesComponentsAndTheLengthForProcessors)
{
    const Vector3 v(1.5f, 0.0f, -4.0f);
    EXPECT_EQ(ReadXML<Vector3>(WrittenXML(v)), v);
    EXPECT_EQ(ReadBinary<Vector3>(WrittenBinary(v)), v);
    PropertyProbe probe;
    // The length of (2, 3, 6) is 7, so 14 doubles the vector.
    probe.replacements["Length"] = 14.0;
    Vector3 scaled(2.0f, 3.0f, 6.0f);
    scaled.Serialize(&probe);
    // Length comes after the components, so a replaced length scales values that have already been
    // read.
    EXPECT_EQ(probe.seen, (std::vector<std::string> { "X", "Y", "Z", "Length" }));
    EXPECT_EQ(scaled, Vector3(4.0f, 6.0f, 12.0f));
}
