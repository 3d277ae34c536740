// Scalar math: rounding to steps, integer conversion limits, GCD/LCM, number tests and the random draws.
#include "API/Root/values/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using Root::Math;

TEST(Math, AngleConversionsUseSinglePrecisionConstants)
{
    EXPECT_EQ(Math::Pi(), 3.14159274f);
    EXPECT_FLOAT_EQ(Math::ToRadians(180.0f), 3.14159274f);
    EXPECT_FLOAT_EQ(Math::ToDegrees(Math::Pi()), 180.0f);
    EXPECT_EQ(Math::ToDegrees(1.0f), 57.2957764f);
}

TEST(Math, InterpolationIsLinearAndExtrapolates)
{
    // A quarter of the way from 2 to 4 is 2.5, and an amount of -1 steps back by the whole width
    // to 0.
    EXPECT_EQ(Math::Lerp(2.0, 4.0, 0.25), 2.5);
    EXPECT_EQ(Math::Lerp(2.0, 4.0, -1.0), 0.0);
    EXPECT_EQ(Math::LerpRange(5.0, 0.0, 10.0, 100.0, 200.0), 150.0);
    // 15 lies 1.5 widths into 0..10, and the falling output range gives 200 - 1.5 * 100 = 50.
    EXPECT_EQ(Math::LerpRange(15.0, 0.0, 10.0, 200.0, 100.0), 50.0);
    EXPECT_TRUE(std::isinf(Math::LerpRange(0.0, 1.0, 1.0, 0.0, 1.0)));
}

