// Search, split, join, replace, trim, case and byte classes.
#include "Base/StringUtil.h"

#include <gtest/gtest.h>

using QEN::TextNoLimit;
using QEN::TextNotFound;
using Parts = std::vector<std::string>;

namespace {

// Serves both search directions. The result is a byte offset into the text, or TextNotFound.
struct SearchCase {
    std::string text;
    std::string pattern;
    uint32_t start;
    uint32_t found;
};

} // namespace

TEST(StringUtil, FindStringSearchesForwardFromStart)
{
    // An empty pattern matches at the start position itself, up to and including the text's
    // length: 4 is found in "abab", 5 is not. The last row needs an explicit length, since the
    // literal alone would end at its NUL, and shows that the search goes past that byte.
    const SearchCase cases[] = {
        { "abab", "ab", 0, 0 },
        { "abab", "ab", 1, 2 },
        { "abab", "ab", 3, TextNotFound },
        { "abab", "", 4, 4 },
        { "abab", "", 5, TextNotFound },
        { "abab", "", TextNotFound, TextNotFound },
        { "ab", "abc", 0, TextNotFound },
        { std::string("a\0b", 3), "b", 0, 2 },
    };
    for (const SearchCase& item : cases) {
        SCOPED_TRACE(item.text + "/" + item.pattern);
        EXPECT_EQ(QEN::FindString(item.text, item.pattern, item.start), item.found);
    }
}

TEST(StringUtil, FindLastStringSearchesBackwardFromStart)
{
    // The start is the highest offset at which a match may begin, not where it must end: "ab" from
    // 1 is found at 0, while "ba" begins at 1 and is missed from 0. A start beyond the text
    // searches from its end, and so does TextNotFound.
    const SearchCase cases[] = {
        { "abab", "ab", 10, 2 },
        { "abab", "ab", 1, 0 },
        { "abab", "", 10, 4 },
        { "abab", "", 1, 1 },
        { "abab", "ba", 0, TextNotFound },
        { "ab", "abc", 10, TextNotFound },
        { "abab", "ab", TextNotFound, 2 },
    };
    for (const SearchCase& item : cases) {
        SCOPED_TRACE(item.text + "/" + item.pattern);
        EXPECT_EQ(QEN::FindLastString(item.text, item.pattern, item.start), item.found);
    }
}

TEST(StringUtil, NoCaseSearchesIgnoreAsciiCaseOnly)
{
    EXPECT_EQ(QEN::FindStringNoCase("Hello", "LO", 0), 3u);
    EXPECT_EQ(QEN::FindStringNoCase("HeLLo", "el", 0), 1u);
    EXPECT_EQ(QEN::FindLastStringNoCase("HelloHELLO", "hello", TextNotFound), 5u);
    // These are the UTF-8 bytes of an upper and a lower case e with acute. They differ by 0x20, as
    // ASCII letters do, but must not match.
    EXPECT_EQ(QEN::FindStringNoCase("\xc3\x89", "\xc3\xa9", 0), TextNotFound);
}

TEST(StringUtil, EqualsNoCaseStopsAtTheFirstNul)
{
    EXPECT_TRUE(QEN::EqualsNoCase("Abc", "aBC"));
    EXPECT_TRUE(QEN::EqualsNoCase("a", std::string("a\0b", 3)));
    EXPECT_FALSE(QEN::EqualsNoCase("ab", "a"));
    EXPECT_FALSE(QEN::EqualsNoCase("a", "ab"));
    EXPECT_TRUE(QEN::EqualsNoCase("", ""));
    // "[" is 0x5B and "{" is 0x7B, the same distance apart as the two cases of a letter. A
    // comparison that merely masked that bit would call them equal.
    EXPECT_FALSE(QEN::EqualsNoCase("[", "{"));
}

TEST(StringUtil, SplitStringKeepsEmptyPartsAndHonoursTheLimit)
{
    struct Case {
        std::string text;
        std::string separator;
        uint32_t limit;
        Parts parts;
    };
    // The limit is the greatest number of parts, and the last part keeps the rest unsplit: "a,b,c"
    // with 2 gives "a" and "b,c", with 0 nothing at all. An empty separator gives empty parts up
    // to the limit with the whole text last, but a single part when there is no limit.
    const Case cases[] = {
        { "a,b,", ",", TextNoLimit, { "a", "b", "" } },
        { ",a", ",", TextNoLimit, { "", "a" } },
        { "a,,b", ",", TextNoLimit, { "a", "", "b" } },
        { "", ",", TextNoLimit, { "" } },
        { "a,b,c", ",", 2, { "a", "b,c" } },
        { "a,b,c", ",", 1, { "a,b,c" } },
        { "", ",", 1, { "" } },
        { "a,b,c", ",", 0, {} },
        { "a::b::c", "::", TextNoLimit, { "a", "b", "c" } },
        { "abc", "", 3, { "", "", "abc" } },
        { "abc", "", 2, { "", "abc" } },
        { "abc", "", TextNoLimit, { "abc" } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text + "/" + item.separator + "/" + std::to_string(item.limit));
        EXPECT_EQ(QEN::SplitString(item.text, item.separator, item.limit), item.parts);
    }
}

TEST(StringUtil, SplitStringNoCaseKeepsTheCaseOfTheParts)
{
    EXPECT_EQ(QEN::SplitStringNoCase("aXbxc", "x"), (Parts { "a", "b", "c" }));
    EXPECT_EQ(QEN::SplitStringNoCase("OneANDtwoandThree", "And"), (Parts { "One", "two", "Three" }));
    EXPECT_EQ(QEN::SplitStringNoCase("abc", ""), (Parts { "abc" }));
}

