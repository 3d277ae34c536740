// Number parsing in the C locale, whatever locale the process (or the widget toolkit) has set.
#pragma once

namespace Platform {

// strtod and strtof as in the "C" locale: a point is the decimal separator.
double ParseDoubleC(const char* text, char** end);
float ParseFloatC(const char* text, char** end);

} // namespace Platform
