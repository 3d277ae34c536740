// The byte-string codecs against RFC 4648, their exact error texts, the integer encodings and the wiping helpers.
#include "API/TOTP/ByteString.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using TOTP::ByteString;

namespace {

ByteString Bytes(const String& text)
{
    return ByteString(text.begin(), text.end());
}

// The call must raise std::invalid_argument with exactly this text.
void ExpectInvalid(const std::function<void()>& call, const String& text)
{
    try {
        call();
        ADD_FAILURE() << "no error, expected: " << text;
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(String(error.what()), text);
    }
}

} // namespace

TEST(ByteString, Base32EncodesAndDecodesTheRfc4648Vectors)
{
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        { "", "" },
        { "f", "MY======" },
        { "fo", "MZXQ====" },
        { "foo", "MZXW6===" },
        { "foob", "MZXW6YQ=" },
        { "fooba", "MZXW6YTB" },
        { "foobar", "MZXW6YTBOI======" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(TOTP::ToBase32(Bytes(item.bytes)), item.text);
        EXPECT_EQ(TOTP::FromBase32(item.text), Bytes(item.bytes));
    }
    // All 256 byte values in every chunk position survive the round trip.
    ByteString all;
    for (int i = 0; i < 256; ++i)
        all.push_back(uint8_t(i));
    for (size_t length = 0; length <= all.size(); length += 37)
        EXPECT_EQ(TOTP::FromBase32(TOTP::ToBase32(all.substr(0, length))), all.substr(0, length)) << length;
}

TEST(ByteString, Base32DecodingRefusesMalformedTextWithItsText)
{
    ExpectInvalid([] { TOTP::FromBase32("MZXW6YT"); }, "base32 string length not divisible by 8");
    ExpectInvalid([] { TOTP::FromBase32("========"); }, "invalid number of padding characters");
    ExpectInvalid([] { TOTP::FromBase32("MZXW6Y=="); }, "invalid number of padding characters");
    ExpectInvalid([] { TOTP::FromBase32("M======="); }, "invalid number of padding characters");
    ExpectInvalid([] { TOTP::FromBase32("MY=A===="); }, "padding character followed by non-padding character");
    ExpectInvalid([] { TOTP::FromBase32("MY====a="); }, "padding character followed by non-padding character");
    ExpectInvalid([] { TOTP::FromBase32("mzxw6ytb"); }, "not a base32 character: m");
    ExpectInvalid([] { TOTP::FromBase32("MZXW6YT1"); }, "not a base32 character: 1");
    ExpectInvalid([] { TOTP::FromBase32("MZXW 6YT"); }, "not a base32 character:  ");
    ExpectInvalid([] { TOTP::FromBase32Chunk("MZXW6YTBOI"); }, "incorrect length of base32 chunk");
    ExpectInvalid([] { TOTP::ToBase32Chunk({}); }, "need a chunk of at least 1 and at most 5 bytes");
    ExpectInvalid([] { TOTP::ToBase32Chunk(Bytes("sixsix")); }, "need a chunk of at least 1 and at most 5 bytes");
    ExpectInvalid([] { TOTP::FromHex("abc"); }, "hex string (unknown characters ignored) length not divisible by 2");
    ExpectInvalid([] { TOTP::FromHex("0:1:2"); }, "hex string (unknown characters ignored) length not divisible by 2");
}

TEST(ByteString, Base32DecodesEachChunkOnItsOwn)
{
    // A padded chunk that is not the last one just gives fewer bytes.
    EXPECT_EQ(TOTP::FromBase32("MY======MZXQ===="), Bytes("ffo"));
    // Bits below the last emitted byte are ignored: "MZ" carries one bit more than 'f'.
    EXPECT_EQ(TOTP::FromBase32("MZ======"), Bytes("f"));
    EXPECT_EQ(TOTP::FromUnpaddedBase32("MZXW6"), Bytes("foo"));
    EXPECT_EQ(TOTP::FromUnpaddedBase32("MZXW6YTBOI"), Bytes("foobar"));
    EXPECT_EQ(TOTP::FromUnpaddedBase32(""), ByteString());
}

TEST(ByteString, HexSkipsSeparatorsAndWritesLowerCase)
{
    EXPECT_EQ(TOTP::FromHex("de:ad BE-ef"), (ByteString { 0xDE, 0xAD, 0xBE, 0xEF }));
    EXPECT_EQ(TOTP::FromHex("x0y1z"), (ByteString { 0x01 }));
    EXPECT_EQ(TOTP::FromHex(""), ByteString());
    EXPECT_EQ(TOTP::ToHex({ 0x00, 0x0F, 0xA0, 0xFF }), "000fa0ff");
}

TEST(ByteString, IntegersAreWrittenMostSignificantByteFirst)
{
    EXPECT_EQ(TOTP::U32ToBytes(0x01020304u), (ByteString { 1, 2, 3, 4 }));
    EXPECT_EQ(TOTP::U64ToBytes(0x0102030405060708ull), (ByteString { 1, 2, 3, 4, 5, 6, 7, 8 }));
    EXPECT_EQ(TOTP::Concat(Bytes("ab"), Bytes("cd")), Bytes("abcd"));
}

TEST(ByteString, WipingZeroesEveryByte)
{
    ByteString secret = Bytes("secret");
    TOTP::SecureClear(secret);
    EXPECT_EQ(secret, ByteString(6, 0));

    ByteString target = Bytes("old target");
    ByteString source = Bytes("new");
    TOTP::SecureAssign(target, source);
    EXPECT_EQ(target, Bytes("new"));
    EXPECT_EQ(source, ByteString(3, 0));

    ByteString scoped = Bytes("scoped");
    try {
        TOTP::WipeOnExit wipe(scoped);
        throw std::runtime_error("leaving");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(scoped, ByteString(6, 0));
}
