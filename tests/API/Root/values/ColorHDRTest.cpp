// Float colours: conversion from bytes and unclamped arithmetic.
#include "API/Root/values/ColorHDR.h"

#include "API/Root/values/Color.h"
#include "ValueTestSupport.h"

#include <cmath>
#include <limits>

using Root::ColorHDR;

TEST(ColorHDR, DefaultIsOpaqueWhite)
{
    // The default alpha is 1, and the three-channel form fills in the same value. The form taking
    // a colour and an alpha replaces only the alpha, here 0.4 by 0.9.
    EXPECT_EQ(ColorHDR(), ColorHDR(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(ColorHDR::_New2(0.5f, 2.0f, 3.0f), ColorHDR(0.5f, 2.0f, 3.0f, 1.0f));
    EXPECT_EQ(ColorHDR::_New3(ColorHDR(0.1f, 0.2f, 0.3f, 0.4f), 0.9f), ColorHDR(0.1f, 0.2f, 0.3f, 0.9f));
    const auto array = ColorHDR(0.1f, 0.2f, 0.3f, 0.4f).Array();
    EXPECT_EQ(array, (QEN::Array<float> { 0.1f, 0.2f, 0.3f, 0.4f }));
}

TEST(ColorHDR, FromBytesDividesBy255)
{
    EXPECT_EQ(ColorHDR::_New4(Root::Color(255, 0, 51, 128)), ColorHDR(1.0f, 0.0f, 51.0f / 255.0f, 128.0f / 255.0f));
    // Back to bytes gives the same colour for every byte value.
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<uint8_t>(value);
        const Root::Color color(byte, byte, byte, byte);
        // Going back truncates, so a quotient that came back even slightly below its byte would
        // lose a whole step, such as 50 for 51. That is why the loop covers all 256 values and
        // stops at the first that differs.
        ASSERT_EQ(Root::Color::_New4(ColorHDR::_New4(color)), color) << value;
    }
}

TEST(ColorHDR, ArithmeticNeverClamps)
{
    const ColorHDR one(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(ColorHDR::Add(one, one), ColorHDR(2.0f, 2.0f, 2.0f, 2.0f));
    EXPECT_EQ(ColorHDR::Subtract(ColorHDR(0.0f, 1.0f, 0.5f, 0.0f), one), ColorHDR(-1.0f, 0.0f, -0.5f, -1.0f));
    EXPECT_EQ(ColorHDR::Average(ColorHDR(0.0f, 3.0f, 1.0f, 1.0f), one), ColorHDR(0.5f, 2.0f, 1.0f, 1.0f));
    EXPECT_EQ(ColorHDR::Modulate(ColorHDR(2.0f, 0.5f, 3.0f, 1.0f), ColorHDR(2.0f, 0.5f, 0.0f, 4.0f)),
        ColorHDR(4.0f, 0.25f, 0.0f, 4.0f));
    // An amount of 1.5 goes past the end: 0 + (2 - 0) * 1.5 = 3 for red, and blue reaches -3.
    EXPECT_EQ(ColorHDR::Lerp(ColorHDR(0.0f, 0.0f, 0.0f, 0.0f), ColorHDR(2.0f, 4.0f, -2.0f, 1.0f), 1.5f),
        ColorHDR(3.0f, 6.0f, -3.0f, 1.5f));
}

TEST(ColorHDR, BlendUsesTheSecondAlphaUnclamped)
{
    const ColorHDR a(0.0f, 1.0f, 2.0f, 1.0f);
    EXPECT_EQ(ColorHDR::Blend(a, ColorHDR(1.0f, 1.0f, 1.0f, 0.0f)), a);
    EXPECT_EQ(ColorHDR::Blend(a, ColorHDR(1.0f, 0.0f, 0.0f, 1.0f)), ColorHDR(1.0f, 0.0f, 0.0f, 1.0f));
    // With alpha 2 the weights are 2 for b and 1 - 2 = -1 for a. Green is 1 * -1 + 0 * 2 = -1, and
    // alpha is blended like the colours: 1 * -1 + 2 * 2 = 3.
    EXPECT_EQ(ColorHDR::Blend(a, ColorHDR(1.0f, 0.0f, 0.0f, 2.0f)), ColorHDR(2.0f, -1.0f, -2.0f, 3.0f));
}

TEST(ColorHDR, LerpRangeDefaultsSpan0To255)
{
    const ColorHDR value(12.5f, 300.0f, -1.0f, 0.5f);
    EXPECT_EQ(ColorHDR::LerpRange(value), value);
    const ColorHDR zero(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(ColorHDR::LerpRange(ColorHDR(0.5f, 0.25f, 1.0f, 0.0f), zero, ColorHDR(1.0f, 1.0f, 1.0f, 1.0f), zero,
                  ColorHDR(255.0f, 255.0f, 255.0f, 255.0f)),
        ColorHDR(127.5f, 63.75f, 255.0f, 0.0f));
    // Start and end of the input range are both 0, so red divides 12.5 by a zero width.
    const ColorHDR empty = ColorHDR::LerpRange(value, zero, zero);
    EXPECT_TRUE(std::isinf(empty.Red));
}

TEST(ColorHDR, SerializesChannelsWithDefaultZero)
{
    const ColorHDR c(0.0f, 2.5f, 0.0f, 1.0f);
    EXPECT_EQ(WrittenXML(c).find("Red="), String::npos);
    EXPECT_EQ(ReadXML<ColorHDR>(WrittenXML(c)), c);
    EXPECT_EQ(ReadBinary<ColorHDR>(WrittenBinary(c)), c);
}
