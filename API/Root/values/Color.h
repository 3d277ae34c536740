// Eight-bit-per-channel colour; byte arithmetic saturates, truncates or wraps per operation.
#pragma once

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class ColorHDR;

class Color {
public:
    uint8_t Red = 255;
    uint8_t Green = 255;
    uint8_t Blue = 255;
    uint8_t Alpha = 255;

    Color() = default;
    Color(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
        : Red(red)
        , Green(green)
        , Blue(blue)
        , Alpha(alpha)
    {
    }

    static Color _New() { return {}; }
    static Color _New2(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
    {
        return { red, green, blue, alpha };
    }
    static Color _New3(const Color& color, uint8_t alpha) { return { color.Red, color.Green, color.Blue, alpha }; }
    // Each channel × 255, clamped to 0..255 and truncated; NaN gives 0.
    static Color _New4(const ColorHDR& hdr);
    // Unpacked from 0xAARRGGBB.
    static Color _New5(int32_t argb);

    // Alpha, Red, Green, Blue from the high byte down.
    int32_t ARGB() const;
    // The four bytes as stored, read as one little-endian word: Alpha, Blue, Green, Red from the high byte down.
    int32_t ABGR() const;
    int32_t Get_ABGR() const { return ABGR(); }
    int32_t Value() const { return ARGB(); }
    // These carry no formula and always report 0.
    uint8_t Brightness() const { return 0; }
    uint8_t Chroma() const { return 0; }
    uint8_t Saturation() const { return 0; }

    static Color Add(const Color& a, const Color& b);
    static Color Subtract(const Color& a, const Color& b);
    static Color Average(const Color& a, const Color& b);
    static Color Modulate(const Color& a, const Color& b);
    // Moves a toward b by b's alpha.
    static Color Blend(const Color& a, const Color& b);
    // t outside 0..1 wraps through the low eight bits.
    static Color Lerp(const Color& a, const Color& b, float t);
    // Maps value from one range to another per channel, in byte arithmetic modulo 256.
    static Color LerpRange(const Color& value, const Color& inMin = Color(0, 0, 0, 0),
        const Color& inMax = Color(255, 255, 255, 255), const Color& outMin = Color(0, 0, 0, 0),
        const Color& outMax = Color(255, 255, 255, 255));

    // The four channels with default 0, so that writers skipping defaults omit black channels.
    void Serialize(QEN::Serial* serial);

    bool operator==(const Color& other) const
    {
        return Red == other.Red && Green == other.Green && Blue == other.Blue && Alpha == other.Alpha;
    }
};

} // namespace Root
