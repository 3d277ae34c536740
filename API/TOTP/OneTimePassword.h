// SHA-1, HMAC and the HOTP and TOTP one-time-password functions over byte strings. Temporaries that hold key
// material are wiped before they are released, also on the way out through an error.
#pragma once

#include "API/TOTP/ByteString.h"

#include <cstdint>
#include <functional>

namespace TOTP {

using HmacFunction = std::function<ByteString(const ByteString& key, const ByteString& message)>;

ByteString Sha1(const ByteString& message);
// RFC 2104 over SHA-1 with any block size; a key longer than the block is replaced by its digest.
ByteString Hmac(const ByteString& key, const ByteString& message, uint32_t blockSize);
ByteString HmacSha1(const ByteString& key, const ByteString& message);

// RFC 4226. Digit counts above 9 wrap the modulus in 32 bits; an HMAC shorter than its own offset raises
// std::out_of_range.
int32_t Hotp(const ByteString& key, uint64_t counter, uint32_t digits, const HmacFunction& hmac);
// RFC 6238: the HOTP of (now - start) / step; a step of 0 raises std::invalid_argument.
int32_t Totp(
    const ByteString& key, uint64_t now, uint64_t start, uint64_t step, uint32_t digits, const HmacFunction& hmac);
// Six digits of HMAC-SHA1 for the current time, counted in steps of the given seconds since 1970.
int32_t TotpWithStep(const String& base32Key, int32_t step);

// Whole seconds since 1970-01-01 UTC.
uint64_t UnixSecondsNow();

} // namespace TOTP