TEST(StringUtil, JoinStringsPutsTheSeparatorBetweenNeighbours)
{
    EXPECT_EQ(QEN::JoinStrings({}, ","), "");
    EXPECT_EQ(QEN::JoinStrings({ "a" }, ","), "a");
    EXPECT_EQ(QEN::JoinStrings({ "a", "", "b" }, ","), "a,,b");
    // Splitting keeps the empty part after the last separator, so joining with the same separator
    // gives back the exact text.
    EXPECT_EQ(QEN::JoinStrings(QEN::SplitString("x--y--", "--"), "--"), "x--y--");
}

TEST(StringUtil, ReplaceAllNeverSearchesInsertedText)
{
    struct Case {
        std::string text;
        std::string pattern;
        std::string replacement;
        std::string result;
    };
    // Matches are taken from the left without overlap: in "aaa" the first two bytes become "b" and
    // the last "a" stays. Replacing "a" with "aa" would not end if inserted text were searched
    // again; here three matches give six letters. An empty pattern changes nothing.
    const Case cases[] = {
        { "aaa", "aa", "b", "ba" },
        { "aaa", "a", "aa", "aaaaaa" },
        { "abc", "x", "y", "abc" },
        { "abc", "", "y", "abc" },
        { "abcabc", "abc", "", "" },
        { "", "a", "b", "" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text + "/" + item.pattern);
        EXPECT_EQ(QEN::ReplaceAll(item.text, item.pattern, item.replacement), item.result);
    }
}

TEST(StringUtil, ReplaceAllNoCaseInsertsTheReplacementUnchanged)
{
    EXPECT_EQ(QEN::ReplaceAllNoCase("Hello HELLO", "hello", "Bye"), "Bye Bye");
    EXPECT_EQ(QEN::ReplaceAllNoCase("aAa", "A", "AA"), "AAAAAA");
    EXPECT_EQ(QEN::ReplaceAllNoCase("Xx", "", "y"), "Xx");
    // A replacement that contains the pattern in another case must not be matched again.
    EXPECT_EQ(QEN::ReplaceAllNoCase("ab", "a", "A"), "Ab");
}

TEST(StringUtil, TrimRemovesBytesOfTheSetFromTheEnds)
{
    EXPECT_EQ(QEN::TrimString("  x  ", " "), "x");
    // An empty set removes nothing; there is no fallback to white space.
    EXPECT_EQ(QEN::TrimString("  x  ", ""), "  x  ");
    EXPECT_EQ(QEN::TrimString("xxx", "x"), "");
    EXPECT_EQ(QEN::TrimString("\t x y \n", " \t\n"), "x y");
    EXPECT_EQ(QEN::TrimStringStart("  x  ", " "), "x  ");
    EXPECT_EQ(QEN::TrimStringEnd("  x  ", " "), "  x");
    // The set ends at its first NUL; a multi-byte character counts as its bytes.
    EXPECT_EQ(QEN::TrimString("ab\xc3\xa9", std::string("\xa9\0b", 3)), "ab\xc3");
}

TEST(StringUtil, CaseMappingTouchesAsciiLettersOnly)
{
    EXPECT_EQ(QEN::ToUpperCase("a\xc3\xa9z"), "A\xc3\xa9Z");
    // The four signs are the direct neighbours of the letter ranges A to Z and a to z, so a range
    // check that is off by one would change one of them.
    EXPECT_EQ(QEN::ToLowerCase("AbC@[`{"), "abc@[`{");
    EXPECT_EQ(QEN::ToLowerCase(std::string("A\0B", 3)), std::string("a\0b", 3));
}

TEST(StringUtil, ByteClassesReadTheLowByteOnly)
{
    EXPECT_FALSE(QEN::IsAlphaByte(0xE9));
    // 0x141 has the low byte 0x41, which is "A". In the same way 0x130 below counts as the digit
    // "0", its low byte being 0x30.
    EXPECT_TRUE(QEN::IsAlphaByte(0x141));
    EXPECT_TRUE(QEN::IsAlnumByte('7'));
    EXPECT_FALSE(QEN::IsAlnumByte('_'));
    EXPECT_TRUE(QEN::IsDigitByte(0x130));
    EXPECT_TRUE(QEN::IsLowerByte('q'));
    EXPECT_FALSE(QEN::IsLowerByte('Q'));
    EXPECT_TRUE(QEN::IsUpperByte('Q'));
    EXPECT_TRUE(QEN::IsPrintByte(' '));
    EXPECT_TRUE(QEN::IsPrintByte('~'));
    // The printable range runs from the space, 0x20, to the tilde, 0x7E, so 127 falls just outside
    // it.
    EXPECT_FALSE(QEN::IsPrintByte(127));
    EXPECT_FALSE(QEN::IsPrintByte(0xA0));
    EXPECT_EQ(QEN::ToLowerByte('Q'), 'q');
    EXPECT_EQ(QEN::ToLowerByte(0xC9), 0xC9);
    EXPECT_EQ(QEN::ToUpperByte('q'), 'Q');
    // A value that is not a letter comes back whole and is not cut to its low byte: the result is
    // -1, not 255.
    EXPECT_EQ(QEN::ToUpperByte(-1), -1);
}
