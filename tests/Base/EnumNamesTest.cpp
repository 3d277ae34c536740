// Enum name conversions and the self-describing enums whose names are cut from their declarations.
#include "Base/EnumNames.h"

#include <gtest/gtest.h>

namespace {

// The position of a name is its value in the plain conversions and its bit number in the flag
// conversions.
const QEN::StringArray g_names { "Red", "Green", "Blue" };

} // namespace

TEST(EnumNames, NameToValueIsByteExactWithTheDefaultForNothing)
{
    // The default 9 lies outside the list, so it can't be mistaken for a match.
    struct Case {
        const char* name;
        int32_t value;
        bool found;
    } cases[] = { { "Green", 1, true }, { "green", 9, false }, { "", 9, false }, { "Blue ", 9, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as true so that a miss passes only if the call writes false.
        bool found = true;
        EXPECT_EQ(QEN::EnumValueFromName(g_names, c.name, 9, &found), c.value);
        EXPECT_EQ(found, c.found);
    }
    EXPECT_EQ(QEN::EnumNameOf(g_names, 2), "Blue");
    EXPECT_EQ(QEN::EnumNameOf(g_names, 3), "");
    EXPECT_EQ(QEN::EnumNameOf(g_names, -1), "");
}

TEST(EnumNames, FlagTextSkipsEmptyPiecesAndReportsUnknownOnes)
{
    // Red is 1, Green 2 and Blue 4, so "Red,Blue" gives 5. The start value is kept and the named
    // bits are added to it: 2 with "Blue" gives 6.
    struct Case {
        const char* text;
        uint64_t start;
        uint64_t value;
        size_t unknown;
    } cases[] = {
        { "Red,Blue", 0, 5, 0 },
        { ",,Red,,Blue,", 0, 5, 0 },
        { "Red,Purple", 0, 1, 1 },
        { "", 2, 2, 0 },
        { "Blue", 2, 6, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QEN::StringArray unknown;
        EXPECT_EQ(QEN::FlagsFromText(g_names, c.text, c.start, &unknown), c.value);
        EXPECT_EQ(unknown.size(), c.unknown);
    }
    EXPECT_EQ(QEN::FlagsToText(g_names, 0), "");
    EXPECT_EQ(QEN::FlagsToText(g_names, 7), "Red,Green,Blue");
}

TEST(EnumNames, SelfDescribingEnumCutsNamesAtBlanksAndEquals)
{
    static const char* const declarations[] = { "Nothing = 0", "Error", "End", "A=1" };
    static const int32_t values[] = { 0, 1, 2, 1 };
    QEN::SelfDescribingEnum names(declarations, values, 4);
    EXPECT_STREQ(names.NameAt(0), "Nothing");
    EXPECT_STREQ(names.NameAt(1), "Error");
    EXPECT_STREQ(names.NameAt(2), "End");
    EXPECT_STREQ(names.NameAt(3), "A");
    EXPECT_EQ(names.NameAt(4), nullptr);
    // Error and A both have the value 1; the earlier declaration wins. NameAt goes by position
    // instead, so it still reaches A.
    EXPECT_STREQ(names.NameOf(1), "Error");
    EXPECT_EQ(names.NameOf(5), nullptr);
    // Initializing after the names have been read must leave them as they were.
    names.Initialize();
    EXPECT_STREQ(names.NameAt(3), "A");
}
