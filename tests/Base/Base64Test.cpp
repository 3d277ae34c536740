// Base64 against the vectors of RFC 4648 and Python's base64 module.
#include "Base/Base64.h"

#include <gtest/gtest.h>

namespace {

struct Base64Case {
    std::string bytes;
    std::string text;
};

// The last entry gives its length, 3, because its first byte is NUL and a plain C string would end
// there. Its bits 000000 001111 111111 111110 are 0, 15, 63 and 62, which reach both ends of the
// alphabet.
const Base64Case g_cases[] = {
    { "", "" },
    { "f", "Zg==" },
    { "fo", "Zm8=" },
    { "foo", "Zm9v" },
    { "foob", "Zm9vYg==" },
    { "fooba", "Zm9vYmE=" },
    { "foobar", "Zm9vYmFy" },
    { std::string("\x00\xff\xfe", 3), "AP/+" },
};

} // namespace

TEST(Base64, EncodesAndDecodesTheStandardVectors)
{
    for (const Base64Case& item : g_cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(QEN::EncodeBase64(item.bytes), item.text);
        EXPECT_EQ(QEN::DecodeBase64(item.text), item.bytes);
    }
}

TEST(Base64, InvalidTextDecodesToNothing)
{
    // A foreign character, a lone character, data after padding, padding alone.
    for (const char* text : { "Zm9v!", "Z", "Zm9=v", "====" }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(QEN::DecodeBase64(text), "");
    }
}
