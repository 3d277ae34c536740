// Option declarations, command-line forms and resource-file lines.
#include "Engine/OptionParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using QEN::OptionParser;

namespace {

// Holds argument texts the way main receives them.
struct Arguments {
    // Takes the list by value and moves it in, so the structure owns the characters that the
    // parser gets pointers to.
    explicit Arguments(std::vector<std::string> texts)
        : texts(std::move(texts))
    {
        // The parameter hides the member and has been moved from, so this-> is needed to reach the
        // stored strings. The pointers are taken after the move because moving a short string can
        // change its address.
        for (std::string& text : this->texts)
            pointers.push_back(text.data());
    }
    int Count() const { return static_cast<int>(pointers.size()); }
    char** Texts() { return pointers.data(); }

    std::vector<std::string> texts;
    // Points into the strings of texts, so changing or growing that list after construction would
    // leave these pointers stale.
    std::vector<char*> pointers;
};

// Turns a null value into a visible marker, since a std::string can't be built from null, and
// makes the comparisons go by content, not by address.
std::string ValueOf(const char* value)
{
    return value ? value : "<null>";
}

} // namespace

TEST(OptionParser, ValueOptionTakesEveryCommandLineForm)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* expected;
    };
    // The value may be the next argument, follow an equals sign, or be attached to the character,
    // with or without a blank. An option at the end of the line has no value and stays null, and
    // so does a name written without a prefix.
    const Case cases[] = {
        { { "app", "--size", "12" }, "12" },
        { { "app", "--size=12" }, "12" },
        { { "app", "-s", "12" }, "12" },
        { { "app", "-s12" }, "12" },
        { { "app", "-s 12" }, "12" },
        { { "app", "-s=12" }, "12" },
        { { "app", "--size" }, "<null>" },
        { { "app", "-s" }, "<null>" },
        { { "app", "size", "12" }, "<null>" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.arguments.back());
        OptionParser parser;
        // One declaration carries both a name and a character. Whichever form the command line
        // used, the value must be found under both.
        parser.SetOption("size", 's');
        Arguments arguments(item.arguments);
        parser.ProcessCommandArgs(arguments.Count(), arguments.Texts());
        EXPECT_EQ(ValueOf(parser.GetValue("size")), item.expected);
        EXPECT_EQ(ValueOf(parser.GetValue('s')), item.expected);
    }
}

TEST(OptionParser, FlagsSetTogetherAfterOnePrefix)
{
    OptionParser parser;
    parser.AddOption('a');
    parser.AddOption('b');
    parser.AddOption('c');
    // One argument sets two flags. The third is declared but not given, which shows that a
    // declaration alone doesn't set a flag.
    Arguments arguments({ "app", "-ab" });
    parser.ProcessCommandArgs(arguments.Count(), arguments.Texts());
    EXPECT_TRUE(parser.GetFlag('a'));
    EXPECT_TRUE(parser.GetFlag('b'));
    EXPECT_FALSE(parser.GetFlag('c'));
}

TEST(OptionParser, StartupLogOptionIsAcceptedInEveryForm)
{
    // A name longer than one character is accepted after a single prefix too, and text after an
    // equals sign on a flag raises no message.
    for (const char* text : { "-log", "--log", "--log=anything" }) {
        SCOPED_TRACE(text);
        OptionParser parser(10, 10);
        parser.AddOption("log");
        Arguments arguments({ "qen", text });
        // Capturing has to start before parsing, or a message printed by the parser would be
        // missed.
        testing::internal::CaptureStdout();
        parser.ProcessCommandArgs(arguments.Count(), arguments.Texts());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // The option must not be counted as a plain argument as well.
        EXPECT_EQ(parser.GetArgumentCount(), 0);
        EXPECT_TRUE(parser.HasOptions());
    }
}

TEST(OptionParser, PlainArgumentsBeyondTheMaximumAreDropped)
{
    OptionParser parser;
    parser.AddOption("x");
    Arguments arguments({ "app", "one", "--x", "two", "three" });
    // The limit of 2 counts plain arguments, not the option between them: "one" and "two" are kept
    // and "three" is dropped. As a flag, --x doesn't take "two" as its value.
    parser.ProcessCommandArgs(arguments.Count(), arguments.Texts(), 2);
    ASSERT_EQ(parser.GetArgumentCount(), 2);
    EXPECT_STREQ(parser.GetArgument(0), "one");
    EXPECT_STREQ(parser.GetArgument(1), "two");
    // An index at or past the count gives null.
    EXPECT_EQ(parser.GetArgument(2), nullptr);
    EXPECT_TRUE(parser.GetFlag("x"));
}

