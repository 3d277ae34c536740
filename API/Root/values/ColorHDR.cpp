// Float colour arithmetic; nothing clamps.
#include "API/Root/values/ColorHDR.h"

#include "API/Root/values/Color.h"
#include "Base/Serial.h"

namespace Root {

namespace {

// Calls the one rule for all four channels, Alpha included, so Add on two opaque colours gives an
// Alpha of 2.
template <typename Rule> ColorHDR PerChannel(const ColorHDR& a, const ColorHDR& b, Rule rule)
{
    return { rule(a.Red, b.Red), rule(a.Green, b.Green), rule(a.Blue, b.Blue), rule(a.Alpha, b.Alpha) };
}

} // namespace

ColorHDR ColorHDR::_New4(const Color& color)
{
    // The float divisor matters: an integer division would give 0 for every byte below 255. Byte
    // 255 gives 1, byte 51 gives 0.2.
    return { color.Red / 255.0f, color.Green / 255.0f, color.Blue / 255.0f, color.Alpha / 255.0f };
}

ColorHDR ColorHDR::Add(const ColorHDR& a, const ColorHDR& b)
{
    return PerChannel(a, b, [](float x, float y) { return x + y; });
}

ColorHDR ColorHDR::Subtract(const ColorHDR& a, const ColorHDR& b)
{
    return PerChannel(a, b, [](float x, float y) { return x - y; });
}

ColorHDR ColorHDR::Average(const ColorHDR& a, const ColorHDR& b)
{
    return PerChannel(a, b, [](float x, float y) { return (x + y) * 0.5f; });
}

ColorHDR ColorHDR::Modulate(const ColorHDR& a, const ColorHDR& b)
{
    return PerChannel(a, b, [](float x, float y) { return x * y; });
}

ColorHDR ColorHDR::Blend(const ColorHDR& a, const ColorHDR& b)
{
    // The rule runs on Alpha too: 1 in a and 0.5 in b give 1 + (0.5 - 1) × 0.5 = 0.75.
    const float t = b.Alpha;
    return PerChannel(a, b, [t](float x, float y) { return x + (y - x) * t; });
}

ColorHDR ColorHDR::Lerp(const ColorHDR& a, const ColorHDR& b, float t)
{
    // t is used as given, so values outside 0..1 extrapolate: from 1 to 3 with t = 2 gives 5.
    return PerChannel(a, b, [t](float x, float y) { return (y - x) * t + x; });
}

ColorHDR ColorHDR::LerpRange(
    const ColorHDR& value, const ColorHDR& inMin, const ColorHDR& inMax, const ColorHDR& outMin, const ColorHDR& outMax)
{
    // Maps 0.5 from 0..1 to 10..20 as 10 × 0.5 / 1 + 10 = 15. Equal input bounds divide by zero
    // and give an infinity or NaN.
    auto map = [](float v, float lowIn, float highIn, float lowOut, float highOut) {
        return (highOut - lowOut) * (v - lowIn) / (highIn - lowIn) + lowOut;
    };
    return {
        map(value.Red, inMin.Red, inMax.Red, outMin.Red, outMax.Red),
        map(value.Green, inMin.Green, inMax.Green, outMin.Green, outMax.Green),
        map(value.Blue, inMin.Blue, inMax.Blue, outMin.Blue, outMax.Blue),
        map(value.Alpha, inMin.Alpha, inMax.Alpha, outMin.Alpha, outMax.Alpha),
    };
}

void ColorHDR::Serialize(QEN::Serial* serial)
{
    // The default passed here is 0, not the 1 that a new colour holds in each channel.
    serial->Serialize("Red", &Red, 0.0f);
    serial->Serialize("Green", &Green, 0.0f);
    serial->Serialize("Blue", &Blue, 0.0f);
    serial->Serialize("Alpha", &Alpha, 0.0f);
}

} // namespace Root
