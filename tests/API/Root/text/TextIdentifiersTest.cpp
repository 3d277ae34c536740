// Identifiers, file names, e-mail addresses, list-literal items and the expression walk.
#include "API/Root/text/Text.h"

#include <gtest/gtest.h>

namespace {

using Root::Text;
using Walk = Root::Text::Enum_ExpressionWalkFlags;

// Each row pairs an input with its verdict. ASCII letters, digits and underscores pass, but a
// digit may not come first and an empty text fails. The two bytes of an accented letter fail as
// well.
TEST(Text, ValidatesIdentifiers)
{
    const std::pair<String, bool> cases[] = { { "_a1", true }, { "1a", false }, { "", false }, { "a b", false },
        { "Name", true }, { "_", true }, { "a-b", false }, { "caf\xC3\xA9", false }, { "a.b", false } };
    for (const auto& [text, expected] : cases) {
        // All rows share one expectation line, so the trace names the input that failed.
        SCOPED_TRACE(text);
        EXPECT_EQ(Text::Func_ValidateIdentifier(text), expected);
    }
}

TEST(Text, CleansIdentifiers)
{
    // Outer whitespace is dropped. An inner run becomes one underscore before a lowercase letter
    // ("a  b" gives "a_b") but vanishes before a capital or a digit ("a 1" gives "a1"). A leading
    // digit is replaced, not prefixed, and a two-byte letter gives two underscores.
    const std::pair<String, String> cases[] = { { "  my value  ", "my_value" }, { "hello world", "hello_world" },
        { "Hello World", "HelloWorld" }, { "3d view", "_d_view" }, { "a-b", "a_b" }, { "caf\xC3\xA9", "caf__" },
        { "", "" }, { " \t\n", "" }, { "a  b", "a_b" }, { "a 1", "a1" }, { "a\tb", "a_b" }, { "x_9", "x_9" } };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Text::Func_CleanIdentifier(text), expected);
    }
}

TEST(Text, NextIdentifierNameCountsUp)
{
    // A name without trailing digits gets 2. Otherwise the digits are read as a number and raised
    // by one, which loses leading zeros: "Item007" gives "Item8". An all-digit name gains an
    // underscore to stay an identifier, and counts may pass the 32-bit range.
    const std::pair<String, String> cases[]
        = { { "", "_" }, { "Node", "Node2" }, { "Node2", "Node3" }, { "Node09", "Node10" }, { "Button9", "Button10" },
              { "Item007", "Item8" }, { "7", "_8" }, { "007", "_8" }, { "a_", "a_2" }, { "x2147483647", "x2147483648" },
              { "x2147483648", "x2147483649" }, { "x99999999999999", "x100000000000000" }, { "000", "_1" } };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Text::Func_NextIdentifierName(text), expected);
    }
}

TEST(Text, ValidatesFileNames)
{
    // The split literals keep "b" from being read as another hex digit of the escape. The last row
    // passes its length because the text would otherwise end at the null byte and be the valid
    // name "a".
    const std::pair<String, bool> cases[] = { { "report.txt", true }, { " report.txt", false }, { "a..b", false },
        { ".", false }, { "a:b", false }, { "", false }, { "report.txt\t", false }, { "a/b", false }, { "a\\b", false },
        { "a<b", false }, { "a>b", false }, { "a\"b", false }, { "a|b", false }, { "a?b", false }, { "a*b", false },
        { "a\x1F"
          "b",
            false },
        { "CON", true }, { "trailing.", true }, { "caf\xC3\xA9", true },
        { "a\x7F"
          "b",
            true },
        { ".hidden", true }, { String("a\0b", 3), false } };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Text::Func_ValidateFilename(text), expected);
    }
}

