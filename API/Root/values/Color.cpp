// Byte colour packing, conversion and per-channel arithmetic.
#include "API/Root/values/Color.h"

#include "API/Root/values/ColorHDR.h"
#include "API/Root/values/ValueMathInternal.h"
#include "Base/Serial.h"

#include <algorithm>
#include <cmath>

namespace Root {

namespace {

// Applies one integer rule to the four channels, Alpha included; the low eight bits of each result are kept.
template <typename Rule> Color PerChannel(const Color& a, const Color& b, Rule rule)
{
    return {
        static_cast<uint8_t>(rule(a.Red, b.Red)),
        static_cast<uint8_t>(rule(a.Green, b.Green)),
        static_cast<uint8_t>(rule(a.Blue, b.Blue)),
        static_cast<uint8_t>(rule(a.Alpha, b.Alpha)),
    };
}

// Scales 0..1 to 0..255, dropping the fraction: 0.5 gives 127.5 and so 127. The tests come before
// the cast because converting a float outside the byte's range is undefined in C++.
uint8_t ByteFromFloat(float channel)
{
    const float scaled = channel * 255.0f;
    // NaN would slip through both range tests below, as its comparisons are false.
    if (std::isnan(scaled))
        return 0;
    if (scaled > 255.0f)
        return 255;
    if (scaled < 0.0f)
        return 0;
    return static_cast<uint8_t>(scaled);
}

// (b - a) × t + a in single precision, truncated toward zero.
int32_t InterpolateByte(int from, int to, float t)
{
    // From 10 to 20 at 0.25 gives 12.5 and so 12. t is not clamped, so values outside 0..1 run
    // past the end points.
    return detail::TruncateToInt32(static_cast<float>(to - from) * t + static_cast<float>(from));
}

uint8_t LerpRangeChannel(uint8_t value, uint8_t inMin, uint8_t inMax, uint8_t outMin, uint8_t outMax)
{
    const uint8_t widthIn = static_cast<uint8_t>(inMax - inMin);
    const uint8_t widthOut = static_cast<uint8_t>(outMax - outMin);
    // An empty input range has no slope to scale by; it maps everything to the start of the output range.
    if (widthIn == 0)
        return outMin;
    // Multiplying before dividing keeps the precision: 75 in 50..100 mapped to 0..200 is 25 * 200
    // / 50 = 100. The difference is signed, so a value below inMin lands below outMin.
    const int32_t scaled = (static_cast<int32_t>(value) - static_cast<int32_t>(inMin)) * widthOut;
    return static_cast<uint8_t>(outMin + scaled / widthIn);
}

} // namespace

Color Color::_New4(const ColorHDR& hdr)
{
    return { ByteFromFloat(hdr.Red), ByteFromFloat(hdr.Green), ByteFromFloat(hdr.Blue), ByteFromFloat(hdr.Alpha) };
}

Color Color::_New5(int32_t argb)
{
    // Unsigned bits keep the sign of argb out of the shifts. 0x80FF4020 gives Alpha 0x80, Red
    // 0xFF, Green 0x40 and Blue 0x20, the reverse of ARGB().
    const auto bits = static_cast<uint32_t>(argb);
    return { static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits),
        static_cast<uint8_t>(bits >> 24) };
}

int32_t Color::ARGB() const
{
    // The channels are widened to unsigned first, since an Alpha of 128 or more shifted by 24 does
    // not fit a signed int. Such colours come out negative.
    return static_cast<int32_t>(static_cast<uint32_t>(Alpha) << 24 | static_cast<uint32_t>(Red) << 16
        | static_cast<uint32_t>(Green) << 8 | static_cast<uint32_t>(Blue));
}

int32_t Color::ABGR() const
{
    // Red and Blue trade places against ARGB(), so passing this value to _New5 swaps them.
    return static_cast<int32_t>(static_cast<uint32_t>(Alpha) << 24 | static_cast<uint32_t>(Blue) << 16
        | static_cast<uint32_t>(Green) << 8 | static_cast<uint32_t>(Red));
}

Color Color::Add(const Color& a, const Color& b)
{
    return PerChannel(a, b, [](int x, int y) { return std::min(x + y, 255); });
}

Color Color::Subtract(const Color& a, const Color& b)
{
    // Without the floor, 50 - 60 would be cut to the byte 246.
    return PerChannel(a, b, [](int x, int y) { return std::max(x - y, 0); });
}

Color Color::Average(const Color& a, const Color& b)
{
    return PerChannel(a, b, [](int x, int y) { return (x + y) / 2; });
}

Color Color::Modulate(const Color& a, const Color& b)
{
    // 255 leaves the other channel unchanged and 0 clears it; 128 with 128 gives 16384 / 255 = 64.
    return PerChannel(a, b, [](int x, int y) { return x * y / 255; });
}

Color Color::Blend(const Color& a, const Color& b)
{
    // The weight is b's opacity, and Alpha is mixed by it too: Alpha 255 under 128 gives 191.
    const float t = static_cast<float>(b.Alpha) / 255.0f;
    return PerChannel(a, b, [t](int x, int y) { return InterpolateByte(x, y, t); });
}

Color Color::Lerp(const Color& a, const Color& b, float t)
{
    return PerChannel(a, b, [t](int x, int y) { return InterpolateByte(x, y, t); });
}

Color Color::LerpRange(
    const Color& value, const Color& inMin, const Color& inMax, const Color& outMin, const Color& outMax)
{
    // Each channel has its own ranges, so an empty input range in one does not affect the others.
    return {
        LerpRangeChannel(value.Red, inMin.Red, inMax.Red, outMin.Red, outMax.Red),
        LerpRangeChannel(value.Green, inMin.Green, inMax.Green, outMin.Green, outMax.Green),
        LerpRangeChannel(value.Blue, inMin.Blue, inMax.Blue, outMin.Blue, outMax.Blue),
        LerpRangeChannel(value.Alpha, inMin.Alpha, inMax.Alpha, outMin.Alpha, outMax.Alpha),
    };
}

void Color::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Red", &Red, uint8_t(0));
    serial->Serialize("Green", &Green, uint8_t(0));
    serial->Serialize("Blue", &Blue, uint8_t(0));
    serial->Serialize("Alpha", &Alpha, uint8_t(0));
}

} // namespace Root
