// Regular expressions: whole-text match, first match, replacement, line anchors and bounded inputs.
#include "API/Root/text/Text.h"
#include "Base/LogCapture.h"
#include "Platform/StackThread.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>

namespace {

using Root::Text;

struct RegexCase {
    String text;
    String pattern;
    QEN::StringArray expected;
};

struct ReplaceCase {
    String text;
    String pattern;
    String format;
    String expected;
};

// Expected results from Python's re (with re.M) on the same ASCII inputs.
TEST(Text, RegexSearchFindsTheFirstMatch)
{
    const RegexCase cases[] = {
        { "x12y34", R"([0-9]+)", { "12" } },
        { "abc\ndef", R"(^d\w+)", { "def" } },
        { "abc\ndef", R"(c$)", { "c" } },
        { "foo bar", R"(\bbar\b)", { "bar" } },
        { "foobar", R"(\Bbar)", { "bar" } },
        { "aaa", R"(a*?)", { "" } },
        { "aaa", R"(a+?)", { "a" } },
        { "abcabc", R"((a|ab)(c|bcd))", { "abc", "ab", "c" } },
        { "xyz", R"((?=y)\w)", { "y" } },
        { "xyz", R"(x(?!y))", {} },
        { "abab", R"((ab)\1)", { "abab", "ab" } },
        { "a1_ -", R"([[:alpha:]][[:digit:]]\w\s)", { "a1_ " } },
        { "AbC", R"(abc)", {} },
        { "tab\there", R"(\S+\s\S+)", { "tab\there" } },
        { "aXbXc", R"(X(\w)X)", { "XbX", "b" } },
        { "2024-01-31", R"((\d{4})-(\d{2})-(\d{2}))", { "2024-01-31", "2024", "01", "31" } },
        { "no digits", R"(\d)", {} },
        { "aaaa", R"(a{2,3})", { "aaa" } },
        { "line1\nline2", R"(^line2$)", { "line2" } },
        // "." stops at both line-break bytes.
        { "b\rc b\nc bxc", R"(b.c)", { "bxc" } },
    };
    for (const RegexCase& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.pattern);
        EXPECT_EQ(Text::Func_RegexSearch(c.text, c.pattern), c.expected);
    }
}

TEST(Text, RegexMatchNeedsTheWholeText)
{
    const RegexCase cases[] = {
        { "ABC", R"(ABC)", { "ABC" } },
        { " ABC ", R"(ABC)", {} },
        { "Boop-555.9999-99-99.99-99-99.log", R"(Boop-555\.[0-9-.]+\.log)", { "Boop-555.9999-99-99.99-99-99.log" } },
        { "Boop-555.9999-99-99.99-99-99.log", R"(Boop-555\.\d{4}-\d{2}-\d{2}\.\d{2}-\d{2}-\d{2}\.log)",
            { "Boop-555.9999-99-99.99-99-99.log" } },
        { "ab", R"((a)(x)?b)", { "ab", "a", "" } },
        { "abc", R"(a|abc)", { "abc" } },
        { "a\nb", R"(a$\n^b)", { "a\nb" } },
        { "key=value", R"((\w+)=(\w*))", { "key=value", "key", "value" } },
        { "key=", R"((\w+)=(\w*))", { "key=", "key", "" } },
    };
    for (const RegexCase& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.pattern);
        EXPECT_EQ(Text::Func_RegexMatch(c.text, c.pattern), c.expected);
    }
}

