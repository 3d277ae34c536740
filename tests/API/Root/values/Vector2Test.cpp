// Two-component vectors: lengths, rescaling, signs, interpolation, snapping, aspect fitting and DPI scaling.
#include "API/Root/values/Vector2.h"

#include "API/Root/values/ValueSettings.h"
#include "API/Root/values/Vector3.h"
#include "ValueTestSupport.h"

#include <cmath>
#include <limits>

using Root::Vector2;

namespace {

// A quiet NaN is unequal even to itself, so results that should be NaN are checked with
// std::isnan; EXPECT_EQ against this constant would fail.
constexpr float g_nan = std::numeric_limits<float>::quiet_NaN();
constexpr float g_infinity = std::numeric_limits<float>::infinity();

} // namespace

TEST(Vector2, DefaultsToZeroAndConvertsFromVector3)
{
    EXPECT_EQ(Vector2(), Vector2(0.0f, 0.0f));
    // The third component is dropped, not divided by: (3, 4, 5) gives (3, 4).
    EXPECT_EQ(Vector2::_New3(Root::Vector3(3.0f, 4.0f, 5.0f)), Vector2(3.0f, 4.0f));
}

TEST(Vector2, EqualityComparesFloatsExactly)
{
    // 0 and -0 have different bits but compare equal as floats, so an equality based on raw memory
    // would fail here.
    EXPECT_TRUE(Vector2(0.0f, 0.0f) == Vector2(-0.0f, -0.0f));
    const Vector2 withNaN(g_nan, 0.0f);
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_TRUE(withNaN != withNaN);
}

TEST(Vector2, NegatedFlipsSignBitsOfZero)
{
    // EXPECT_EQ cannot tell -0 from 0, so the sign bits are read directly. Negating as 0 - x would
    // give +0 and fail.
    const Vector2 negated = Vector2().Negated();
    EXPECT_TRUE(std::signbit(negated.X));
    EXPECT_TRUE(std::signbit(negated.Y));
    EXPECT_EQ(negated, Vector2());
}

TEST(Vector2, LengthAndNormalized)
{
    // 9 + 16 = 25 has an exact root, so the length can be compared without a tolerance.
    const Vector2 v(3.0f, 4.0f);
    EXPECT_EQ(v.Get_Length(), 5.0f);
    EXPECT_EQ(v.LengthSquared(), 25.0f);
    EXPECT_EQ(v.Normalized(), Vector2(0.6f, 0.8f));
    // Zero has no direction; dividing by its length would give 0/0, a NaN, so the result must stay
    // zero.
    EXPECT_EQ(Vector2().Normalized(), Vector2());
    // The NaN in X makes the length NaN, which then spreads to Y although Y was 1.
    EXPECT_TRUE(std::isnan(Vector2(g_nan, 1.0f).Normalized().Y));
}

TEST(Vector2, SettingLengthRescalesAndKeepsZeroAtZero)
{
    struct Case {
        Vector2 start;
        float length;
        Vector2 expected;
    };
    // The vector is scaled by new length / old length: 10 / 5 doubles (3, 4), and -5 / 5 = -1
    // turns it round.
    const Case cases[] = {
        { { 3.0f, 4.0f }, 10.0f, { 6.0f, 8.0f } },
        { { 3.0f, 4.0f }, -5.0f, { -3.0f, -4.0f } },
        { { 0.0f, 0.0f }, 10.0f, { 0.0f, 0.0f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.start));
        Vector2 v = c.start;
        v.Set_Length(c.length);
        EXPECT_EQ(v, c.expected);
    }
    // The length enters the arithmetic even for a zero vector: a finite length times 0 stays 0,
    // but infinity times 0 is NaN.
    Vector2 zero;
    zero.Set_Length(g_infinity);
    EXPECT_TRUE(std::isnan(zero.X) && std::isnan(zero.Y));
}

TEST(Vector2, ArithmeticIsComponentWise)
{
    const Vector2 a(1.0f, 2.0f), b(4.0f, -8.0f);
    EXPECT_EQ(Vector2::Add(a, b), Vector2(5.0f, -6.0f));
    EXPECT_EQ(Vector2::Subtract(a, b), Vector2(-3.0f, 10.0f));
    EXPECT_EQ(Vector2::Multiply(a, b), Vector2(4.0f, -16.0f));
    EXPECT_EQ(Vector2::Scale(a, 3.0f), Vector2(3.0f, 6.0f));
    EXPECT_EQ(Vector2::Divide(b, 4.0f), Vector2(1.0f, -2.0f));
    EXPECT_EQ(Vector2::Distance(Vector2(1.0f, 1.0f), Vector2(4.0f, 5.0f)), 5.0f);
    // Division has no guard for zero and follows IEEE rules: 1/0 is infinity and 0/0 is NaN.
    const Vector2 byZero = Vector2::Divide(a, 0.0f);
    EXPECT_EQ(byZero.X, g_infinity);
    EXPECT_TRUE(std::isnan(Vector2::Divide(Vector2(), 0.0f).X));
    EXPECT_EQ(a.OnlyX(), Vector2(1.0f, 0.0f));
    EXPECT_EQ(a.OnlyY(), Vector2(0.0f, 2.0f));
}

