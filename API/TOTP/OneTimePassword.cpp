// SHA-1 and HMAC-SHA1 through Mbed TLS, the block-size-free HMAC built on SHA-1, and HOTP/TOTP.
#include "API/TOTP/OneTimePassword.h"

#include "Platform/WallClock.h"

#include <mbedtls/md.h>
#include <mbedtls/sha1.h>

#include <stdexcept>

namespace TOTP {

namespace {

// Turns a secret key and a counter or a clock time into a short decimal code. TotpWithStep decodes
// the key and reads the clock, Totp turns the time into a step number, and Hotp authenticates that
// number and cuts the digits out of the result. Hotp takes the HMAC as a callable, so HmacSha1
// fits directly and Hmac fits once its block size is bound. Failures leave as exceptions.
constexpr size_t g_digestBytes = 20;

} // namespace

ByteString Sha1(const ByteString& message)
{
    ByteString digest(g_digestBytes, 0);
    // Mbed TLS wipes its own padded block and state before it returns.
    if (mbedtls_sha1_ret(message.data(), message.size(), digest.data()) != 0)
        throw std::runtime_error("SHA-1 failed");
    return digest;
}

ByteString Hmac(const ByteString& key, const ByteString& message, uint32_t blockSize)
{
    ByteString block = key;
    WipeOnExit wipeBlock(block);
    if (block.size() > blockSize) {
        ByteString digest = Sha1(block);
        WipeOnExit wipeDigest(digest);
        SecureAssign(block, digest);
    }
    // A key of exactly blockSize bytes is neither hashed nor padded. With a blockSize below 20 a
    // hashed key stays longer than the block, which is why the loop below runs over block.size().
    if (block.size() < blockSize)
        block.resize(blockSize, 0);

    ByteString innerPad = block;
    WipeOnExit wipeInnerPad(innerPad);
    ByteString outerPad = block;
    WipeOnExit wipeOuterPad(outerPad);
    for (size_t i = 0; i < block.size(); ++i) {
        innerPad[i] ^= 0x36;
        outerPad[i] ^= 0x5C;
    }
    ByteString innerInput = Concat(innerPad, message);
    WipeOnExit wipeInnerInput(innerInput);
    ByteString inner = Sha1(innerInput);
    WipeOnExit wipeInner(inner);
    ByteString outerInput = Concat(outerPad, inner);
    WipeOnExit wipeOuterInput(outerInput);
    return Sha1(outerInput);
}

ByteString HmacSha1(const ByteString& key, const ByteString& message)
{
    ByteString result(g_digestBytes, 0);
    const mbedtls_md_info_t* sha1 = mbedtls_md_info_from_type(MBEDTLS_MD_SHA1);
    if (!sha1 || mbedtls_md_hmac(sha1, key.data(), key.size(), message.data(), message.size(), result.data()) != 0)
        throw std::runtime_error("HMAC-SHA1 failed");
    return result;
}

int32_t Hotp(const ByteString& key, uint64_t counter, uint32_t digits, const HmacFunction& hmac)
{
    ByteString message = U64ToBytes(counter);
    WipeOnExit wipeMessage(message);
    ByteString h = hmac(key, message);
    WipeOnExit wipeH(h);
    uint32_t modulus = 1;
    for (uint32_t i = 0; i < digits; ++i)
        modulus *= 10;
    if (h.empty())
        throw std::out_of_range("invalid string position");
    // The low four bits give 0 to 15, so a 20-byte digest has four bytes to take from there.
    const size_t offset = h.back() & 0x0F;
    if (offset > h.size())
        throw std::out_of_range("invalid string position");
    ByteString taken = h.substr(offset, 4);
    WipeOnExit wipeTaken(taken);
    uint32_t value = 0;
    for (uint8_t byte : taken)
        value = value << 8 | byte;
    // Clearing the top bit keeps the result from turning negative as int32_t. Bytes 80 00 00 0A
    // become 10, and leading zeros up to the digit count are left to whoever displays the code.
    value &= 0x7FFFFFFF;
    // 10 to the power of 32 or more wraps to 0 in 32 bits: the value then stays as it is instead of dividing by 0.
    return int32_t(modulus == 0 ? value : value % modulus);
}

int32_t Totp(
    const ByteString& key, uint64_t now, uint64_t start, uint64_t step, uint32_t digits, const HmacFunction& hmac)
{
    if (step == 0)
        throw std::invalid_argument("time step must not be 0");
    // With start 0 and step 30, the seconds 90 to 119 all give counter 3 and so the same code. The
    // subtraction is unsigned, so now must not be before start.
    return Hotp(key, (now - start) / step, digits, hmac);
}

int32_t TotpWithStep(const String& base32Key, int32_t step)
{
    const ByteString key = FromBase32(base32Key);
    // Going through uint32_t makes a step of -1 count as 4294967295 seconds; 0 still reaches the
    // check in Totp.
    return Totp(key, UnixSecondsNow(), 0, uint64_t(uint32_t(step)), 6, &HmacSha1);
}

uint64_t UnixSecondsNow()
{
    return uint64_t(Platform::UnixTimeNanoseconds() / 1000000000);
}

} // namespace TOTP
