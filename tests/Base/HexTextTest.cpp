// Hexadecimal text of numbers and bytes.
#include "Base/HexText.h"

#include <gtest/gtest.h>

#include <cstdint>

// Checks the four conversions between hexadecimal text and numbers or bytes, each as a table of
// inputs and exact results. Edge inputs carry most of the weight: empty text, signs, overflow, bad
// digits and embedded NULs. Conversions report no failure separately, so bad input shows up only
// as zeros or a clamped number in the result.
TEST(HexText, ToHexStringPadsToTheWidth)
{
    struct Case {
        uint64_t value;
        int width;
        const char* text;
    };
    // The width is a minimum, not a limit: 255 at width 1 still gives both digits, and a negative
    // width pads nothing.
    const Case cases[] = {
        { 255, 0, "ff" },
        { 255, 2, "ff" },
        { 255, 4, "00ff" },
        { 255, 1, "ff" },
        { 0, 0, "0" },
        { 0, -5, "0" },
        { 0, 3, "000" },
        { UINT64_MAX, 0, "ffffffffffffffff" },
        { 0xABCDEF, 0, "abcdef" },
        { 1, 20, "00000000000000000001" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(QEN::ToHexString(item.value, item.width), item.text);
    }
}

TEST(HexText, ParseHexReadsLikeTheCConversion)
{
    struct Case {
        const char* text;
        uint64_t value;
    };
    // A minus sign wraps, so "-1" becomes the largest value, and the 17 digits of 2^64 clamp to
    // that same value instead of wrapping to 0.
    const Case cases[] = {
        { "1A", 26 },
        { "0x10", 16 },
        { "0X10", 16 },
        { "zz", 0 },
        { "", 0 },
        { " ff", 255 },
        { "ff zz", 255 },
        { "-1", UINT64_MAX },
        { "+a", 10 },
        { "10000000000000000", UINT64_MAX },
        { "ffffffffffffffff", UINT64_MAX },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(QEN::ParseHex(item.text), item.value);
    }
    // The literal is split because "\02" would be read as one octal escape. The explicit length
    // keeps all three characters, and parsing ends at the NUL.
    EXPECT_EQ(QEN::ParseHex(std::string("1\0"
                                        "2",
                  3)),
        1u);
}

TEST(HexText, BytesToHexWritesTwoLowerDigitsPerByte)
{
    EXPECT_EQ(QEN::BytesToHex(std::string("\x00\x7f\xff", 3)), "007fff");
    EXPECT_EQ(QEN::BytesToHex(""), "");
}

TEST(HexText, HexToBytesDecodesPairsUntilTheFirstBadOne)
{
    struct Case {
        std::string text;
        std::string bytes;
    };
    // The result has half as many bytes as the text, rounded down, even when decoding stops early:
    // "zz12" gives two zero bytes, its valid second pair left undecoded.
    const Case cases[] = {
        { "00ff", std::string("\x00\xff", 2) },
        { "AbCd", "\xab\xcd" },
        { "abc", std::string(1, '\0') },
        { "zz12", std::string(2, '\0') },
        { "12zz", std::string("\x12\x00", 2) },
        { "", "" },
        // Only the digits before the NUL count: two of them, so one pair decodes and the rest stays 0.
        { std::string("ab\0"
                      "cd",
              5),
            std::string("\xab\x00", 2) },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(QEN::HexToBytes(item.text), item.bytes);
    }
}
