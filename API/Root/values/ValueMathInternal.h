// Numeric rules shared by the Root value types: lengths, float-to-integer conversion, wrapping.
#pragma once

#include <cmath>
#include <cstdint>

namespace Root::detail {

// Lengths sum the squares in single precision and take the root in double precision, so that
// every value type rounds the same way.
inline float LengthFromSquares(float sumOfSquares)
{
    return static_cast<float>(std::sqrt(static_cast<double>(sumOfSquares)));
}

// Interpolation factors are doubles: float(double(to - from) × t + double(from)), the difference in
// single precision.
inline float LerpFloat(float from, float to, double t)
{
    return static_cast<float>(static_cast<double>(to - from) * t + static_cast<double>(from));
}

// Truncates toward zero; NaN, infinities and values outside int32 give INT32_MIN, the
// processor's "integer indefinite" that callers of these rules expect.
inline int32_t TruncateToInt32(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Two's-complement arithmetic on int32 without undefined overflow.
inline int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t WrapSubtract(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline int32_t WrapMultiply(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

} // namespace Root::detail
