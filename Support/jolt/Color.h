// 8-bit RGBA colour of the debug renderer.
#pragma once

#include "Support/jolt/Core.h"

namespace Support::Jolt {

class Color {
public:
    constexpr Color() = default;
    constexpr Color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
        : r(red)
        , g(green)
        , b(blue)
        , a(alpha)
    {
    }

    bool operator==(const Color& other) const = default;

    // A colour from a fixed table of easily told apart colours, repeating.
    static Color sGetDistinctColor(int index);

    static const Color sBlack, sDarkRed, sRed, sDarkGreen, sGreen, sDarkBlue, sBlue, sYellow, sPurple, sCyan, sOrange,
        sDarkOrange, sGrey, sLightGrey, sWhite;

    uint8 r = 0, g = 0, b = 0, a = 255;
};

using ColorArg = Color;

} // namespace Support::Jolt
