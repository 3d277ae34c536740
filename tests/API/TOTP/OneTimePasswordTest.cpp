// SHA-1, HMAC, HOTP and TOTP against the published vectors (FIPS 180, RFC 2202, RFC 4226, RFC 6238) and oathtool.
#include "API/TOTP/OneTimePassword.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

using TOTP::ByteString;

namespace {

ByteString Text(const String& text)
{
    return ByteString(text.begin(), text.end());
}

ByteString Repeated(uint8_t byte, size_t count)
{
    return ByteString(count, byte);
}

// The RFC 4226 and RFC 6238 SHA-1 secret.
const ByteString g_rfcSecret = Text("12345678901234567890");

String OathToolOutput(const String& arguments)
{
    String output;
    FILE* pipe = popen(("oathtool " + arguments + " 2>&1").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[256];
    while (size_t count = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    pclose(pipe);
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

} // namespace

TEST(OneTimePassword, Sha1GivesThePublishedDigests)
{
    const struct {
        ByteString message;
        const char* digest;
    } cases[] = {
        { Text("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d" },
        { Text(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709" },
        { Text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1" },
        { Repeated('a', 1000000), "34aa973cd4c4daa4f61eeb2bdbad27316534016f" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.message.size());
        EXPECT_EQ(TOTP::ToHex(TOTP::Sha1(item.message)), item.digest);
    }
}

TEST(OneTimePassword, HmacGivesTheRfc2202DigestsAndAgreesWithTheLibrary)
{
    ByteString counting;
    for (uint8_t i = 1; i <= 25; ++i)
        counting.push_back(i);
    const struct {
        ByteString key;
        ByteString message;
        const char* digest;
    } cases[] = {
        { Repeated(0x0B, 20), Text("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00" },
        { Text("Jefe"), Text("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79" },
        { Repeated(0xAA, 20), Repeated(0xDD, 50), "125d7342b9ac11cd91a39af48aa17b4f63f175d3" },
        { counting, Repeated(0xCD, 50), "4c9007f4026250c6bc8414f9bf50c86c2d7235da" },
        { Repeated(0x0C, 20), Text("Test With Truncation"), "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04" },
        { Repeated(0xAA, 80), Text("Test Using Larger Than Block-Size Key - Hash Key First"),
            "aa4ae5e15272d00e95705637ce8a3b55ed402112" },
        { Repeated(0xAA, 80), Text("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
            "e8e99d0f45237d786d6bbaa7965c7808bbff1a91" },
    };
    int number = 0;
    for (const auto& item : cases) {
        SCOPED_TRACE(++number);
        EXPECT_EQ(TOTP::ToHex(TOTP::HmacSha1(item.key, item.message)), item.digest);
        EXPECT_EQ(TOTP::ToHex(TOTP::Hmac(item.key, item.message, 64)), item.digest);
    }
}

TEST(OneTimePassword, HmacHashesOnlyKeysLongerThanTheBlock)
{
    const ByteString message = Text("message");
    const ByteString key64 = Repeated(0x5A, 64);
    const ByteString key65 = Repeated(0x5A, 65);
    // Exactly one block is used as it is; one byte more is replaced by its digest padded with zeros.
    EXPECT_EQ(TOTP::Hmac(key64, message, 64), TOTP::HmacSha1(key64, message));
    EXPECT_EQ(TOTP::Hmac(key65, message, 64), TOTP::Hmac(TOTP::Sha1(key65), message, 64));
    EXPECT_NE(TOTP::Hmac(key65, message, 64), TOTP::Hmac(key64, message, 64));
    // Another block size pads to that size instead.
    EXPECT_EQ(TOTP::Hmac(Text("k"), message, 128), TOTP::Hmac(Text("k") + ByteString(100, 0), message, 128));
    EXPECT_NE(TOTP::Hmac(Text("k"), message, 128), TOTP::Hmac(Text("k"), message, 64));
}

TEST(OneTimePassword, HotpGivesTheRfc4226Values)
{
    const int32_t expected[] = { 755224, 287082, 359152, 969429, 338314, 254676, 287922, 162583, 399871, 520489 };
    for (uint64_t counter = 0; counter < std::size(expected); ++counter)
        EXPECT_EQ(TOTP::Hotp(g_rfcSecret, counter, 6, &TOTP::HmacSha1), expected[counter]) << counter;
}

TEST(OneTimePassword, TotpGivesTheRfc6238Sha1Values)
{
    const struct {
        uint64_t time;
        int32_t eightDigits;
        int32_t sixDigits;
    } cases[] = {
        { 59, 94287082, 287082 },
        { 1111111109, 7081804, 81804 },
        { 1111111111, 14050471, 50471 },
        { 1234567890, 89005924, 5924 },
        { 2000000000, 69279037, 279037 },
        { 20000000000ull, 65353130, 353130 },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.time);
        EXPECT_EQ(TOTP::Totp(g_rfcSecret, item.time, 0, 30, 8, &TOTP::HmacSha1), item.eightDigits);
        EXPECT_EQ(TOTP::Totp(g_rfcSecret, item.time, 0, 30, 6, &TOTP::HmacSha1), item.sixDigits);
    }
    // The start time moves the step boundaries.
    EXPECT_EQ(TOTP::Totp(g_rfcSecret, 1000 + 59, 1000, 30, 6, &TOTP::HmacSha1), 287082);
}

TEST(OneTimePassword, HotpAndTotpRefuseWhatTheyCannotCompute)
{
    // An HMAC shorter than the offset its last byte names.
    auto shortHmac = [](const ByteString&, const ByteString&) { return ByteString { 1, 2, 0x0F }; };
    try {
        TOTP::Hotp(g_rfcSecret, 0, 6, shortHmac);
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid string position");
    }
    // An offset just past the end takes no bytes: the code is 0.
    auto edgeHmac = [](const ByteString&, const ByteString&) { return ByteString(14, 0xFF) + ByteString { 0x0F }; };
    EXPECT_EQ(TOTP::Hotp(g_rfcSecret, 0, 6, edgeHmac), 0);
    EXPECT_THROW(TOTP::Totp(g_rfcSecret, 59, 0, 0, 6, &TOTP::HmacSha1), std::invalid_argument);
    // A digit count whose power of ten wraps to 0 in 32 bits leaves the value unreduced instead of dividing by 0.
    EXPECT_GE(TOTP::Hotp(g_rfcSecret, 0, 32, &TOTP::HmacSha1), 0);
}

// oathtool is an independent implementation: a random key and a 60-second step give its code.
TEST(OneTimePassword, TotpWithStepAgreesWithOathtool)
{
    const String key = TOTP::ToBase32(Text("twenty-five bytes of key!"));
    for (int attempt = 0; attempt < 5; ++attempt) {
        // oathtool is given our time: its own clock is the coarse one, which can still be in the last step when
        // ours has passed into the next.
        const uint64_t now = TOTP::UnixSecondsNow();
        const int32_t ours = TOTP::TotpWithStep(key, 60);
        if (TOTP::UnixSecondsNow() / 60 != now / 60)
            continue;
        const String theirs
            = OathToolOutput("--totp --time-step-size=60s --now=@" + std::to_string(now) + " -b " + key);
        char expected[16];
        std::snprintf(expected, sizeof expected, "%06d", ours);
        EXPECT_EQ(theirs, expected);
        return;
    }
    FAIL() << "the time step changed during every attempt";
}