TEST(Text, RegexReplaceFollowsTheReplacementRules)
{
    const ReplaceCase cases[] = {
        { "a1b22", R"([0-9]+)", R"(<$&>)", "a<1>b<22>" },
        { "abc", R"()", R"(-)", "-a-b-c-" },
        { "John Smith", R"((\w+)\s(\w+))", R"($2, $1)", "Smith, John" },
        { "x", R"(x)", R"($$)", "$" },
        { "aaa", R"(a*)", R"(<$&>)", "<aaa><>" },
        { "l1\nl2", R"(^)", R"(> )", "> l1\n> l2" },
        // The texts before and after the match are those of the whole input.
        { "a.b.c", R"(\.)", R"([$`|$'])", "a[a|b.c]b[a.b|c]c" },
        // References to groups that do not exist, and a lone "$" at the end, stay as they are.
        { "x", R"(x)", R"($3$0$)", "$3$0$" },
        { "abcdefghijk", R"((a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k))", R"($11$10$1$12)", "kjaa2" },
        { "no match", R"(\d)", R"(#)", "no match" },
        // Empty matches past the start see the byte before them.
        { "ab cd", R"(\b)", R"(|)", "|ab| |cd|" },
        { "a\nb", R"($)", R"(|)", "a|\nb|" },
        { "xaay", R"(a*)", R"(<$&>)", "<>x<aa><>y<>" },
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.pattern + " / " + c.format);
        EXPECT_EQ(Text::Func_RegexReplace(c.text, c.pattern, c.format), c.expected);
    }
}

TEST(Text, BadPatternsAreLoggedAndGiveNothing)
{
    // The last three hold numbers the library's parser would overflow on.
    for (const char* pattern :
        { "(", "[a-", "a{2,1}", "*a", "(?<name>a)", "\\77577777577777", "a{99999999999}", "a{1,12345678901}" }) {
        SCOPED_TRACE(pattern);
        QEN::LogCapture log;
        EXPECT_TRUE(Text::Func_RegexMatch("a", pattern).empty());
        EXPECT_TRUE(Text::Func_RegexSearch("a", pattern).empty());
        EXPECT_EQ(Text::Func_RegexReplace("a", pattern, "b"), "a");
        ASSERT_EQ(log.Count(), 3u) << log.Text();
        for (const QEN::LogRecord& entry : log.Entries()) {
            EXPECT_EQ(entry.level, Root::Enum_LogLevel::E_Error);
            EXPECT_EQ(entry.message.rfind(String("Regular expression '") + pattern + "' failed: ", 0), 0u)
                << log.Text();
        }
    }
}

TEST(Text, LongDigitRunsOutsideCountsAreLiterals)
{
    EXPECT_EQ(Text::Func_RegexSearch("x12345678901y", "12345678901"), QEN::StringArray { "12345678901" });
    EXPECT_EQ(Text::Func_RegexSearch("a\\12345678901", "\\\\12345678901"), QEN::StringArray { "\\12345678901" });
}

TEST(Text, LongInputsAreMatchedOnADeepStack)
{
    // Far beyond what the matcher's recursion could take on an ordinary thread stack.
    const String text(60000, 'a');
    EXPECT_EQ(Text::Func_RegexMatch(text, "(a|b)*").size(), 2u);
    EXPECT_EQ(Text::Func_RegexReplace(text + "b", "a+", "x"), "xb");
}

// A match deeper than the small in-place limit runs on the calling thread when its stack holds it, and on a
// thread of its own from a thread with little room: the answers are the same.
TEST(Text, DeepMatchesRunWhereTheStackHoldsThem)
{
    // A test's main thread has megabytes of stack; a thread made with 600 KiB has less than that.
    const size_t room = Platform::StackRoomLeft();
    EXPECT_GT(room, size_t(2) << 20);
    const String text(3000, 'a');
    const QEN::StringArray here = Text::Func_RegexMatch(text, "(a|b)*");
    size_t threadRoom = 0;
    QEN::StringArray there;
    ASSERT_TRUE(Platform::RunWithStack(size_t(600) << 10, [&] {
        threadRoom = Platform::StackRoomLeft();
        there = Text::Func_RegexMatch(text, "(a|b)*");
    }));
    EXPECT_GT(threadRoom, size_t(300) << 10);
    EXPECT_LT(threadRoom, size_t(600) << 10);
    ASSERT_EQ(here.size(), 2u);
    EXPECT_EQ(here[0], text);
    EXPECT_EQ(there, here);
}

