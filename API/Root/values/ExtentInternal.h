// Per-axis rules shared by the rectangles and boxes: normalizing a signed extent and the union of two.
#pragma once

namespace Root::detail {

struct Extent {
    float Origin;
    float Size;
};

// A negative size (or NaN) moves the origin to the far edge and flips the size.
inline Extent NormalizedExtent(float position, float size)
{
    if (size >= 0.0f)
        return { position, size };
    return { position + size, -size };
}

// The smallest extent holding both; the far edge of the first stays until the second passes it.
inline Extent ExpandedExtent(Extent extent, Extent other)
{
    const float origin = other.Origin < extent.Origin ? other.Origin : extent.Origin;
    const float size = extent.Origin - origin + extent.Size;
    const float otherFar = other.Origin + other.Size;
    const float far = otherFar > origin + size ? otherFar : origin + size;
    return { origin, far - origin };
}

// Inside between the edges, the edges themselves only when inclusive; NaN gives false.
inline bool ExtentContains(float origin, float size, float value, bool inclusive)
{
    if (inclusive)
        return origin <= value && value <= origin + size;
    return origin < value && value < origin + size;
}

} // namespace Root::detail
