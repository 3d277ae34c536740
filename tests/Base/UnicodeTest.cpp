// Conversion tables checked against Python's codecs (the tables were computed with it).
#include "Base/Unicode.h"

#include <gtest/gtest.h>

namespace {

// Lengths are given with the literals because some hold a NUL, and literals are split where a hex
// escape would otherwise take the next letter as a further digit, as in "\x82" followed by "a".
struct Utf8Case {
    std::string utf8;
    std::u16string utf16;
};

// bytes.decode("utf-8", "replace").encode("utf-16-le")
const Utf8Case g_utf8Cases[] = {
    { std::string("", 0), {} },
    { std::string("abc", 3), { 0x0061, 0x0062, 0x0063 } },
    { std::string("\xc3\xa9", 2), { 0x00E9 } },
    { std::string("\xe2\x82\xac", 3), { 0x20AC } },
    { std::string("\xf0\x9f\x98\x80", 4), { 0xD83D, 0xDE00 } },
    { std::string("\xed\xa0\x80", 3), { 0xFFFD, 0xFFFD, 0xFFFD } },
    { std::string("\xed\xbf\xbf", 3), { 0xFFFD, 0xFFFD, 0xFFFD } },
    { std::string("\xc0\xaf", 2), { 0xFFFD, 0xFFFD } },
    { std::string("\xc1\xbf", 2), { 0xFFFD, 0xFFFD } },
    { std::string("\xe0\x80\xaf", 3), { 0xFFFD, 0xFFFD, 0xFFFD } },
    { std::string("\xf0\x80\x80\xaf", 4), { 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD } },
    { std::string("\xf4\x90\x80\x80", 4), { 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD } },
    { std::string("\xf5\x80", 2), { 0xFFFD, 0xFFFD } },
    { std::string("\xff\xfe", 2), { 0xFFFD, 0xFFFD } },
    { std::string("\x80\xbf", 2), { 0xFFFD, 0xFFFD } },
    { std::string("\xe2\x82", 2), { 0xFFFD } },
    { std::string("\xe2\x82"
                  "a",
          3),
        { 0xFFFD, 0x0061 } },
    { std::string("\xf0\x9f\x98", 3), { 0xFFFD } },
    { std::string("a\x00"
                  "b",
          3),
        { 0x0061, 0x0000, 0x0062 } },
    { std::string("\xf0\x9f\x98\xe2\x82\xac", 6), { 0xFFFD, 0x20AC } },
    { std::string("\xc3", 1), { 0xFFFD } },
    { std::string("a\xf1\x80\x80\xe1\x80\xc2"
                  "b\x80"
                  "c\x80\xbf"
                  "d",
          13),
        { 0x0061, 0xFFFD, 0xFFFD, 0xFFFD, 0x0062, 0xFFFD, 0x0063, 0xFFFD, 0xFFFD, 0x0064 } },
    { std::string("\xef\xbf\xbf", 3), { 0xFFFF } },
    { std::string("\xf4\x8f\xbf\xbf", 4), { 0xDBFF, 0xDFFF } },
    { std::string("\x0d\x0a", 2), { 0x000D, 0x000A } },
};

// The input comes first here, the reverse of Utf8Case. Two tables share the type: one for the
// plain conversion and one for the conversion that also changes line ends.
struct Utf16Case {
    std::u16string utf16;
    std::string utf8;
};

// struct.pack("<nH", ...).decode("utf-16-le", "replace").encode("utf-8")
const Utf16Case g_utf16Cases[] = {
    { {}, std::string("", 0) },
    { { 0x0041 }, std::string("A", 1) },
    { { 0xD83D, 0xDE00 }, std::string("\xf0\x9f\x98\x80", 4) },
    { { 0xD83D }, std::string("\xef\xbf\xbd", 3) },
    { { 0xD83D, 0x0041 },
        std::string("\xef\xbf\xbd"
                    "A",
            4) },
    { { 0xDE00 }, std::string("\xef\xbf\xbd", 3) },
    { { 0xDE00, 0xD83D }, std::string("\xef\xbf\xbd\xef\xbf\xbd", 6) },
    { { 0xD83D, 0xD83D, 0xDE00 }, std::string("\xef\xbf\xbd\xf0\x9f\x98\x80", 7) },
    { { 0xFFFF }, std::string("\xef\xbf\xbf", 3) },
    { { 0x007F, 0x0080, 0x07FF, 0x0800 }, std::string("\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80", 8) },
    { { 0xDBFF, 0xDFFF }, std::string("\xf4\x8f\xbf\xbf", 4) },
    { { 0x0041, 0x0000, 0x0042 },
        std::string("A\x00"
                    "B",
            3) },
    { { 0x000D, 0x000A }, std::string("\x0d\x0a", 2) },
};

// As above, then .replace("\r\n", "\n").replace("\r", "\n")
const Utf16Case g_wideCases[] = {
    { { 0x0061, 0x000D, 0x000A, 0x0062 },
        std::string("a\x0a"
                    "b",
            3) },
    { { 0x000D }, std::string("\x0a", 1) },
    { { 0x000D, 0x000D, 0x000A }, std::string("\x0a\x0a", 2) },
    { { 0x000A, 0x000D }, std::string("\x0a\x0a", 2) },
    { { 0x000D, 0xD83D }, std::string("\x0a\xef\xbf\xbd", 4) },
    { { 0x0061, 0x000D, 0x0062, 0x000D, 0x000A, 0x000D, 0x000A },
        std::string("a\x0a"
                    "b\x0a\x0a",
            5) },
    { { 0x0041, 0xD83D, 0xDE00, 0x000D }, std::string("A\xf0\x9f\x98\x80\x0a", 6) },
};

// Broken UTF-8 and NUL bytes do not show well in a failure message, so the trace prints them as
// numbers: "\xc3\xa9" becomes "c3 a9 ".
std::string Hex(const std::string& bytes)
{
    std::string out;
    // Two digits, a space and the ending NUL fill the four bytes exactly.
    char digits[4];
    // Reading the bytes as unsigned matters: a negative char would be widened to ffffffc3 and cut
    // off by the buffer.
    for (unsigned char c : bytes) {
        snprintf(digits, sizeof digits, "%02x ", c);
        out += digits;
    }
    return out;
}

} // namespace

