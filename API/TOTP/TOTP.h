// The TOTP module's own functions: new shared secrets, their provisioning URLs, and six-digit codes of 30-second
// steps (HMAC-SHA1). A key that is not upper-case base32 raises std::invalid_argument with the decoder's text.
#pragma once

#include "Base/String.h"

#include <cstdint>

namespace TOTP {

// 64 characters of the base32 alphabet (40 bytes) from the system's random source; empty, after an Error line,
// when the source fails.
String GenerateRandomKey();
int32_t GenerateTOTP(const String& key);
// "otpauth://totp/" issuer ":" account "?secret=" key "&issuer=" issuer, the issuer and the account
// percent-encoded so that they cannot add or change parameters.
String GenerateURL(const String& issuer, const String& account, const String& key);
// Whether the code (spaces ignored, read as a decimal integer) is the current code of the key and was not accepted
// for this key before in this or a later step.
bool ValidateTOTP(const String& key, const String& code);

} // namespace TOTP