TEST(Vector2, LerpExtrapolatesWithDoubleFactor)
{
    // The factor is not clamped to 0..1. With -1 the last case runs backwards: 2 + (4 - 2) * -1 =
    // 0 and 2 + (6 - 2) * -1 = -2.
    EXPECT_EQ(Vector2::Lerp(Vector2(), Vector2(10.0f, 20.0f), 1.5), Vector2(15.0f, 30.0f));
    EXPECT_EQ(Vector2::Lerp(Vector2(2.0f, 2.0f), Vector2(4.0f, 6.0f), 0.5), Vector2(3.0f, 4.0f));
    EXPECT_EQ(Vector2::Lerp(Vector2(2.0f, 2.0f), Vector2(4.0f, 6.0f), -1.0), Vector2(0.0f, -2.0f));
}

TEST(Vector2, SnapRoundsTowardMinusInfinity)
{
    EXPECT_EQ(Vector2::Snap(Vector2(-0.5f, 2.5f), Vector2(1.0f, 1.0f)), Vector2(-1.0f, 2.0f));
    // -17 / 8 = -2.125 goes down to -3, hence -24; truncation toward zero would give -16.
    EXPECT_EQ(Vector2::Snap(Vector2(17.0f, -17.0f), Vector2(8.0f, 8.0f)), Vector2(16.0f, -24.0f));
    // A step of zero is not special-cased: 1/0 is infinity, and infinity times the step 0 is NaN.
    EXPECT_TRUE(std::isnan(Vector2::Snap(Vector2(1.0f, 1.0f), Vector2(0.0f, 1.0f)).X));
}

TEST(Vector2, ScaleAspectFillsTheTighterSide)
{
    // The smaller of the two ratios scales both sides, which keeps the shape inside the box:
    // min(100/4, 100/2) = 25 gives 100 by 50.
    EXPECT_EQ(Vector2::ScaleAspect(Vector2(4.0f, 2.0f), Vector2(100.0f, 100.0f)), Vector2(100.0f, 50.0f));
    EXPECT_EQ(Vector2::ScaleAspect(Vector2(2.0f, 4.0f), Vector2(100.0f, 100.0f)), Vector2(50.0f, 100.0f));
    EXPECT_EQ(Vector2::ScaleAspect(Vector2(1.0f, 1.0f), Vector2(30.0f, 30.0f)), Vector2(30.0f, 30.0f));
}

TEST(Vector2, DpiScalingFollowsTheSystemDpi)
{
    // The DPI is shared state outside this test, so it is saved here and put back at the end. The
    // EXPECT checks let the test run on to that restore after a mismatch. The first check relies
    // on a starting DPI that scales by 1.
    const int32_t saved = Root::ValueSettings::Dpi();
    EXPECT_EQ(Vector2(10.0f, 7.0f).ScaleDpi(), Vector2(10.0f, 7.0f));
    Root::ValueSettings::SetDpi(144);
    EXPECT_EQ(Vector2(10.0f, -4.0f).ScaleDpi(), Vector2(15.0f, -6.0f));
    EXPECT_EQ(Vector2(15.0f, -6.0f).UnscaleDpi(), Vector2(10.0f, -4.0f));
    Root::ValueSettings::SetDpi(saved);
}

TEST(Vector2, SerializesComponentsAndSkipsZeroes)
{
    const String text = WrittenXML(Vector2(0.0f, -2.5f));
    EXPECT_EQ(text.find("X="), String::npos);
    EXPECT_NE(text.find("Y=\"-2.5\""), String::npos);
    EXPECT_EQ(text.find("Length"), String::npos);
    // The target starts at (7, 7), so X becomes 0 only if reading resets a component that the text
    // leaves out.
    EXPECT_EQ(ReadXML(text, Vector2(7.0f, 7.0f)), Vector2(0.0f, -2.5f));
    EXPECT_EQ(ReadBinary<Vector2>(WrittenBinary(Vector2(1.25f, -3.0f))), Vector2(1.25f, -3.0f));
    // Binary output keeps zero components, unlike XML. The explicit size 8 is needed because the
    // literal contains zero bytes, where a C-string constructor would stop.
    EXPECT_EQ(WrittenBinary(Vector2(1.0f, 0.0f)), String("\x00\x00\x80\x3f\x00\x00\x00\x00", 8));
}

TEST(Vector2, PropertyPathSerializersSeeAndSetTheLength)
{
    PropertyProbe probe;
    // The length reads as 5, so replacing it with 10 doubles both components.
    probe.replacements["Length"] = 10.0;
    Vector2 v(3.0f, 4.0f);
    v.Serialize(&probe);
    EXPECT_EQ(probe.seen, (std::vector<std::string> { "X", "Y", "Length" }));
    EXPECT_EQ(v, Vector2(6.0f, 8.0f));
    // With no replacement the same length comes back, and the components must survive without any
    // rounding change.
    PropertyProbe unchanged;
    Vector2 same(3.0f, 4.0f);
    same.Serialize(&unchanged);
    EXPECT_EQ(same, Vector2(3.0f, 4.0f));
    // A writing processor reports the length but never applies it.
    PropertyProbe writer(false);
    writer.replacements["Length"] = 10.0;
    Vector2 written(3.0f, 4.0f);
    written.Serialize(&writer);
    EXPECT_EQ(written, Vector2(3.0f, 4.0f));
}
