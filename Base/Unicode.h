// Conversion of engine text (UTF-8) to and from UTF-16, the form text takes where a format stores it wide.
#pragma once

#include "Base/String.h"

#include <string>
#include <string_view>

namespace QEN {

// The UTF-16 form of UTF-8 text, NUL bytes included. Every ill-formed part (the maximal subpart of a
// broken sequence, a stray byte, an encoded surrogate, an overlong form) becomes one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// The UTF-8 form of UTF-16 text, all units included; an unpaired surrogate becomes U+FFFD (EF BF BD).
String Utf16ToUtf8(std::u16string_view text);

// Wide text handed out by the system, up to its NUL, as engine text: converted like Utf16ToUtf8, then
// every CR LF pair and every lone CR becomes LF. A null pointer gives an empty text.
String WideToUtf8(const char16_t* text);

// Text with every ill-formed UTF-8 part replaced by U+FFFD; well-formed text comes back unchanged.
String SanitizeUtf8(std::string_view text);

} // namespace QEN
