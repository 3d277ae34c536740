// The process-wide intern table.
#include "Base/InternedString.h"

#include <gtest/gtest.h>

#include <unordered_set>

// Exercises the table that turns texts into small index handles and back. The table outlives each
// test in the process, so the tests use texts of their own and compare indices with each other,
// not with fixed numbers.
TEST(InternedString, EqualTextsGetEqualHandles)
{
    QEN::InternedString first = QEN::InternString("interned text one");
    QEN::InternedString again = QEN::InternString(std::string("interned text ") + "one");
    EXPECT_EQ(first, again);
    EXPECT_EQ(first.Get(), "interned text one");
    EXPECT_EQ(QEN::InternedString("interned text one"), first);
}

TEST(InternedString, EachNewTextTakesTheNextIndex)
{
    QEN::InternedString first = QEN::InternString("interned index a");
    QEN::InternedString second = QEN::InternString("interned index b");
    QEN::InternedString empty = QEN::InternString("");
    // Holds only while nothing else interns a new text between the two calls.
    EXPECT_EQ(second.index, first.index + 1);
    EXPECT_NE(empty, first);
    EXPECT_EQ(empty.Get(), "");
    // The length is passed because a plain literal would end at the NUL; the text must come back
    // with all three characters.
    EXPECT_EQ(QEN::InternString(std::string("a\0b", 3)).Get(), std::string("a\0b", 3));
}

TEST(InternedString, TextsStayInPlaceWhileTheTableGrows)
{
    // Only a reference is kept, so growth must not move stored texts: a move would leave it
    // dangling.
    const std::string& text = QEN::InternString("interned stable").Get();
    for (int i = 0; i < 5000; ++i)
        QEN::InternString("interned filler " + std::to_string(i));
    EXPECT_EQ(text, "interned stable");
}

TEST(InternedString, HashesByIndex)
{
    std::unordered_set<QEN::InternedString> set;
    set.insert(QEN::InternString("interned hash"));
    set.insert(QEN::InternString("interned hash"));
    EXPECT_EQ(set.size(), 1u);
    QEN::InternedString handle = QEN::InternString("interned hash");
    EXPECT_EQ(std::hash<QEN::InternedString>()(handle), handle.index);
}

TEST(InternedStringDeathTest, ABrokenHandleStopsTheProcess)
{
    // This style runs the test binary anew for the child instead of continuing from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QEN::InternedString broken;
    broken.index = 0xFFFFFFFFu;
    // The expected message is a regular expression, hence the escaped parentheses.
    EXPECT_EXIT(broken.Get(), ::testing::ExitedWithCode(1), "Failed assertion: index < table.texts.size\\(\\)");
}
