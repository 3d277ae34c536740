// Base32 and hex codecs, integer encodings and wiping of byte strings.
#include "API/TOTP/ByteString.h"

#include "Base/HexText.h"

#include <mbedtls/platform_util.h>

#include <stdexcept>

namespace TOTP {

namespace {

// Converts byte strings to and from base32 and hex text, packs integers into bytes and zeroes
// buffers. The whole-string base32 functions cut their input into chunks of 8 characters or 5
// bytes and leave the bit work to the chunk functions, which carry one chunk in the low 40 bits of
// a 64-bit integer. Bad text ends the call with an exception, so a caller gets no partly decoded
// result.
constexpr char g_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr char g_padding = '=';
constexpr size_t g_chunkCharacters = 8;
constexpr size_t g_chunkBytes = 5;

} // namespace

// The length is kept: a cleared string holds zeros and is not empty.
void SecureClear(ByteString& bytes)
{
    if (!bytes.empty())
        mbedtls_platform_zeroize(bytes.data(), bytes.size());
}

void SecureAssign(ByteString& target, ByteString& source)
{
    // The old target is zeroed before the assignment, because a longer source can move the string
    // to a new buffer and release the old one as it is. The two arguments must be different
    // strings, or this line would wipe the bytes about to be copied.
    SecureClear(target);
    target = source;
    SecureClear(source);
}

ByteString FromBase32(const String& text)
{
    if (text.size() % g_chunkCharacters != 0)
        throw std::invalid_argument("base32 string length not divisible by 8");
    ByteString bytes;
    for (size_t at = 0; at < text.size(); at += g_chunkCharacters)
        bytes += FromBase32Chunk(text.substr(at, g_chunkCharacters));
    return bytes;
}

ByteString FromBase32Chunk(const String& chunk)
{
    if (chunk.size() != g_chunkCharacters)
        throw std::invalid_argument("incorrect length of base32 chunk");
    uint64_t bits = 0;
    int padding = 0;
    for (char c : chunk) {
        uint64_t value = 0;
        if (c == g_padding) {
            ++padding;
        } else if (padding > 0) {
            throw std::invalid_argument("padding character followed by non-padding character");
        } else if (c >= 'A' && c <= 'Z') {
            value = uint64_t(c - 'A');
        } else if (c >= '2' && c <= '7') {
            value = uint64_t(c - '2' + 26);
        } else {
            throw std::invalid_argument(String("not a base32 character: ") + c);
        }
        bits = bits << 5 | value;
    }
    size_t count = 0;
    // Six pads leave 2 characters, which are 10 bits and hold one whole byte. Counts of 2, 5, 7 or
    // 8 fit no chunk of 1 to 5 bytes.
    switch (padding) {
    case 0:
        count = 5;
        break;
    case 1:
        count = 4;
        break;
    case 3:
        count = 3;
        break;
    case 4:
        count = 2;
        break;
    case 6:
        count = 1;
        break;
    default:
        throw std::invalid_argument("invalid number of padding characters");
    }
    ByteString bytes;
    // Pads were shifted in as zeros, so the first byte sits in bits 32 to 39 for any count. In
    // "MY======" M is 12 and Y is 24: 12 * 8 + 24 / 4 gives 102. Leftover low bits are dropped
    // unchecked.
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(uint8_t(bits >> (32 - 8 * i)));
    return bytes;
}

ByteString FromUnpaddedBase32(const String& text)
{
    String padded = text;
    // A remainder of 1, 3 or 6 characters gets 7, 5 or 2 pads, which the chunk decoder refuses.
    while (padded.size() % g_chunkCharacters != 0)
        padded += g_padding;
    return FromBase32(padded);
}

String ToBase32Chunk(const ByteString& bytes)
{
    if (bytes.empty() || bytes.size() > g_chunkBytes)
        throw std::invalid_argument("need a chunk of at least 1 and at most 5 bytes");
    uint64_t bits = 0;
    for (size_t i = 0; i < g_chunkBytes; ++i)
        bits = bits << 8 | (i < bytes.size() ? bytes[i] : 0u);
    // Indexed by byte count: 8 bits per byte over 5 bits per character, rounded up, so 2 bytes
    // need 4 characters.
    static constexpr size_t characters[] = { 0, 2, 4, 5, 7, 8 };
    String text;
    for (size_t i = 0; i < characters[bytes.size()]; ++i)
        text += g_alphabet[(bits >> (35 - 5 * i)) & 31];
    text.resize(g_chunkCharacters, g_padding);
    return text;
}

String ToBase32(const ByteString& bytes)
{
    String text;
    for (size_t at = 0; at < bytes.size(); at += g_chunkBytes)
        text += ToBase32Chunk(bytes.substr(at, g_chunkBytes));
    return text;
}

ByteString FromHex(const String& text)
{
    String digits;
    for (char c : text) {
        if (QEN::HexDigitValue(c) >= 0)
            digits += c;
    }
    if (digits.size() % 2 != 0)
        throw std::invalid_argument("hex string (unknown characters ignored) length not divisible by 2");
    ByteString bytes;
    for (size_t at = 0; at < digits.size(); at += 2)
        bytes.push_back(uint8_t(QEN::HexDigitValue(digits[at]) << 4 | QEN::HexDigitValue(digits[at + 1])));
    return bytes;
}

String ToHex(const ByteString& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    String text;
    for (uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

ByteString U32ToBytes(uint32_t value)
{
    return { uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value) };
}

ByteString U64ToBytes(uint64_t value)
{
    return Concat(U32ToBytes(uint32_t(value >> 32)), U32ToBytes(uint32_t(value)));
}

ByteString Concat(const ByteString& first, const ByteString& second)
{
    return first + second;
}

} // namespace TOTP
