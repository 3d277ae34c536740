// Byte colours: packing, conversion from floats and the saturating, truncating and wrapping arithmetic.
#include "API/Root/values/Color.h"

#include "API/Root/values/ColorHDR.h"
#include "ValueTestSupport.h"

#include <cstring>
#include <limits>

using Root::Color;

TEST(Color, DefaultIsOpaqueWhite)
{
    EXPECT_EQ(Color(), Color(255, 255, 255, 255));
    EXPECT_EQ(Color::_New2(1, 2, 3), Color(1, 2, 3, 255));
    EXPECT_EQ(Color::_New3(Color(1, 2, 3, 4), 9), Color(1, 2, 3, 9));
}

TEST(Color, PacksAndUnpacksArgbAndAbgr)
{
    // The number is 0x80FF0000 as a signed 32-bit value: alpha 128 in the top byte, then red 255,
    // green 0 and blue 0. An alpha of 128 or more sets the sign bit, so such colours pack to
    // negative numbers.
    const Color c = Color::_New5(-2130771968);
    EXPECT_EQ(c, Color(255, 0, 0, 128));
    EXPECT_EQ(c.ARGB(), -2130771968);
    EXPECT_EQ(c.Value(), c.ARGB());
    // With red and blue exchanged the word is 0x800000FF, again negative.
    EXPECT_EQ(c.ABGR(), -2147483393);
    EXPECT_EQ(c.Get_ABGR(), c.ABGR());
    const Color mixed(0x12, 0x34, 0x56, 0x78);
    EXPECT_EQ(mixed.ARGB(), 0x78123456);
    EXPECT_EQ(Color::_New5(mixed.ARGB()), mixed);
    // ABGR is the record's bytes read as one little-endian word.
    int32_t stored = 0;
    // The four channels must lie in memory in the order red, green, blue, alpha. A reordered field
    // would change the word read here, which is 0x78563412 on a little-endian machine.
    std::memcpy(&stored, &mixed, sizeof stored);
    EXPECT_EQ(mixed.ABGR(), stored);
    EXPECT_EQ(Color(1, 2, 3, 0).Brightness(), 0);
    EXPECT_EQ(Color(1, 2, 3, 0).Chroma(), 0);
    EXPECT_EQ(Color(1, 2, 3, 0).Saturation(), 0);
}

TEST(Color, FromFloatsClampsAndTruncates)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Blue is 0.5 * 255 = 127.5, cut to 127 rather than rounded to 128. Not-a-number has no place
    // in the range and gives 0.
    EXPECT_EQ(Color::_New4(Root::ColorHDR(2.0f, -1.0f, 0.5f, nan)), Color(255, 0, 127, 0));
    EXPECT_EQ(Color::_New4(Root::ColorHDR(1.0f, 0.0f, 0.999f, 1.0f / 255.0f)), Color(255, 0, 254, 1));
}

