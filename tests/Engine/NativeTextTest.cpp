// Engine text as UTF-16 for system calls: line ends, mnemonics and characters beyond 16 bits.
#include "Engine/NativeText.h"

#include <gtest/gtest.h>

#include <string>

using QEN::NativeText;

// Each row gives the UTF-8 input, whether mnemonics are converted, and the UTF-16 text expected.
TEST(NativeText, ConvertsLineEndsAndMnemonics)
{
    struct Case {
        const char* text;
        bool mnemonics;
        std::u16string expected;
    };
    // With mnemonics on, a single underscore becomes &, a doubled one becomes one underscore, and
    // a literal & is doubled. With them off, both characters pass through unchanged. The byte FF
    // can't occur in UTF-8, so it comes out as U+FFFD.
    const Case cases[] = {
        { "a\nb", false, u"a\r\nb" },
        { "a\rb", false, u"a\r\nb" },
        { "a\r\nb", false, u"a\r\nb" },
        { "_File", true, u"&File" },
        { "Salt & Pepper", true, u"Salt && Pepper" },
        { "a__b", true, u"a_b" },
        { "end_", true, u"end&" },
        { "_File & a__b", false, u"_File & a__b" },
        { "", false, u"" },
        { "\xF0\x9F\x98\x80", false, u"\U0001F600" },
        { "\xC3\xA9t\xC3\xA9", false, u"\u00E9t\u00E9" },
        { "bad\xFF", false, u"bad\uFFFD" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text);
        NativeText native(item.text, item.mnemonics);
        EXPECT_EQ(std::u16string(native.Get()), item.expected);
        EXPECT_EQ(native.Length(), item.expected.size());
        // The terminator follows the text and isn't counted in Length().
        EXPECT_EQ(native.Get()[native.Length()], u'\0');
    }
}

TEST(NativeText, SurrogatePairForTextOutsideTheBasicPlane)
{
    // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give D83D, its low ten bits 0x200 give
    // DE00.
    NativeText native("\xF0\x9F\x98\x80", false);
    ASSERT_EQ(native.Length(), 2u);
    EXPECT_EQ(native.Get()[0], 0xD83D);
    EXPECT_EQ(native.Get()[1], 0xDE00);
}
