// Numbers as text and back, always with a point as the decimal separator.
#pragma once

#include "Base/String.h"

#include <cstdint>

namespace QEN {

// Fixed notation with digits decimals; unless keepZeros, trailing zeros and then a bare point are cut.
String FormatDouble(double value, int digits, bool keepZeros);
// The round-trip forms of stored numbers: "%.8g" for float and "%.17g" for double.
String FloatToText(float value);
String DoubleToText(double value);

// The text parsed as a whole number as far as the C conversions read: they start at the first byte
// (leading white space allowed) and must end at the text's end (its first NUL). An empty text counts.
bool IsNumberText(const String& text);
bool IsInt64Text(const String& text);
bool IsInt32Text(const String& text);

// The C conversions, reading as far as they can: no number gives 0, an integer out of range the
// nearest limit of its type.
double TextToDouble(const String& text);
float TextToFloat(const String& text);
int32_t TextToInt32(const String& text);
int64_t TextToInt64(const String& text);

} // namespace QEN
