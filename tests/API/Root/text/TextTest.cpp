// Substrings, trimming, comparison, search, replacement, splitting, joining and unit formatting.
#include "API/Root/text/Text.h"
#include "Base/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Root::Text;
using Units = Root::Text::Enum_Units;

struct TextCase {
    const char* call;
    std::function<String()> run;
    String expected;
};

String B(bool value)
{
    return value ? "true" : "false";
}

String N(int32_t value)
{
    return std::to_string(value);
}

String List(const QEN::StringArray& parts)
{
    String text = "[";
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i ? "|" : "") + parts[i];
    return text + "]";
}

void RunCases(const std::vector<TextCase>& cases)
{
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.run(), c.expected);
    }
}

TEST(Text, SelfTestRowsHold)
{
    RunCases({
        { "Contains ABCDEF CDE", [] { return B(Text::Func_Contains("ABCDEF", "CDE")); }, "true" },
        { "Contains ABC ABC", [] { return B(Text::Func_Contains("ABC", "ABC")); }, "true" },
        { "Contains ABC E", [] { return B(Text::Func_Contains("ABC", "E")); }, "false" },
        { "CutLeft ABC 2", [] { return Text::Func_CutLeft("ABC", 2); }, "C" },
        { "CutRight ABC 2", [] { return Text::Func_CutRight("ABC", 2); }, "A" },
        { "CutSides ABCDEF 1 2", [] { return Text::Func_CutSides("ABCDEF", 1, 2); }, "BCD" },
        { "StartsWith ABC AB", [] { return B(Text::Func_StartsWith("ABC", "AB")); }, "true" },
        { "EndsWith ABC BC", [] { return B(Text::Func_EndsWith("ABC", "BC")); }, "true" },
        { "StartsWith ABC ABX", [] { return B(Text::Func_StartsWith("ABC", "ABX")); }, "false" },
        { "EndsWith ABC B", [] { return B(Text::Func_EndsWith("ABC", "B")); }, "false" },
        { "Find ABC B 1", [] { return N(Text::Func_Find("ABC", "B", 1)); }, "1" },
        { "Left ABC 2", [] { return Text::Func_Left("ABC", 2); }, "AB" },
        { "Middle ABCDEF 2 3", [] { return Text::Func_Middle("ABCDEF", 2, 3); }, "CDE" },
        { "Right ABC 2", [] { return Text::Func_Right("ABC", 2); }, "BC" },
        { "Replace ABCDEF C XX", [] { return Text::Func_Replace("ABCDEF", "C", "XX"); }, "ABXXDEF" },
        { "TrimSides ' ABC '", [] { return Text::Func_TrimSides(" ABC "); }, "ABC" },
    });
}

TEST(Text, SubstringsClampCountsAndPositions)
{
    RunCases({
        { "Right ABC 0", [] { return Text::Func_Right("ABC", 0); }, "" },
        { "Right ABC 5", [] { return Text::Func_Right("ABC", 5); }, "ABC" },
        { "Right ABC -1", [] { return Text::Func_Right("ABC", -1); }, "" },
        { "Left ABC -1", [] { return Text::Func_Left("ABC", -1); }, "" },
        { "Left ABC 9", [] { return Text::Func_Left("ABC", 9); }, "ABC" },
        { "CutLeft ABC -1", [] { return Text::Func_CutLeft("ABC", -1); }, "ABC" },
        { "CutLeft ABC 9", [] { return Text::Func_CutLeft("ABC", 9); }, "" },
        { "CutRight ABC -1", [] { return Text::Func_CutRight("ABC", -1); }, "ABC" },
        { "CutRight ABC 9", [] { return Text::Func_CutRight("ABC", 9); }, "" },
        { "CutRight ABC max", [] { return Text::Func_CutRight("ABC", INT32_MAX); }, "" },
        { "CutSides ABC 2 2", [] { return Text::Func_CutSides("ABC", 2, 2); }, "" },
        { "Middle ABC -2 2", [] { return Text::Func_Middle("ABC", -2, 2); }, "AB" },
        { "Middle ABC 5 1", [] { return Text::Func_Middle("ABC", 5, 1); }, "" },
        { "Middle ABCDEF 2", [] { return Text::Func_Middle("ABCDEF", 2); }, "CDEF" },
        { "Middle ABC 1 -1", [] { return Text::Func_Middle("ABC", 1, -1); }, "" },
        { "Length of a two-byte character", [] { return N(Text::Func_Length("\xC3\xA9x")); }, "3" },
        { "Left cuts a character", [] { return Text::Func_Left("\xC3\xA9x", 1); }, "\xC3" },
    });
}

