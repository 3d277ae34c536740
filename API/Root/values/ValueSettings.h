// Process-wide settings the value types read: the screen DPI and the frame's time step.
#pragma once

#include <cstdint>

namespace Root::ValueSettings {

// The system DPI (96 means no scaling). Until the system object publishes its own, this is it.
int32_t Dpi();
void SetDpi(int32_t dpi);

// value × Dpi / 96 and value × 96 / Dpi, in single precision with the DPI converted to float.
float ScaleDpi(float value);
float UnscaleDpi(float value);

// The current frame's time step in seconds, set by the frame tick.
double TickInterval();
void SetTickInterval(double seconds);

} // namespace Root::ValueSettings
