// Byte strings for keys, messages and digests, their wiping, and the base32 and hex codecs that read and write them.
// Malformed input raises std::invalid_argument with the fixed texts below; nothing here logs.
#pragma once

#include "Base/String.h"

#include <cstdint>
#include <string>

namespace TOTP {

using ByteString = std::basic_string<uint8_t>;

// Zeroes every byte in a way the compiler may not drop.
void SecureClear(ByteString& bytes);
// Zeroes the target, gives it the source's bytes, then zeroes the source.
void SecureAssign(ByteString& target, ByteString& source);

// Wipes a byte string when the scope ends, also when it ends through an exception.
class WipeOnExit {
public:
    explicit WipeOnExit(ByteString& bytes)
        : m_bytes(bytes)
    {
    }
    ~WipeOnExit() { SecureClear(m_bytes); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    ByteString& m_bytes;
};

// RFC 4648 base32, upper case only, "=" padding; every chunk of 8 characters is decoded on its own.
ByteString FromBase32(const String& text);
ByteString FromBase32Chunk(const String& chunk);
ByteString FromUnpaddedBase32(const String& text);
String ToBase32(const ByteString& bytes);
String ToBase32Chunk(const ByteString& bytes);

// Characters other than hexadecimal digits are skipped when reading; lower-case digits when writing.
ByteString FromHex(const String& text);
String ToHex(const ByteString& bytes);

// Most significant byte first.
ByteString U32ToBytes(uint32_t value);
ByteString U64ToBytes(uint64_t value);
ByteString Concat(const ByteString& first, const ByteString& second);

} // namespace TOTP
