// Floating-point values turned into integers: truncation inside the range, the nearest limit outside it, NaN as 0.
#include "Base/NumberCast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using QEN::SaturatingCast;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(NumberCast, SaturatesDoublesIntoInt32)
{
    struct Case {
        double value;
        int32_t expected;
    };
    // The lowest int32_t is spelled -2147483647 - 1 because 2147483648 alone does not fit an int,
    // so negating it would work in a wider type. The rows around each limit differ by less than or
    // exactly one: 2147483647.9 still truncates into range, 2147483648.0 has to be clamped.
    const Case cases[] = {
        { 0.0, 0 },
        { -0.0, 0 },
        { 1.9, 1 },
        { -1.9, -1 },
        { 2147483647.0, 2147483647 },
        { 2147483647.9, 2147483647 },
        { 2147483648.0, 2147483647 },
        { -2147483648.0, -2147483647 - 1 },
        { -2147483649.0, -2147483647 - 1 },
        { 1e30, 2147483647 },
        { -1e30, -2147483647 - 1 },
        { kInfinity, 2147483647 },
        { -kInfinity, -2147483647 - 1 },
        { kNaN, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SaturatingCast<int32_t>(c.value), c.expected);
    }
}

TEST(NumberCast, SaturatesFloatsWhoseLimitRoundsUp)
{
    // The largest float below 2^31 fits; 2^31 itself, the float nearest INT32_MAX, does not.
    EXPECT_EQ(SaturatingCast<int32_t>(2147483520.0f), 2147483520);
    EXPECT_EQ(SaturatingCast<int32_t>(2147483648.0f), std::numeric_limits<int32_t>::max());
    // 9.3e18 lies above 2^63, about 9.22e18, so a plain cast would be undefined behaviour.
    EXPECT_EQ(SaturatingCast<int64_t>(9.3e18f), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(SaturatingCast<int32_t>(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(NumberCast, SaturatesNegativesIntoUnsignedAsZero)
{
    // -5 is clamped, while -0.5 below would truncate to zero anyway.
    EXPECT_EQ(SaturatingCast<uint32_t>(-5.0), 0u);
    EXPECT_EQ(SaturatingCast<uint32_t>(-0.5), 0u);
    EXPECT_EQ(SaturatingCast<uint32_t>(4294967295.0), 4294967295u);
    EXPECT_EQ(SaturatingCast<uint32_t>(1e20), 4294967295u);
    EXPECT_EQ(SaturatingCast<uint8_t>(300.0), 255u);
    // Clamping uses the limits of the narrow target: -40000 fits an int32_t but not an int16_t.
    EXPECT_EQ(SaturatingCast<int16_t>(-40000.0), -32768);
}

} // namespace
