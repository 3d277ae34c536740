// Floating-point values converted to integers without undefined behaviour: scripts and files can give any number.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace QEN {

// Truncates toward zero like a C cast where the value fits; beyond the range it gives the nearest limit, and NaN 0.
template <std::integral Integer, std::floating_point Float> constexpr Integer SaturatingCast(Float value)
{
    if (std::isnan(value))
        return 0;
    // Both limits as the float type: the lower one is a power of two (exact), the upper one may round up, which
    // the comparison then treats as out of range.
    constexpr Float lowest = static_cast<Float>(std::numeric_limits<Integer>::lowest());
    constexpr Float highest = static_cast<Float>(std::numeric_limits<Integer>::max());
    if (value <= lowest)
        return std::numeric_limits<Integer>::lowest();
    if (value >= highest)
        return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(value);
}

} // namespace QEN
