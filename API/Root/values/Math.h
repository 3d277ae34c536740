// Scalar mathematics for scripts: rounding to steps, interpolation, angles, GCD/LCM, number tests, random numbers.
#pragma once

#include "Base/String.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class Math {
public:
    static float Pi() { return 3.14159274f; }
    static float Get_Pi() { return Pi(); }
    static float ToDegrees(float x);
    static float ToRadians(float x);
    static double Lerp(double a, double b, double t);
    static double LerpRange(double value, double inMin, double inMax, double outMin, double outMax);

    // Halves round away from zero. Conversions to int32 truncate; out of range, infinite or NaN gives INT32_MIN.
    static double Round(double value, double step = 1.0);
    static double RoundDown(double value, double step = 1.0);
    static double RoundUp(double value, double step = 1.0);
    static int32_t RoundInt(double value, int32_t step = 1);
    static int32_t RoundDownInt(double value, int32_t step = 1);
    static int32_t RoundUpInt(double value, int32_t step = 1);
    // The quotient is taken in single precision, so values beyond 2^24 lose their low bits.
    static int32_t RoundIntInt(int32_t value, int32_t step = 1);
    static int32_t RoundDownIntInt(int32_t value, int32_t step);
    static int32_t RoundUpIntInt(int32_t value, int32_t step);
    static int32_t RoundPower2(int32_t value);

    // Fractions are allowed; an infinite or NaN operand gives NaN.
    static double GCD(double a, double b);
    static double LCM(double a, double b);
    // The script forms take a third number, read and not used.
    static double GCD(double a, double b, double) { return GCD(a, b); }
    static double LCM(double a, double b, double) { return LCM(a, b); }
    // True when the C library's parse consumes the whole text; the empty text counts.
    static bool IsInteger(const String& text);
    static bool IsNumeric(const String& text);
    static double DeviateExp(double value, double deviation);

    // Uniform draws from the one MT19937 engine; both ends are included.
    static int32_t RandomInt(int32_t min, int32_t max);
    static int64_t RandomLong(int64_t min, int64_t max);
    static float RandomFloat(float min, float max);
    static double RandomDouble(double min, double max);

    // Replaces the engine by a new one seeded with one word; the root plug-in's start-up calls this once.
    static void ResetRandomEngine(uint32_t seed);
    // A class of functions only: an object is equal to itself alone, and nothing of it is stored.
    bool operator==(const Math& other) const { return this == &other; }
    void Serialize(QEN::Serial*) { }
};

} // namespace Root
