// Hexadecimal text of numbers and byte strings.
#pragma once

#include "Base/String.h"

#include <cstdint>

namespace QEN {

// The value of one hexadecimal digit of either case, or -1 for any other character.
int HexDigitValue(char c);
// Lower-case digits without prefix; width 1 or more zero-fills on the left to at least width digits.
String ToHexString(uint64_t value, int width);
// As strtoull in base 16: white space, an optional sign and "0x" are allowed; no digits give 0, a value
// beyond 64 bits all bits set, a minus sign negates modulo 2^64.
uint64_t ParseHex(const String& text);
// Two lower-case digits per byte, high half first.
String BytesToHex(const String& bytes);
// The inverse of BytesToHex: length / 2 bytes; an odd count of digits before the first NUL leaves them
// all 0, and decoding stops at the first pair that is not two hexadecimal digits.
String HexToBytes(const String& text);

} // namespace QEN