TEST(Text, PortionCutsNeedTheWholePortion)
{
    RunCases({
        { "CutPortionSides aba ab ba", [] { return Text::Func_CutPortionSides("aba", "ab", "ba"); }, "" },
        { "CutPortionSides {a,b} { }", [] { return Text::Func_CutPortionSides("{a,b}", "{", "}"); }, "a,b" },
        { "CutPortionSides {a { }", [] { return Text::Func_CutPortionSides("{a", "{", "}"); }, "{a" },
        { "CutPortionLeft abc AB false", [] { return Text::Func_CutPortionLeft("abc", "AB", false); }, "c" },
        { "CutPortionLeft abc AB", [] { return Text::Func_CutPortionLeft("abc", "AB"); }, "abc" },
        { "CutPortionRight abc BC false", [] { return Text::Func_CutPortionRight("abc", "BC", false); }, "a" },
        { "CutPortionRight abc abcd", [] { return Text::Func_CutPortionRight("abc", "abcd"); }, "abc" },
        { "CutPortionLeft abc empty", [] { return Text::Func_CutPortionLeft("abc", ""); }, "abc" },
    });
}

TEST(Text, TrimmingUsesTheSetUpToItsFirstZero)
{
    RunCases({
        { "TrimLeft default", [] { return Text::Func_TrimLeft(" \t\n\r\f\vA \v"); }, "A \v" },
        { "TrimRight default", [] { return Text::Func_TrimRight(" A \t\n\r\f\v"); }, " A" },
        { "TrimSides all set bytes", [] { return Text::Func_TrimSides(" \t \n"); }, "" },
        { "TrimSides own set", [] { return Text::Func_TrimSides("xxAxyx", "xy"); }, "A" },
        { "TrimSides empty set", [] { return Text::Func_TrimSides("  A  ", ""); }, "  A  " },
        { "TrimSides set cut at zero", [] { return Text::Func_TrimSides("xyAyx", String("x\0y", 3)); }, "yAy" },
        { "TrimSides keeps inner space", [] { return Text::Func_TrimSides("  a b  "); }, "a b" },
    });
}

TEST(Text, ComparisonWithAndWithoutCase)
{
    RunCases({
        { "Compare abc 3 empty", [] { return B(Text::Func_Compare("abc", 3, "")); }, "true" },
        { "Compare abc 4 empty", [] { return B(Text::Func_Compare("abc", 4, "")); }, "false" },
        { "Compare abc 2 cd", [] { return B(Text::Func_Compare("abc", 2, "cd")); }, "false" },
        { "Compare abc -1 a", [] { return B(Text::Func_Compare("abc", -1, "a")); }, "false" },
        { "Compare abc 1 BC false", [] { return B(Text::Func_Compare("abc", 1, "BC", false)); }, "true" },
        { "Compare abc 1 BC", [] { return B(Text::Func_Compare("abc", 1, "BC")); }, "false" },
        { "EndsWith a abc", [] { return B(Text::Func_EndsWith("a", "abc")); }, "false" },
        { "EndsWith ABC bc false", [] { return B(Text::Func_EndsWith("ABC", "bc", false)); }, "true" },
        { "Equals ABC abc false", [] { return B(Text::Func_Equals("ABC", "abc", false)); }, "true" },
        { "Equals ABC abc", [] { return B(Text::Func_Equals("ABC", "abc")); }, "false" },
        // Without case the texts end at their first zero byte.
        { "Equals a\\0x A false", [] { return B(Text::Func_Equals(String("a\0x", 3), "A", false)); }, "true" },
        { "Equals a\\0x a", [] { return B(Text::Func_Equals(String("a\0x", 3), "a")); }, "false" },
        { "Equals high bytes keep case", [] { return B(Text::Func_Equals("\xC3\xA9", "\xC3\x89", false)); }, "false" },
        { "Surrounds [a] [ ]", [] { return B(Text::Func_Surrounds("[a]", "[", "]")); }, "true" },
        { "Surrounds [a [ ]", [] { return B(Text::Func_Surrounds("[a", "[", "]")); }, "false" },
    });
}

