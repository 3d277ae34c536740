// Native label text: line ends and mnemonic markers.
#include "Base/NativeLabelText.h"

#include <gtest/gtest.h>

TEST(NativeLabelText, PreparesLineEndsAndMnemonics)
{
    struct Case {
        const char* text;
        bool mnemonics;
        const char* expected;
    };
    // With mnemonics on, a doubled underscore becomes one underscore, a single one becomes an
    // ampersand, and a literal ampersand is doubled. Pairs are taken from the left, so three
    // underscores give "_" from the first two and "&" from the last.
    const Case cases[] = {
        { "", true, "" },
        { "a\r\r\nb", false, "a\r\n\r\nb" }, // a lone CR, then a pair
        { "a\nb\rc\r\n", false, "a\r\nb\r\nc\r\n" },
        { "\n\n", true, "\r\n\r\n" },
        { "_File", true, "&File" },
        { "Save & Exit", true, "Save && Exit" },
        { "snake__case", true, "snake_case" },
        { "end_", true, "end&" },
        { "___", true, "_&" },
        { "_File & snake__case", false, "_File & snake__case" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)) + (c.mnemonics ? " with mnemonics" : ""));
        EXPECT_EQ(QEN::PrepareNativeText(c.text, c.mnemonics), c.expected);
    }
}
