// Digest vectors of RFC 1321 and FIPS 180 (the expected digests were computed with Python's hashlib).
#include "Base/Digest.h"

#include <gtest/gtest.h>

namespace {

struct DigestCase {
    const char* text;
    const char* md5;
    const char* sha1;
    const char* sha256;
};

// The lengths cover the padding of a 64-byte block. With 56 bytes, the marker byte and the 8-byte
// bit count make 65, so a second block is needed; 62 bytes spill over in the same way, and 80
// bytes fill more than one block before any padding.
const DigestCase g_digestCases[] = {
    { "", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
        "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
    { "a", "0cc175b9c0f1b6a831c399e269772661", "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8",
        "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb" },
    { "abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
    { "message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3",
        "f7846f55cf23e14eebeab5b4e1550cad5b509e3348fbc4efa3a1413d393cb650" },
    { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", "32d10c7b8cf96570ca04ce37f2a19d84240d3a89",
        "71c480df93d6ae2f1efad1447c66c9525e316218cf51fc8d9ed832f2daf18b73" },
    { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f",
        "761c457bf73b14d27e9e9265c46f4b4dda11f940",
        "db4bfcbd4da0cd85a60c3c37d3fbd8805c77f15fc6b1fdfe614ee0a7c8fdb4c0" },
    { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
        "57edf4a22be3c955ac49da2e2107b67a", "50abf5706a150990a08b2c5ea40fa0e585554732",
        "f371bc4a311f2b009eef952dd83ca80e2b60026c8e935592d0f9c308453c813e" },
    { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
        "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
        "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
};

// Gives the 256 bytes 0x00 to 0xff in order. They are appended one by one with a counted length,
// as the first of them is NUL.
std::string AllByteValues()
{
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        bytes += static_cast<char>(value);
    return bytes;
}

} // namespace

TEST(Digest, MatchesTheStandardVectors)
{
    for (const DigestCase& item : g_digestCases) {
        SCOPED_TRACE(item.text);
        // The expected digests are lowercase hex, and the comparison is exact, so uppercase digits
        // would fail.
        EXPECT_EQ(QEN::Md5Hex(item.text), item.md5);
        EXPECT_EQ(QEN::Sha1Hex(item.text), item.sha1);
        EXPECT_EQ(QEN::Sha256Hex(item.text), item.sha256);
    }
}

TEST(Digest, HashesEveryByteIncludingNul)
{
    // The 256 bytes fill four 64-byte blocks exactly, which leaves the padding a block of its own.
    // A hash that stopped at the first NUL would give the digest of the empty text.
    std::string bytes = AllByteValues();
    EXPECT_EQ(QEN::Md5Hex(bytes), "e2c865db4162bed963bfaa9ef6ac18f0");
    EXPECT_EQ(QEN::Sha1Hex(bytes), "4916d6bdb7f78e6803698cab32d1586ea457dfc8");
    EXPECT_EQ(QEN::Sha256Hex(bytes), "40aff2e9d2d8922e47afd4648e6967497158785fbd1da870e7110266bf944880");
}

TEST(Digest, RangeFormEqualsTextForm)
{
    std::string bytes = AllByteValues();
    // Both sides cover the bytes 10 to 109: the range form takes a start and a length, not an end.
    EXPECT_EQ(QEN::Md5Hex(bytes.data() + 10, 100), QEN::Md5Hex(bytes.substr(10, 100)));
    // A length of zero has to give the digest of the empty text, whatever the pointer points at.
    EXPECT_EQ(QEN::Md5Hex(bytes.data(), 0), "d41d8cd98f00b204e9800998ecf8427e");
}
