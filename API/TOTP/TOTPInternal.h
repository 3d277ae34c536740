// The TOTP module's functions at a given time, and the size of its memory of accepted codes.
#pragma once

#include "Base/String.h"

#include <cstddef>
#include <cstdint>

namespace TOTP::detail {

constexpr uint64_t kTimeStep = 30;
// Keys whose last accepted step is remembered; the oldest is forgotten first.
constexpr size_t kAcceptedKeysKept = 1024;

int32_t GenerateTOTPAt(const String& key, uint64_t unixSeconds);
bool ValidateTOTPAt(const String& key, const String& code, uint64_t unixSeconds);
// The code text as the C library's decimal conversion reads it, clamped to 32 bits.
int32_t CodeValue(const String& code);
String PercentEncode(const String& text);

} // namespace TOTP::detail