TEST(OptionParser, VerboseModeReportsUnknownOptions)
{
    OptionParser parser;
    parser.SetVerbose();
    parser.AddOption("known");
    // Declared for resource files, so the command line must report it as unknown.
    parser.SetFileOption("fileonly");
    Arguments arguments({ "app", "--other=1", "--fileonly", "-z" });
    testing::internal::CaptureStdout();
    parser.ProcessCommandArgs(arguments.Count(), arguments.Texts());
    // An unknown option with an equals sign gives two lines, first the name alone and then the
    // whole text: "other", then "other=1". The comparison is exact, so the order of the messages
    // matters as well.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "Unknown command argument option : other\n"
        "Unknown command argument option : other=1\n"
        "Unknown command argument option : fileonly\n"
        "Unknown command argument option : z\n");
    EXPECT_EQ(parser.GetValue("fileonly"), nullptr);
}

TEST(OptionParser, CharacterZeroNeverNamesAnOption)
{
    OptionParser parser;
    // Even a declared '0' isn't set by -0.
    parser.AddOption('0');
    Arguments arguments({ "app", "-0" });
    parser.ProcessCommandArgs(arguments.Count(), arguments.Texts());
    EXPECT_FALSE(parser.GetFlag('0'));
}

// With no option declared, even a plain argument isn't gathered, unlike in the test of the
// maximum, which declares one first.
TEST(OptionParser, WithoutDeclarationsNothingIsProcessed)
{
    OptionParser parser;
    Arguments arguments({ "app", "plain" });
    parser.ProcessCommandArgs(arguments.Count(), arguments.Texts());
    EXPECT_EQ(parser.GetArgumentCount(), 0);
    EXPECT_EQ(parser.GetValue("plain"), nullptr);
}

TEST(OptionParser, ResourceFileLines)
{
    OptionParser parser;
    // The declarations differ in where an option may come from: width and v are read from the file
    // here, height and last are for files, depth is for the command line.
    parser.SetOption("width");
    parser.SetFileOption("height");
    parser.SetCommandOption("depth");
    parser.SetFileFlag("quiet");
    parser.AddOption('v');
    parser.SetFileOption("last");
    // A value follows a colon, and the blanks around it aren't part of the value, so width reads
    // as "640". A line starting with # is skipped, and a flag stands alone on its line.
    parser.ProcessResourceText("width : 640\n"
                               "#height : 480\n"
                               "depth : 3\n"
                               "quiet\n"
                               "v\n"
                               "last : 1");
    EXPECT_EQ(ValueOf(parser.GetValue("width")), "640");
    EXPECT_EQ(ValueOf(parser.GetValue("height")), "<null>");
    EXPECT_EQ(ValueOf(parser.GetValue("depth")), "<null>");
    EXPECT_TRUE(parser.GetFlag("quiet"));
    EXPECT_TRUE(parser.GetFlag('v'));
    // A last line without its line feed is not read.
    EXPECT_EQ(ValueOf(parser.GetValue("last")), "<null>");
}

TEST(OptionParser, FileOnlyOptionsAreUnknownOnTheCommandLine)
{
    OptionParser parser;
    parser.SetFileFlag("quiet");
    parser.SetCommandFlag("loud");
    Arguments arguments({ "app", "--quiet" });
    // Each flag is offered through the source it wasn't declared for, so neither may be set.
    parser.ProcessCommandArgs(arguments.Count(), arguments.Texts());
    parser.ProcessResourceText("loud\n");
    EXPECT_FALSE(parser.GetFlag("quiet"));
    EXPECT_FALSE(parser.GetFlag("loud"));
}

TEST(OptionParser, ResourceFileThatCannotBeReadChangesNothing)
{
    OptionParser parser;
    parser.SetOption("width");
    // A failed read is reported by the return value, and the declared option keeps its null value.
    EXPECT_FALSE(parser.ProcessResourceFile("/nonexistent/options.txt"));
    EXPECT_EQ(parser.GetValue("width"), nullptr);
}

TEST(OptionParser, UsageIsPrintedOnce)
{
    OptionParser parser;
    parser.AddUsage("Usage: app [options]");
    parser.AddUsage("  --log");
    // The capture spans both calls, so a second printing would show up as repeated text. The
    // expected output has one blank line before the usage lines and one after.
    testing::internal::CaptureStdout();
    parser.PrintUsage();
    parser.PrintUsage();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nUsage: app [options]\n  --log\n\n");
}