TEST(Text, NestedRepeatsRunOutOfStepsInsteadOfBacktrackingForever)
{
    // Each of these tries about 2^40 ways before failing.
    const String text = String(40, 'a') + "!";
    auto failure = [](const String& pattern) {
        return "Regular expression '" + pattern + "' failed: the match takes too many steps (nested repeats?)";
    };
    for (const char* pattern : { "(a+)+b", "(a*)*b", "(a|aa)+$", "(?:a?){40}a{40}b" }) {
        SCOPED_TRACE(pattern);
        QEN::LogCapture log;
        EXPECT_TRUE(Text::Func_RegexSearch(text, pattern).empty());
        ASSERT_EQ(log.Count(), 1u) << log.Text();
        EXPECT_EQ(log.Entries()[0].message, failure(pattern));
    }
    QEN::LogCapture log;
    EXPECT_TRUE(Text::Func_RegexMatch(text, "(a+)+b").empty());
    EXPECT_EQ(Text::Func_RegexReplace(text, "(a+)+b", "x"), text);
    ASSERT_EQ(log.Count(), 2u) << log.Text();
    EXPECT_EQ(log.Entries()[1].message, failure("(a+)+b"));

    // The same patterns over texts they match stay fast.
    EXPECT_EQ(Text::Func_RegexSearch(String(40, 'a') + "b", "(a+)+b").size(), 2u);
    EXPECT_EQ(Text::Func_RegexReplace(String(50000, 'a'), "(a|b)+", "x"), "x");
}

TEST(Text, InputsTooLargeForThePatternAreRefused)
{
    const String text(3000000, 'a');
    QEN::LogCapture log;
    EXPECT_TRUE(Text::Func_RegexMatch(text, "(a|b)*").empty());
    EXPECT_EQ(Text::Func_RegexReplace(text, "a", "b"), text);
    ASSERT_EQ(log.Count(), 2u) << log.Text();
    EXPECT_TRUE(log.Contains(
        Root::Enum_LogLevel::E_Error, "Regular expression input of 3000000 bytes is too large for the pattern."))
        << log.Text();

    log.Clear();
    EXPECT_TRUE(Text::Func_RegexSearch("a", String(5000, 'a')).empty());
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Regular expression pattern is longer than 4096 bytes."))
        << log.Text();
    // Counted repeats weigh by their counts: a short pattern that expands to many states takes less text.
    log.Clear();
    EXPECT_TRUE(Text::Func_RegexSearch(String(20000, 'a'), "(?:(?:a?){1000})*b").empty());
    EXPECT_EQ(log.Count(), 1u) << log.Text();
}

// Every byte, for the classes to be checked against each.
String AllBytes()
{
    String text;
    for (int c = 0; c < 256; ++c)
        text += char(c);
    return text;
}