// A cut-off but so far valid sequence counts as one part: F0 9F 98 gives a single U+FFFD. ED A0 80
// gives three, because A0 may not follow ED and each byte is then broken on its own.
TEST(Unicode, Utf8ToUtf16ReplacesEachMaximalBrokenPart)
{
    for (const Utf8Case& item : g_utf8Cases) {
        SCOPED_TRACE(Hex(item.utf8));
        EXPECT_EQ(QEN::Utf8ToUtf16(item.utf8), item.utf16);
    }
}

TEST(Unicode, SanitizeUtf8AgreesWithTheUtf16Route)
{
    for (const Utf8Case& item : g_utf8Cases) {
        SCOPED_TRACE(Hex(item.utf8));
        // The expected side is itself converted by Utf16ToUtf8, so a fault there shows up here
        // too; the next test checks that function against the table.
        EXPECT_EQ(QEN::SanitizeUtf8(item.utf8), QEN::Utf16ToUtf8(item.utf16));
    }
}

// Only the half without a partner is replaced: D83D D83D DE00 gives one EF BF BD for the first
// unit, then the four bytes of the pair.
TEST(Unicode, Utf16ToUtf8ReplacesUnpairedSurrogates)
{
    for (const Utf16Case& item : g_utf16Cases) {
        SCOPED_TRACE(Hex(item.utf8));
        EXPECT_EQ(QEN::Utf16ToUtf8(item.utf16), item.utf8);
    }
}

TEST(Unicode, WideToUtf8TurnsCarriageReturnsIntoLineFeeds)
{
    for (const Utf16Case& item : g_wideCases) {
        SCOPED_TRACE(Hex(item.utf8));
        // Passed as a C string, so a case in this table cannot hold a NUL. CR LF counts as one
        // line end: 0D 0D 0A gives two line feeds, not three.
        EXPECT_EQ(QEN::WideToUtf8(item.utf16.c_str()), item.utf8);
    }
}

TEST(Unicode, WideToUtf8StopsAtTheFirstNul)
{
    // The carriage return stands right before the NUL, so it must become a line feed with no line
    // feed after it, and the b behind the NUL must not appear.
    const char16_t text[] = { u'a', u'\r', 0, u'b', 0 };
    EXPECT_EQ(QEN::WideToUtf8(text), "a\n");
    EXPECT_EQ(QEN::WideToUtf8(u""), "");
    EXPECT_EQ(QEN::WideToUtf8(nullptr), "");
}

TEST(Unicode, RoundTripsEveryScalarValue)
{
    std::u16string all;
    // Starts at 1, so NUL is left to the tables.
    for (char32_t code = 1; code <= 0x10FFFF; ++code) {
        // Surrogates are not scalar values; a lone one would come back as U+FFFD and break the
        // comparison.
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        if (code >= 0x10000) {
            // For U+1F600 the offset is F600: its upper bits give 3D and so D83D, its lower ten
            // bits give 200 and so DE00.
            all += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            all += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            all += static_cast<char16_t>(code);
        }
    }
    std::string utf8 = QEN::Utf16ToUtf8(all);
    EXPECT_EQ(QEN::Utf8ToUtf16(utf8), all);
    // Text that is already well formed must pass through byte for byte.
    EXPECT_EQ(QEN::SanitizeUtf8(utf8), utf8);
}