TEST(Math, RoundingToSteps)
{
    // A double holds every 32-bit integer exactly, so the integer results can share this table
    // without losing digits.
    struct Case {
        const char* name;
        double result;
        double expected;
    };
    // The value is divided by the step, rounded and multiplied back: 7.3 / 0.5 = 14.6 rounds to
    // 15, giving 7.5. Halves go away from zero. The integer forms do not use truncating division:
    // -7 / 2 = -3.5 goes down to -4, giving -8, and up to -3, giving -6. RoundIntInt works in
    // single precision, which cannot hold 16777217 and yields 16777216.
    const Case cases[] = {
        { "Round(2.5)", Math::Round(2.5), 3.0 },
        { "Round(-2.5)", Math::Round(-2.5), -3.0 },
        { "Round(7.3, 0.5)", Math::Round(7.3, 0.5), 7.5 },
        { "RoundDown(-0.5)", Math::RoundDown(-0.5), -1.0 },
        { "RoundDown(7.9, 2)", Math::RoundDown(7.9, 2.0), 6.0 },
        { "RoundUp(0.1)", Math::RoundUp(0.1), 1.0 },
        { "RoundUp(-7.9, 2)", Math::RoundUp(-7.9, 2.0), -6.0 },
        { "RoundInt(2.5)", static_cast<double>(Math::RoundInt(2.5)), 3.0 },
        { "RoundInt(17, 5)", static_cast<double>(Math::RoundInt(17.0, 5)), 15.0 },
        { "RoundDownInt(-0.1)", static_cast<double>(Math::RoundDownInt(-0.1)), -1.0 },
        { "RoundUpInt(1.01, 5)", static_cast<double>(Math::RoundUpInt(1.01, 5)), 5.0 },
        { "RoundIntInt(7, 2)", static_cast<double>(Math::RoundIntInt(7, 2)), 8.0 },
        { "RoundIntInt(16777217)", static_cast<double>(Math::RoundIntInt(16777217)), 16777216.0 },
        { "RoundDownIntInt(7, 2)", static_cast<double>(Math::RoundDownIntInt(7, 2)), 6.0 },
        { "RoundDownIntInt(-7, 2)", static_cast<double>(Math::RoundDownIntInt(-7, 2)), -8.0 },
        { "RoundUpIntInt(7, 2)", static_cast<double>(Math::RoundUpIntInt(7, 2)), 8.0 },
        { "RoundUpIntInt(-7, 2)", static_cast<double>(Math::RoundUpIntInt(-7, 2)), -6.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
}

TEST(Math, StepZeroFollowsTheConversionRules)
{
    // The infinite quotient converts to INT32_MIN, and INT32_MIN times 0 is 0.
    EXPECT_EQ(Math::RoundInt(5.0, 0), 0);
    EXPECT_EQ(Math::RoundDownInt(-5.0, 0), 0);
    // The double form has no integer conversion to end in: 5 / 0 is infinite, and infinity times 0
    // is not a number.
    EXPECT_TRUE(std::isnan(Math::Round(5.0, 0.0)));
    // Out of range and NaN convert to INT32_MIN; with step 1 that is the result.
    EXPECT_EQ(Math::RoundInt(3e9), INT32_MIN);
    EXPECT_EQ(Math::RoundInt(std::numeric_limits<double>::quiet_NaN()), INT32_MIN);
    EXPECT_EQ(Math::RoundUpIntInt(5, 0), 0);
    // Products wrap as 32-bit integers: the quotient rounds up to 2^30, times 2.
    EXPECT_EQ(Math::RoundInt(2147483647.0, 2), INT32_MIN);
}

TEST(Math, RoundPower2)
{
    // The arrays are paired by index and the loop takes its length from this one, so a new input
    // needs its expected value at the same place. Powers of two and 0 stay as they are, and other
    // positive values go up, as 1025 does to 2048.
    const int32_t inputs[] = { 0, 1, 2, 3, 5, 1000, 1024, 1025, -4 };
    const int32_t expected[] = { 0, 1, 2, 4, 8, 1024, 1024, 2048, INT32_MIN };
    for (size_t i = 0; i < std::size(inputs); ++i) {
        SCOPED_TRACE(inputs[i]);
        EXPECT_EQ(Math::RoundPower2(inputs[i]), expected[i]);
    }
}

TEST(Math, GcdAndLcmOfRealNumbers)
{
    EXPECT_EQ(Math::GCD(12, 18), 6);
    EXPECT_EQ(Math::GCD(-12, 0), 12);
    // Remainders are taken on real numbers: 1.5 leaves 0.5 after 1, and 1 leaves nothing after
    // 0.5.
    EXPECT_EQ(Math::GCD(1.5, 1), 0.5);
    EXPECT_EQ(Math::GCD(-12, 18), 6);
    EXPECT_EQ(Math::LCM(4, 6), 12);
    // LCM keeps the sign of the product, -24 / 2 = -12, while GCD drops signs.
    EXPECT_EQ(Math::LCM(-4, 6), -12);
    EXPECT_EQ(Math::LCM(5, 0), 0);
    // Both the product and the divisor are 0 here, and 0 / 0 is not a number; with 5 and 0 the
    // divisor is 5, so the result is 0.
    EXPECT_TRUE(std::isnan(Math::LCM(0, 0)));
}

TEST(Math, GcdOfInfiniteOrNaNReturnsNaN)
{
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(Math::GCD(infinity, 1)));
    // Infinity in second place is a case of its own, because the remainder of 1 by infinity is the
    // finite value 1.
    EXPECT_TRUE(std::isnan(Math::GCD(1, infinity)));
    EXPECT_TRUE(std::isnan(Math::GCD(std::numeric_limits<double>::quiet_NaN(), 3)));
    EXPECT_TRUE(std::isnan(Math::LCM(infinity, 2)));
}

TEST(Math, NumberTestsNeedTheWholeText)
{
    struct Case {
        const char* text;
        bool integer;
        bool numeric;
    };
    // Leading blanks are accepted but a trailing one is not, and the empty text passes both tests.
    // Hexadecimal, exponents, nan and infinity count as numeric only. Digits beyond the 64-bit
    // range still count as an integer, so passing the test does not mean that the value fits an
    // integer type.
    const Case cases[] = {
        { " 42", true, true },
        { "42 ", false, false },
        { "-17", true, true },
        { "0x10", false, true },
        { "", true, true },
        { "1e5", false, true },
        { "nan", false, true },
        { "-Infinity", false, true },
        { "1,5", false, false },
        { "99999999999999999999", true, true },
        { "abc", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Math::IsInteger(c.text), c.integer);
        EXPECT_EQ(Math::IsNumeric(c.text), c.numeric);
    }
    // The length 2 keeps the zero character in the string. Without it the text would end after the
    // 1 and pass as a number.
    EXPECT_FALSE(Math::IsNumeric(std::string("1\0", 2)));
}

TEST(Math, DeviateExpScalesByEToTheDeviation)
{
    EXPECT_DOUBLE_EQ(Math::DeviateExp(2.0, 0.0), 2.0);
    EXPECT_DOUBLE_EQ(Math::DeviateExp(2.0, 1.0), 2.0 * std::exp(1.0));
    // A negative value gives no number even at deviation 0, where the plain product would be -1.
    EXPECT_TRUE(std::isnan(Math::DeviateExp(-1.0, 0.0)));
}

TEST(Math, EngineIsTheStandardMersenneTwister)
{
    // 5489 is the default seed of std::mt19937, and the C++ standard fixes its 10000th output, so
    // the loop needs exactly that many draws of one word each.
    Math::ResetRandomEngine(5489);
    int32_t last = 0;
    for (int i = 0; i < 10000; ++i)
        last = Math::RandomInt(INT32_MIN, INT32_MAX);
    // The full range adds one engine word to the minimum: 4123659995 wraps to this.
    EXPECT_EQ(last, static_cast<int32_t>(0x80000000u + 4123659995u));
}

// Expected draws computed at test-writing time by an independent implementation over Python's
// Mersenne Twister, with its state set by the one-word seeding.
TEST(Math, RandomDrawsMatchTheReferenceSequence)
{
    // The draws below share one engine, so adding, removing or reordering a draw shifts the
    // expected values after it. The seed must be set first, since earlier tests may have moved the
    // engine on.
    Math::ResetRandomEngine(12345);
    for (const int32_t expected : { 1, 4, 4, 4, 1 })
        EXPECT_EQ(Math::RandomInt(1, 6), expected);
    EXPECT_EQ(Math::RandomInt(5, 5), 5);
    EXPECT_EQ(Math::RandomInt(INT32_MIN, INT32_MAX), -1976717911);
    // A reversed range is not swapped: its width wraps as an unsigned number, and the result can
    // lie far outside 3..10.
    EXPECT_EQ(Math::RandomInt(10, 3), 878579720);
    for (const int32_t expected : { -713, 851, 193 })
        EXPECT_EQ(Math::RandomInt(-1000, 1000), expected);
    // This range is wider than 32 bits, so a single engine word could not reach all of it.
    EXPECT_EQ(Math::RandomLong(0, 1000000000000), 717527767421);
    EXPECT_EQ(Math::RandomLong(0, 1000000000000), 533908672729);
    EXPECT_EQ(Math::RandomLong(INT64_MIN, INT64_MAX), 2825618696917621390);
    EXPECT_EQ(Math::RandomLong(-5, 5), 5);
    EXPECT_EQ(Math::RandomDouble(0, 1), 0.6535698751392592);
    EXPECT_EQ(Math::RandomDouble(-3, 7), 4.47714806384168);
    EXPECT_EQ(Math::RandomFloat(0, 1), 0.961306751f);
    EXPECT_EQ(Math::RandomFloat(-2.5f, 2.5f), -2.4580586f);
}

TEST(Math, SingleValueRangeDrawsNothing)
{
    Math::ResetRandomEngine(7);
    EXPECT_EQ(Math::RandomInt(5, 5), 5);
    EXPECT_EQ(Math::RandomLong(-9, -9), -9);
    std::mt19937 reference(7);
    // The range 0 to -1 wraps to the full 32 bits and returns the engine's word unchanged. It
    // equals the first word of a fresh engine with the same seed only if the two calls above
    // consumed nothing.
    EXPECT_EQ(static_cast<uint32_t>(Math::RandomInt(0, -1)), static_cast<uint32_t>(reference()));
}

TEST(Math, RandomIntStaysInItsRange)
{
    Math::ResetRandomEngine(99);
    int counts[8] = {};
    for (int i = 0; i < 6000; ++i) {
        const int32_t value = Math::RandomInt(1, 6);
        // These checks leave the test on failure and so must come before the value is used as an
        // index into counts.
        ASSERT_GE(value, 1);
        ASSERT_LE(value, 6);
        ++counts[value];
    }
    // Each face is expected about 1000 times in 6000 draws; the bound of 800 leaves room for
    // chance.
    for (int face = 1; face <= 6; ++face)
        EXPECT_GT(counts[face], 800) << face;
    for (int i = 0; i < 1000; ++i) {
        const double d = Math::RandomDouble(-1.0, 1.0);
        ASSERT_TRUE(d >= -1.0 && d <= 1.0);
        const float f = Math::RandomFloat(2.0f, 3.0f);
        ASSERT_TRUE(f >= 2.0f && f <= 3.0f);
    }
}