TEST(Text, FindSearchesForwardOrBackwardFromStart)
{
    RunCases({
        { "Find abcabc bc 0 reverse", [] { return N(Text::Func_Find("abcabc", "bc", 0, true, true)); }, "-1" },
        { "Find abcabc bc 6 reverse", [] { return N(Text::Func_Find("abcabc", "bc", 6, true, true)); }, "4" },
        { "Find abcabc bc 3 reverse", [] { return N(Text::Func_Find("abcabc", "bc", 3, true, true)); }, "1" },
        { "Find abcabc bc 2", [] { return N(Text::Func_Find("abcabc", "bc", 2)); }, "4" },
        { "Find abc empty 2", [] { return N(Text::Func_Find("abc", "", 2)); }, "2" },
        { "Find abc empty 4", [] { return N(Text::Func_Find("abc", "", 4)); }, "-1" },
        { "Find abc empty 9 reverse", [] { return N(Text::Func_Find("abc", "", 9, true, true)); }, "3" },
        { "Find ABC b 0 false", [] { return N(Text::Func_Find("ABC", "b", 0, false)); }, "1" },
        { "Find ABC b", [] { return N(Text::Func_Find("ABC", "b")); }, "-1" },
        { "Find abc c -5", [] { return N(Text::Func_Find("abc", "c", -5)); }, "2" },
        { "Find abc abcd", [] { return N(Text::Func_Find("abc", "abcd")); }, "-1" },
        { "Contains abc empty", [] { return B(Text::Func_Contains("abc", "")); }, "true" },
        { "Contains aBc BC false", [] { return B(Text::Func_Contains("aBc", "bC", false)); }, "true" },
    });
}

TEST(Text, ReplaceNeverMatchesInsertedText)
{
    RunCases({
        { "Replace aAa a b false", [] { return Text::Func_Replace("aAa", "a", "b", false); }, "bbb" },
        { "Replace aaa a aa", [] { return Text::Func_Replace("aaa", "a", "aa"); }, "aaaaaa" },
        { "Replace aaaa aa b", [] { return Text::Func_Replace("aaaa", "aa", "b"); }, "bb" },
        { "Replace xAbx ab Q false", [] { return Text::Func_Replace("xAbx", "aB", "Q", false); }, "xQx" },
        { "Replace keeps replacement case", [] { return Text::Func_Replace("ab", "A", "Zz", false); }, "Zzb" },
        { "Replace empty search", [] { return Text::Func_Replace("abc", "", "x"); }, "abc" },
        { "Replace no match", [] { return Text::Func_Replace("abc", "d", "x"); }, "abc" },
    });
}

TEST(Text, SplitHonoursTheLimit)
{
    RunCases({
        { "Split a,b,,c ,", [] { return List(Text::Func_Split("a,b,,c", ",")); }, "[a|b||c]" },
        { "Split a,b,c , true 2", [] { return List(Text::Func_Split("a,b,c", ",", true, 2)); }, "[a|b,c]" },
        { "Split a,b,c , true 3", [] { return List(Text::Func_Split("a,b,c", ",", true, 3)); }, "[a|b|c]" },
        { "Split a,b,c , true 9", [] { return List(Text::Func_Split("a,b,c", ",", true, 9)); }, "[a|b|c]" },
        { "Split a,b,c , true 1", [] { return List(Text::Func_Split("a,b,c", ",", true, 1)); }, "[a,b,c]" },
        { "Split empty ,", [] { return List(Text::Func_Split("", ",")); }, "[]" },
        { "Split abc , true 0", [] { return N(int32_t(Text::Func_Split("abc", ",", true, 0).size())); }, "0" },
        { "Split aXbxc x false", [] { return List(Text::Func_Split("aXbxc", "x", false)); }, "[a|b|c]" },
        { "Split aXbxc x", [] { return List(Text::Func_Split("aXbxc", "x")); }, "[aXb|c]" },
        { "Split a--b -- ", [] { return List(Text::Func_Split("a--b--", "--")); }, "[a|b|]" },
        { "Split abc empty separator", [] { return List(Text::Func_Split("abc", "")); }, "[abc]" },
    });
    EXPECT_EQ(Text::Func_Split("", ",").size(), 1u);
}