// The player compiles with traits of its own; what a pattern means must stay what it means with the standard
// library's default traits, which compute the results here.
TEST(Text, RegexResultsEqualThoseOfTheStandardTraits)
{
    const char* const patterns[] = {
        // Classes, alone and in brackets.
        R"(\d+)",
        R"(\w+)",
        R"(\s+)",
        R"(\D+)",
        R"(\W+)",
        R"(\S+)",
        R"([\d\s]+)",
        R"([^\w.]+)",
        R"([\W\d])",
        R"([\D])",
        ".",
        ".+",
        "[.]",
        // Ranges and negations.
        "[a-f0-9]+",
        "[^a-z]+",
        "[0-9-.]+",
        "[-a]",
        R"([a\-z]+)",
        "[^\\x00-\\x7f]+",
        "[\\x80-\\xff]",
        // Named classes, equivalence classes and collating elements.
        "[[:alpha:]]+",
        "[[:alnum:]_]+",
        "[[:blank:]]",
        "[[:cntrl:]]+",
        "[[:digit:][:upper:]]+",
        "[[:graph:]]+",
        "[[:lower:]]+",
        "[[:print:]]+",
        "[[:punct:]]+",
        "[[:space:]]+",
        "[[:upper:]]+",
        "[[:xdigit:]]+",
        "[^[:punct:][:space:]]+",
        "[[:w:]]+",
        "[[:d:]]",
        "[[:s:]]+",
        "[[:ALPHA:]]",
        "[[=a=]]",
        "[[=A=]]+",
        "[[.hyphen.]]+",
        "[[.a.]-c]+",
        "[[.NUL.]]",
        "[[.tilde.][.space.]]",
        // Anchors at line ends, word boundaries.
        R"(^\w+$)",
        "^$",
        "^",
        "$",
        R"(\bb)",
        R"(\B.)",
        R"(^\s*$)",
        // Counted repeats.
        "a{2}",
        "a{2,}",
        "a{1,3}?",
        R"(\d{4}-\d{2})",
        "(?:ab){2}",
        "a{10}",
        "a{0}b",
        R"(\w{3,5})",
        // Back-references, also to groups that took no part.
        R"((a)\1)",
        R"((\w)\1)",
        R"((a*)b\1)",
        R"((\w+)\s\1)",
        R"((x)?\1y)",
        R"((a)|\1b)",
        // Alternation and look-ahead.
        "a|ab|abc",
        "(a|b)+",
        "x(?=y)|z",
        "(?!a).",
        "(=)|(==)",
        // Escapes that read digits.
        R"(\x41)",
        R"(\x4A)",
        R"(\x4f)",
        R"(\u00E9)",
        R"(\u0041)",
        R"(\cJ)",
        R"(\t|\n|\r|\f|\v)",
        R"(\0)",
        R"(\x4g)",
        // The patterns the player itself uses.
        "ABC",
        R"(Boop-555\.[0-9-.]+\.log)",
        R"(Boop-555\.\d{4}-\d{2}-\d{2}\.\d{2}-\d{2}-\d{2}\.log)",
        R"(^\S+@\S+\.\S+$)",
        R"((^|[^!><+\-\/\|\&\%\^=])=($|[^=]))",
        // Patterns the library refuses, through the traits and otherwise.
        "[[:foo:]]",
        "[[.foo.]]",
        "[[=foo=]]",
        "[z-a]",
        "a{2,1}",
        "(",
        "\\",
        R"([\d-z])",
        R"(\c)",
        "[[:alpha:]-z]",
        "[[:",
        "[[.a",
    };
    const String texts[] = { "", "abc", "ABC", " ABC ", "Hello, World_42!", "a\nb\r\nc\td\fe\vf", "aaaa", "abab",
        "aa b aa", "x=y", "a==b", "user@example.com", "Boop-555.9999-99-99.99-99-99.log", "\xe9t\xc3\xa9 caf\xe9",
        "xy z~ -", AllBytes() };
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        std::optional<std::regex> expression;
        String error;
        try {
            expression.emplace(pattern, std::regex::ECMAScript | std::regex::multiline);
        } catch (const std::regex_error& failure) {
            error = failure.what();
        }
        if (!expression) {
            QEN::LogCapture log;
            EXPECT_TRUE(Text::Func_RegexMatch("a", pattern).empty());
            EXPECT_TRUE(Text::Func_RegexSearch("a", pattern).empty());
            EXPECT_EQ(Text::Func_RegexReplace("a", pattern, "b"), "a");
            ASSERT_EQ(log.Count(), 3u) << log.Text();
            for (const QEN::LogRecord& entry : log.Entries())
                EXPECT_EQ(entry.message, String("Regular expression '") + pattern + "' failed: " + error);
            continue;
        }
        const String format = expression->mark_count() > 0 ? "<$&|$1>" : "<$&>";
        for (const String& text : texts) {
            SCOPED_TRACE(::testing::PrintToString(text));
            QEN::LogCapture log;
            const QEN::StringArray match = Text::Func_RegexMatch(text, pattern);
            const QEN::StringArray search = Text::Func_RegexSearch(text, pattern);
            const String replaced = Text::Func_RegexReplace(text, pattern, format);
            EXPECT_EQ(log.Count(), 0u) << log.Text();
            auto groups = [](const std::smatch& found) {
                QEN::StringArray result;
                for (const auto& group : found)
                    result.push_back(group.str());
                return result;
            };
            std::smatch found;
            EXPECT_EQ(match, std::regex_match(text, found, *expression) ? groups(found) : QEN::StringArray());
            EXPECT_EQ(search, std::regex_search(text, found, *expression) ? groups(found) : QEN::StringArray());
            EXPECT_EQ(replaced, std::regex_replace(text, *expression, format));
        }
    }
}

} // namespace