TEST(Color, ArithmeticPerChannelIncludingAlpha)
{
    struct Case {
        const char* name;
        Color result;
        Color expected;
    };
    // Blend weighs by the alpha of b over 255: red is 101 * 128 / 255 = 50.7, cut to 50, and green
    // is 100 * 127 / 255 = 49.8, cut to 49. Lerp keeps only the low byte, unlike Add and Subtract:
    // 200 * 2 = 400 becomes 400 - 256 = 144, and 10 - 20 = -10 becomes 246.
    const Case cases[] = {
        { "Add saturates", Color::Add(Color(200, 100, 0, 255), Color(100, 100, 0, 255)), Color(255, 200, 0, 255) },
        { "Subtract stops at 0", Color::Subtract(Color(10, 0, 0, 0), Color(20, 0, 0, 0)), Color(0, 0, 0, 0) },
        { "Average rounds down", Color::Average(Color(255, 0, 3, 4), Color(0, 0, 0, 7)), Color(127, 0, 1, 5) },
        { "Modulate truncates", Color::Modulate(Color(128, 255, 0, 1), Color(128, 255, 9, 254)), Color(64, 255, 0, 0) },
        { "Blend with clear b keeps a", Color::Blend(Color(10, 20, 30, 40), Color(200, 0, 0, 0)),
            Color(10, 20, 30, 40) },
        { "Blend with opaque b gives b", Color::Blend(Color(10, 20, 30, 40), Color(200, 0, 90, 255)),
            Color(200, 0, 90, 255) },
        { "Blend halfway truncates", Color::Blend(Color(0, 100, 0, 0), Color(101, 0, 0, 128)), Color(50, 49, 0, 64) },
        { "Lerp halfway", Color::Lerp(Color(0, 200, 10, 255), Color(100, 0, 10, 255), 0.5f), Color(50, 100, 10, 255) },
        { "Lerp wraps past 255", Color::Lerp(Color(0, 0, 0, 0), Color(200, 0, 0, 0), 2.0f), Color(144, 0, 0, 0) },
        { "Lerp below 0 wraps", Color::Lerp(Color(10, 0, 0, 0), Color(20, 0, 0, 0), -2.0f), Color(246, 0, 0, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
}

// Each channel is (value - input start) * output width / input width + output start. For the
// reversed input below, (3 - 255) * 255 / 1 = -64260, which is 252 modulo 256. For the value below
// its input start, (0 - 10) * 3 / 20 = -1.5 becomes -1, giving 99; rounding down would give 98.
TEST(Color, LerpRangeMapsBetweenByteRanges)
{
    const Color value(128, 128, 128, 128);
    EXPECT_EQ(Color::LerpRange(
                  value, Color(0, 0, 0, 0), Color(255, 255, 255, 255), Color(0, 0, 0, 0), Color(100, 100, 100, 100)),
        Color(50, 50, 50, 50));
    EXPECT_EQ(Color::LerpRange(Color(7, 128, 255, 0)), Color(7, 128, 255, 0));
    // A range from 255 down to 0 has width 1 modulo 256, on either side.
    EXPECT_EQ(Color::LerpRange(Color(3, 3, 3, 3), Color(255, 255, 255, 255), Color(0, 0, 0, 0), Color(0, 0, 0, 0),
                  Color(255, 255, 255, 255)),
        Color(252, 252, 252, 252));
    // The output width is 0 - 255, or 1 modulo 256, so the step is 10 * 1 / 100, cut to 0. A range
    // that really fell would give about 229.
    EXPECT_EQ(Color::LerpRange(Color(10, 10, 10, 10), Color(0, 0, 0, 0), Color(100, 100, 100, 100),
                  Color(255, 255, 255, 255), Color(0, 0, 0, 0)),
        Color(255, 255, 255, 255));
    // A value below the input start gives a negative step, truncated toward zero.
    EXPECT_EQ(Color::LerpRange(Color(0, 0, 0, 0), Color(10, 10, 10, 10), Color(30, 30, 30, 30),
                  Color(100, 100, 100, 100), Color(103, 103, 103, 103)),
        Color(99, 99, 99, 99));
}

TEST(Color, LerpRangeWithAnEmptyInputRangeGivesTheOutputStart)
{
    // Only red has an empty input range, 5 to 5, and gives 77 without a division by zero. The
    // other channels still map 0..255 to itself and keep 9.
    const Color result = Color::LerpRange(
        Color(9, 9, 9, 9), Color(5, 0, 0, 0), Color(5, 255, 255, 255), Color(77, 0, 0, 0), Color(200, 255, 255, 255));
    EXPECT_EQ(result, Color(77, 9, 9, 9));
}

TEST(Color, SerializesChannelsWithDefaultZero)
{
    const Color c(0, 10, 0, 255);
    const String text = WrittenXML(c);
    EXPECT_EQ(text.find("Red="), String::npos);
    EXPECT_NE(text.find("Green=\"10\""), String::npos);
    // A reader gives missing channels their default 0, although a new colour starts white.
    EXPECT_EQ(ReadXML<Color>(text), c);
    // The binary form is one byte per channel in the order red, green, blue, alpha, with nothing
    // before or after. The explicit length 4 states that size.
    EXPECT_EQ(WrittenBinary(Color(1, 2, 3, 4)), String("\x01\x02\x03\x04", 4));
    EXPECT_EQ(ReadBinary<Color>(String("\x05\x06\x07\x08", 4)), Color(5, 6, 7, 8));
}