TEST(Text, ValidatesEmailAddresses)
{
    // The last row has a valid address on each of its two lines, so it fails only if the check
    // covers the whole text.
    const std::pair<String, bool> cases[] = { { "a@b.c", true }, { "first.last@example.com", true }, { "a@b", false },
        { "a.b@c", false }, { "a @b.c", false }, { "a@b.c ", false }, { "@b.c", false }, { "a@.c", false },
        { "a@b.c.d", true }, { "", false }, { "a@b.c\nd@e.f", false } };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Text::Func_ValidateEmail(text), expected);
    }
}

TEST(Text, SplitTopLevelCutsAtOuterCommas)
{
    // Parentheses, braces and quotes hide commas, square brackets do not. An unmatched closer cuts
    // like a comma, pieces keep their spaces, and an empty text gives one empty piece.
    const std::pair<String, QEN::StringArray> cases[] = {
        { "1, 2, 3", { "1", " 2", " 3" } },
        { "f(a, b), {c, d}", { "f(a, b)", " {c, d}" } },
        { "\"x, y\", z", { "\"x, y\"", " z" } },
        { "a,", { "a", "" } },
        { "", { "" } },
        { "a)b,c", { "a", "b", "c" } },
        { "a}b", { "a", "b" } },
        { "[1, 2]", { "[1", " 2]" } },
        { "a.b:c", { "a.b:c" } },
        { "\"(\", x", { "\"(\"", " x" } },
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Text::SplitTopLevel(text), expected);
    }
}

TEST(Text, ExpressionWalkStopsWhereTheFlagsSay)
{
    struct WalkCase {
        String text;
        int32_t start;
        int32_t step;
        int32_t flags;
        int32_t expected;
    };
    // Kept as integers so that a row can combine flags, as symbol | scope does.
    const int32_t symbol = int32_t(Walk::E_stop_symbol);
    const int32_t bracket = int32_t(Walk::E_stop_bracket);
    const int32_t scope = int32_t(Walk::E_stop_scope);
    const int32_t comma = int32_t(Walk::E_stop_comma);
    const int32_t quote = int32_t(Walk::E_stop_quote);
    // The result is the last index before the stop: "abc def" from 0 with symbol stops at the
    // space, index 3, and gives 2. Stopping on the start itself gives start minus step, so "}x"
    // gives -1, while a negative start gives -2. Without the bracket flag a group is stepped over
    // whole, in both directions.
    const WalkCase cases[] = {
        { "abc", -1, 1, 0, -2 },
        { "abc", -3, -1, 0, -2 },
        { "abc def", 0, 1, 0, 6 },
        { "abc def", 0, 1, symbol, 2 },
        { "abc def", 6, -1, symbol, 4 },
        { "a.b.c", 0, 1, symbol, 4 },
        { "a.b.c", 0, 1, scope, 0 },
        { "a.b.c", 4, -1, scope, 4 },
        { "f(x, y)+1", 0, 1, symbol, 6 },
        { "f(x, y)+1", 0, 1, bracket, 0 },
        { "f(x, y)+1", 8, -1, symbol, 8 },
        { "f(x, y)+1", 6, -1, symbol, 0 },
        { "f(x, y)+1", 6, -1, bracket, 7 },
        { "g(a)) b", 0, 1, 0, 3 },
        { "x, y", 0, 1, comma, 0 },
        { "x, y", 0, 1, 0, 3 },
        { "{a, b}.c", 0, 1, symbol | scope, 5 },
        { "}x", 0, 1, 0, -1 },
        { "say \"a b\" x", 4, 1, 0, 10 },
        { "say \"a b\" x", 4, 1, quote, 3 },
        { "say \"a b\" x", 0, 1, symbol, 2 },
        { "a\"b", 0, 1, quote, 0 },
        { "abc", 5, 1, 0, 2 },
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.text + " from " + std::to_string(c.start) + " by " + std::to_string(c.step) + " flags "
            + std::to_string(c.flags));
        EXPECT_EQ(Text::ExpressionWalk(c.text, c.start, c.step, c.flags), c.expected);
    }
}

} // namespace