TEST(Text, JoinAndLongestCommonPrefix)
{
    RunCases({
        { "Join empty", [] { return Text::Func_Join({}, ","); }, "" },
        { "Join a b c",
            [] {
                return Text::Func_Join({ "a", "b", "c" }, ", ");
            },
            "a, b, c" },
        { "Join one", [] { return Text::Func_Join({ "a" }, ","); }, "a" },
        { "LCP none", [] { return Text::Func_LongestCommonPrefix({}); }, "" },
        { "LCP one", [] { return Text::Func_LongestCommonPrefix({ "only" }); }, "only" },
        { "LCP inter",
            [] {
                return Text::Func_LongestCommonPrefix({ "interview", "internet", "interval" });
            },
            "inter" },
        { "LCP disjoint",
            [] {
                return Text::Func_LongestCommonPrefix({ "abc", "xbc" });
            },
            "" },
        { "LCP high bytes",
            [] {
                return Text::Func_LongestCommonPrefix({ "a\xC3\xA9", "a\xC3\xA8", "a\xC3" });
            },
            "a\xC3" },
    });
}

TEST(Text, CaseMappingChangesOnlyAsciiLetters)
{
    EXPECT_EQ(Text::Func_CaseUpper("abc \xC3\xA9z1"), "ABC \xC3\xA9Z1");
    EXPECT_EQ(Text::Func_CaseLower("ABC \xC3\x89Z1"), "abc \xC3\x89z1");
}

TEST(Text, FormatUnitsScalesByThousands)
{
    RunCases({
        { "999 auto", [] { return Text::Func_FormatUnits(999, Units::E_Memory_Auto1000); }, "999 B" },
        { "1000 auto", [] { return Text::Func_FormatUnits(1000, Units::E_Memory_Auto1000); }, "1 kB" },
        { "1500000 auto no units", [] { return Text::Func_FormatUnits(1500000, Units::E_Memory_Auto1000, false); },
            "1.5" },
        { "-5000 auto", [] { return Text::Func_FormatUnits(-5000, Units::E_Memory_Auto1000); }, "-5000 B" },
        { "2e12 auto", [] { return Text::Func_FormatUnits(2000000000000, Units::E_Memory_Auto1000); }, "0 PB" },
        { "999999999999 auto", [] { return Text::Func_FormatUnits(999999999999, Units::E_Memory_Auto1000); },
            "1000 GB" },
        { "5 none", [] { return Text::Func_FormatUnits(5, Units::E_None); }, "5" },
        { "-5 none", [] { return Text::Func_FormatUnits(-5, Units::E_None, true); }, "-5" },
        { "5000000 bytes", [] { return Text::Func_FormatUnits(5000000, Units::E_Memory_Auto1024); }, "5000000 B" },
        { "1500 kB", [] { return Text::Func_FormatUnits(1500, Units::E_Memory_kB); }, "1.5 kB" },
        { "2000 kB", [] { return Text::Func_FormatUnits(2000, Units::E_Memory_kB); }, "2 kB" },
        { "999999 kB", [] { return Text::Func_FormatUnits(999999, Units::E_Memory_kB); }, "1000 kB" },
        { "1234567 MB", [] { return Text::Func_FormatUnits(1234567, Units::E_Memory_MB); }, "1.23 MB" },
        { "3e9 GB", [] { return Text::Func_FormatUnits(3000000000, Units::E_Memory_GB, false); }, "3" },
        { "4e12 TB", [] { return Text::Func_FormatUnits(4000000000000, Units::E_Memory_TB); }, "4 TB" },
        { "5e15 PB", [] { return Text::Func_FormatUnits(5000000000000000, Units::E_Memory_PB); }, "5 PB" },
        { "max long", [] { return Text::Func_FormatUnits(INT64_MAX, Units::E_None); }, "9223372036854775807" },
    });
}

TEST(Text, FormatUnitsRefusesOtherUnits)
{
    for (int32_t units : { 8, 9, 12, 13, -1 }) {
        SCOPED_TRACE(units);
        QEN::LogCapture log;
        EXPECT_EQ(Text::Func_FormatUnits(5, Units(units)), "");
        ASSERT_EQ(log.Count(), 1u) << log.Text();
        EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Specified units are not supported.")) << log.Text();
    }
}

} // namespace
