// Floating-point colour of the renderer; values above 1 are allowed and nothing clamps.
#pragma once

#include "Base/Array.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class Color;

class ColorHDR {
public:
    float Red = 1.0f;
    float Green = 1.0f;
    float Blue = 1.0f;
    float Alpha = 1.0f;

    ColorHDR() = default;
    ColorHDR(float red, float green, float blue, float alpha = 1.0f)
        : Red(red)
        , Green(green)
        , Blue(blue)
        , Alpha(alpha)
    {
    }

    static ColorHDR _New() { return {}; }
    static ColorHDR _New2(float red, float green, float blue, float alpha = 1.0f)
    {
        return { red, green, blue, alpha };
    }
    static ColorHDR _New3(const ColorHDR& color, float alpha) { return { color.Red, color.Green, color.Blue, alpha }; }
    // Each byte divided by 255.
    static ColorHDR _New4(const Color& color);

    // A new array [Red, Green, Blue, Alpha].
    QEN::Array<float> Array() const { return { Red, Green, Blue, Alpha }; }

    static ColorHDR Add(const ColorHDR& a, const ColorHDR& b);
    static ColorHDR Subtract(const ColorHDR& a, const ColorHDR& b);
    static ColorHDR Average(const ColorHDR& a, const ColorHDR& b);
    static ColorHDR Modulate(const ColorHDR& a, const ColorHDR& b);
    static ColorHDR Blend(const ColorHDR& a, const ColorHDR& b);
    static ColorHDR Lerp(const ColorHDR& a, const ColorHDR& b, float t);
    // The defaults are 0 and 255 per channel, as for the byte colour, so both ranges match.
    static ColorHDR LerpRange(const ColorHDR& value, const ColorHDR& inMin = ColorHDR(0.0f, 0.0f, 0.0f, 0.0f),
        const ColorHDR& inMax = ColorHDR(255.0f, 255.0f, 255.0f, 255.0f),
        const ColorHDR& outMin = ColorHDR(0.0f, 0.0f, 0.0f, 0.0f),
        const ColorHDR& outMax = ColorHDR(255.0f, 255.0f, 255.0f, 255.0f));

    // The four channels with default 0.
    void Serialize(QEN::Serial* serial);

    bool operator==(const ColorHDR& other) const
    {
        return Red == other.Red && Green == other.Green && Blue == other.Blue && Alpha == other.Alpha;
    }
};

} // namespace Root
