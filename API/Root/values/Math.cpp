// Rounding, number tests and uniform random draws with the exact draw rules scripts rely on.
#include "API/Root/values/Math.h"

#include "API/Root/values/ValueMathInternal.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>

namespace Root {

namespace {

// Seeded with the generator's standard default until start-up reseeds it.
std::mt19937 g_randomEngine;

// Every random function here draws through this one engine, so an extra or a missing draw shifts
// all later results.
uint32_t DrawWord()
{
    return static_cast<uint32_t>(g_randomEngine());
}

// Rejection sampling over as many 32-bit words as the range needs; a single-value range draws nothing.
template <typename Unsigned> Unsigned DrawBelow(Unsigned count)
{
    // count must not be 0, because it is a divisor below; the callers handle the full range
    // themselves.
    for (;;) {
        Unsigned candidate = 0;
        Unsigned mask = 0;
        // Adds words until the mask covers count - 1: a count of 6 takes one word, a 64-bit count
        // above 2^32 takes two.
        while (mask < static_cast<Unsigned>(count - 1)) {
            // Shifting by the full width of a 32-bit type must give 0, hence the shift in 64 bits.
            candidate = static_cast<Unsigned>(static_cast<uint64_t>(candidate) << 32);
            mask = static_cast<Unsigned>(static_cast<uint64_t>(mask) << 32);
            candidate |= DrawWord();
            mask |= 0xFFFFFFFFu;
        }
        // Redraws values from the incomplete last block, which would favour small results. For 6
        // and one word, 4294967292 and up are refused. The second test accepts everything when
        // count divides the range evenly, as 256 does.
        if (candidate / count < mask / count || mask % count == static_cast<Unsigned>(count - 1))
            return candidate % count;
    }
}

// A double in 0..1 from two words, the second forming the high half.
double DrawUnit()
{
    // Separate statements fix the order of the two draws; inside one expression it would be
    // unspecified.
    const double low = DrawWord();
    const double high = DrawWord();
    return (low + high * 4294967296.0) / 18446744073709551616.0;
}

} // namespace

float Math::ToDegrees(float x)
{
    return x * 57.2957764f;
}

float Math::ToRadians(float x)
{
    return x * 0.0174532924f;
}

double Math::Lerp(double a, double b, double t)
{
    return (b - a) * t + a;
}

double Math::LerpRange(double value, double inMin, double inMax, double outMin, double outMax)
{
    return (outMax - outMin) * (value - inMin) / (inMax - inMin) + outMin;
}

double Math::Round(double value, double step)
{
    // 8 by step 5 gives 1.6, rounded to 2, so 10. A step of 0 gives NaN.
    return std::round(value / step) * step;
}

double Math::RoundDown(double value, double step)
{
    // Goes toward negative infinity, not zero: -7 by 5 gives -10. A negative step reverses the
    // direction.
    return std::floor(value / step) * step;
}

double Math::RoundUp(double value, double step)
{
    return std::ceil(value / step) * step;
}

int32_t Math::RoundInt(double value, int32_t step)
{
    // The quotient is rounded before the conversion, so truncation has no fraction left to drop:
    // 7.5 by 5 gives 2, then 10.
    return detail::WrapMultiply(step, detail::TruncateToInt32(std::round(value / step)));
}

int32_t Math::RoundDownInt(double value, int32_t step)
{
    return detail::WrapMultiply(step, detail::TruncateToInt32(std::floor(value / step)));
}

int32_t Math::RoundUpInt(double value, int32_t step)
{
    return detail::WrapMultiply(step, detail::TruncateToInt32(std::ceil(value / step)));
}

int32_t Math::RoundIntInt(int32_t value, int32_t step)
{
    // Both operands become float because an integer division would lose the fraction that is to be
    // rounded.
    const float quotient = static_cast<float>(value) / static_cast<float>(step);
    return detail::WrapMultiply(step, detail::TruncateToInt32(std::round(quotient)));
}

int32_t Math::RoundDownIntInt(int32_t value, int32_t step)
{
    const float quotient = static_cast<float>(value) / static_cast<float>(step);
    // Widening to double and back is exact here; the precision is already settled by the float
    // quotient, where 16777217 by 1 becomes 16777216.
    const float floored = static_cast<float>(std::floor(static_cast<double>(quotient)));
    return detail::WrapMultiply(step, detail::TruncateToInt32(floored));
}

int32_t Math::RoundUpIntInt(int32_t value, int32_t step)
{
    const float quotient = static_cast<float>(value) / static_cast<float>(step);
    const float ceiled = static_cast<float>(std::ceil(static_cast<double>(quotient)));
    return detail::WrapMultiply(step, detail::TruncateToInt32(ceiled));
}

int32_t Math::RoundPower2(int32_t value)
{
    // Rounds the base-2 logarithm up: 5 gives 2.32, then 3, so 8. Zero gives 0, and a negative
    // value takes the NaN path.
    const double exponent = std::ceil(std::log(static_cast<double>(value)) / std::log(2.0));
    return detail::TruncateToInt32(std::pow(2.0, exponent));
}

double Math::GCD(double a, double b)
{
    // The remainder loop never reaches 0 for infinite or NaN operands.
    if (!std::isfinite(a) || !std::isfinite(b))
        return NAN;
    // Euclid's algorithm with a floating remainder: 1.5 and 1 go to 1 and 0.5, then 0.5 and 0, so
    // 0.5.
    while (b != 0.0) {
        const double remainder = std::fmod(a, b);
        a = b;
        b = remainder;
    }
    // fmod keeps the dividend's sign, so -6 and 4 end at -2 before this.
    return std::fabs(a);
}

double Math::LCM(double a, double b)
{
    // Keeps the sign of the product: -4 and 6 give -24 / 2 = -12. Two zeros give NaN.
    return a * b / std::fabs(GCD(a, b));
}

bool Math::IsInteger(const String& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    std::strtoll(begin, &end, 10);
    // Leading spaces and a sign pass, trailing spaces do not. Digits too large for 64 bits still
    // count, as the parse consumes them.
    return end == begin + text.size();
}

bool Math::IsNumeric(const String& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    std::strtod(begin, &end);
    // strtod also accepts exponents, hexadecimal, "inf" and "nan".
    return end == begin + text.size();
}

double Math::DeviateExp(double value, double deviation)
{
    // Multiplies value by e to the power of deviation; a negative value gives NaN.
    return std::exp(std::log(value) + deviation);
}

int32_t Math::RandomInt(int32_t min, int32_t max)
{
    // Unsigned arithmetic lets the span wrap without overflow: -2 to 3 counts 6. The full int32
    // range wraps to 0 and takes one raw word.
    const uint32_t count = static_cast<uint32_t>(max) - static_cast<uint32_t>(min) + 1u;
    const uint32_t offset = count == 0 ? DrawWord() : DrawBelow<uint32_t>(count);
    return static_cast<int32_t>(static_cast<uint32_t>(min) + offset);
}

int64_t Math::RandomLong(int64_t min, int64_t max)
{
    const uint64_t count = static_cast<uint64_t>(max) - static_cast<uint64_t>(min) + 1u;
    uint64_t offset = 0;
    if (count == 0) {
        const uint64_t high = DrawWord();
        // The high word is drawn first, the reverse of DrawUnit.
        offset = high << 32 | DrawWord();
    } else {
        offset = DrawBelow<uint64_t>(count);
    }
    return static_cast<int64_t>(static_cast<uint64_t>(min) + offset);
}

float Math::RandomFloat(float min, float max)
{
    const double unit = DrawUnit();
    // Stretches the range to the next double above max, so that max itself can come out after
    // rounding to float.
    const double above = std::nextafter(static_cast<double>(max), DBL_MAX);
    return static_cast<float>(unit * (above - static_cast<double>(min)) + static_cast<double>(min));
}

double Math::RandomDouble(double min, double max)
{
    // Uses two words even when min equals max, whereas the integer draws then use none.
    const double unit = DrawUnit();
    const double above = std::nextafter(max, DBL_MAX);
    return min + unit * (above - min);
}

void Math::ResetRandomEngine(uint32_t seed)
{
    // The same seed replays the same sequence across all the random functions.
    g_randomEngine = std::mt19937(seed);
}

} // namespace Root
