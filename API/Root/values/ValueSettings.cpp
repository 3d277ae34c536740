// Process-wide settings the value types read; plain values, touched only on the user-interface thread.
#include "API/Root/values/ValueSettings.h"

namespace Root::ValueSettings {

namespace {

int32_t g_dpi = 96;
double g_tickInterval = 0.0;

} // namespace

int32_t Dpi()
{
    return g_dpi;
}

void SetDpi(int32_t dpi)
{
    g_dpi = dpi;
}

float ScaleDpi(float value)
{
    return static_cast<float>(g_dpi) * value / 96.0f;
}

float UnscaleDpi(float value)
{
    return value * 96.0f / static_cast<float>(g_dpi);
}

double TickInterval()
{
    return g_tickInterval;
}

void SetTickInterval(double seconds)
{
    g_tickInterval = seconds;
}

} // namespace Root::ValueSettings
