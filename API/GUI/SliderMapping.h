// The value mapping that sliders and scroll bars share: a floating-point value between a minimum and a maximum onto
// the integer positions of the widget, one position per small segment, running backwards when the maximum lies below
// the minimum. Ranges that cannot be mapped (a segment of 0 or below, a count beyond 32 bits) give no position.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace GUI::detail {

// +1, or -1 for a range that runs backwards; a difference of +0 gives +1.
inline float RangeDirection(float minimum, float maximum)
{
    return std::copysign(1.0f, maximum - minimum);
}

// round() rounds halves away from zero; a result that is not finite or beyond 32 bits has no integer.
inline std::optional<int32_t> RoundToInt(float value)
{
    const double rounded = std::round(double(value));
    if (!std::isfinite(rounded) || rounded < double(INT32_MIN) || rounded > double(INT32_MAX))
        return std::nullopt;
    return int32_t(rounded);
}

inline bool UsableSegment(float segment)
{
    return segment > 0 && std::isfinite(segment);
}

inline std::optional<int32_t> PositionOf(float value, float minimum, float maximum, float segment)
{
    if (!UsableSegment(segment))
        return std::nullopt;
    return RoundToInt((value - minimum) / (segment * RangeDirection(minimum, maximum)));
}

inline float ValueOf(int32_t position, float minimum, float maximum, float segment)
{
    return float(position) * segment * RangeDirection(minimum, maximum) + minimum;
}

// The widget's positions run from 0 to this count.
inline std::optional<int32_t> StepCount(float minimum, float maximum, float segment)
{
    if (!UsableSegment(segment))
        return std::nullopt;
    return RoundToInt(std::fabs(maximum - minimum) / segment);
}

} // namespace GUI::detail
