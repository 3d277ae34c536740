// Theme files: sections, keys, comments and the typed look-ups with their defaults.
#include "Toolkit/ThemeFile.h"

#include "Toolkit/ScratchPath.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Toolkit;

namespace {

// Writes small theme files to a scratch path and reads them back through gui_theme_file. Parse
// does both steps; the tests then query the sections by plain look-up or through the typed
// getters, which turn text into colours, sizes and rectangles and answer the caller's fallback
// when the text does not fit. The splitting of comma lists is also tested directly.
std::string TempFile(const std::string& name)
{
    return ToolkitTest::ScratchPath(name);
}

gui_theme_file Parse(const std::string& content)
{
    std::string path = TempFile("theme.ini");
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the next line reads it. Binary mode keeps carriage returns as given.
    std::ofstream(path, std::ios::binary) << content;
    return gui_theme_file(path);
}

} // namespace

TEST(gui_theme_file, ParsesSectionsKeysAndComments)
{
    // Keys before any header go to Default. Blanks around a header are dropped, but those around
    // the equals sign are kept, so one entry is "a " with the value " b". A header with no closing
    // bracket or no name leaves the current section open, and [a=b becomes the key "[a" in Button.
    // The first value of a repeated key wins, 1 over 2, and a line splits at its first equals
    // sign. A # starts a comment, a semicolon does not. Naming Button again adds to it.
    gui_theme_file theme = Parse("width=3\n"
                                 "  [Button]  \r\n"
                                 "a = b\n"
                                 "key=1\n"
                                 "# comment=ignored\n"
                                 "; semicolon=kept\n"
                                 "[Button\n"
                                 "[a=b\n"
                                 "key=2\n"
                                 "[]\n"
                                 "empty=\n"
                                 "=nokey\n"
                                 "eq=x=y\n"
                                 "[Other]\n"
                                 "k=v\n"
                                 "[Button]\n"
                                 "later=yes\n"
                                 "no equals here\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value; // null: not found
    };
    const Case cases[] = {
        { "Default", "width", "3" },
        { "Button", "a ", " b" },
        { "Button", "a", nullptr },
        { "Button", "key", "1" },
        { "Button", "# comment", nullptr },
        { "Button", "; semicolon", "kept" },
        { "Button", "[a", "b" },
        { "Button", "empty", "" },
        { "Button", "", "nokey" },
        { "Button", "eq", "x=y" },
        { "Button", "later", "yes" },
        { "Other", "k", "v" },
        { "Default", "k", nullptr },
        { "Missing", "k", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        auto [value, found] = theme.lookup(c.section, c.key);
        EXPECT_EQ(found, c.value != nullptr);
        // A missing key answers an empty text, just as a key with nothing after its equals sign
        // does, so only found tells the two apart.
        EXPECT_EQ(value, c.value ? c.value : "");
        EXPECT_EQ(theme.has_key(c.section, c.key), found);
    }
    // Default, Button and Other; the failed look-ups above must not have created Missing.
    EXPECT_EQ(theme.get_sections().size(), 3u);
}

TEST(gui_theme_file, MissingFileLeavesOnlyDefault)
{
    gui_theme_file theme(testing::TempDir() + "/no/such/theme.ini");
    ASSERT_EQ(theme.get_sections().size(), 1u);
    EXPECT_TRUE(theme.get_sections().at("Default").empty());
    // A failed read still leaves a Default section, while a theme file built without a path has no
    // section at all.
    EXPECT_TRUE(gui_theme_file().get_sections().empty());
}

TEST(gui_theme_file, ParseReplacesEverything)
{
    gui_theme_file theme = Parse("[A]\nx=1\n");
    // get_section gives access to the stored entries, so B is added by hand and parse has to drop
    // it along with A.
    theme.get_section("B")["y"] = "2";
    std::string path = TempFile("second.ini");
    std::ofstream(path) << "[C]\nz=3\n";
    theme.parse(path);
    EXPECT_FALSE(theme.has_key("A", "x"));
    EXPECT_FALSE(theme.has_key("B", "y"));
    EXPECT_EQ(theme.get_string("C", "z", "none"), "3");
    EXPECT_EQ(theme.get_string("C", "w", "none"), "none");
}

// Digits are hexadecimal and the lowest byte is red: #102030 gives red 0x30, green 0x20, blue 0x10
// and alpha 0. Reading stops at the first character that does not fit, so #12zz is 0x12. With no
// digit at all, or no leading #, the fallback stays.
TEST(gui_theme_file, ReadsColoursAsOneWord)
{
    gui_theme_file theme = Parse("[C]\n"
                                 "red=#FF0000\n"
                                 "mixed=#102030\n"
                                 "prefixed=#0x7F\n"
                                 "negative=#-1\n"
                                 "stops=#12zz\n"
                                 "hash=#\n"
                                 "plain=FF0000\n"
                                 "letters=#zz\n"
                                 "alpha=#FF000000\n"
                                 "largest=#7FFFFFFF\n");
    const gui_color fallback(1, 2, 3, 4);
    struct Case {
        const char* key;
        gui_color expected;
    };
    const Case cases[] = {
        { "red", gui_color(0, 0, 0xFF, 0) },
        { "mixed", gui_color(0x30, 0x20, 0x10, 0) },
        { "prefixed", gui_color(0x7F, 0, 0, 0) },
        { "negative", gui_color(0xFF, 0xFF, 0xFF, 0xFF) },
        { "stops", gui_color(0x12, 0, 0, 0) },
        { "hash", fallback },
        { "plain", fallback },
        { "letters", fallback },
        // Beyond 32 signed bits the conversion fails; the theme keeps its default and goes on.
        { "alpha", fallback },
        { "largest", gui_color(0xFF, 0xFF, 0xFF, 0x7F) },
        { "missing", fallback },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(theme.get_color("C", c.key, fallback).word(), c.expected.word());
    }
}

TEST(gui_theme_file, ReadsSizesAndRectangles)
{
    gui_theme_file theme = Parse("[S]\n"
                                 "pair=12, 14\n"
                                 "units=12px,3 px\n"
                                 "one=12\n"
                                 "three=12,14,16\n"
                                 "trailing=12,14,\n"
                                 "four=1, 2, 3, 4\n"
                                 "gap=1,2,,4\n"
                                 "huge=1,99999999999\n"
                                 "words=a,b\n");
    const gui_size sizeFallback(-7, -7);
    struct SizeCase {
        const char* key;
        gui_size expected;
    };
    const SizeCase sizes[] = {
        { "pair", gui_size(12, 14) },
        { "units", gui_size(12, 3) },
        { "trailing", gui_size(12, 14) },
        { "one", sizeFallback },
        { "three", sizeFallback },
        { "huge", sizeFallback },
        { "words", sizeFallback },
        { "missing", sizeFallback },
    };
    for (const SizeCase& c : sizes) {
        SCOPED_TRACE(c.key);
        // Exactly two numbers are needed. Text after a number is ignored, so 12px,3 px reads as 12
        // and 3, and a trailing comma adds no third piece. 99999999999 does not fit 32 bits and
        // gives the fallback.
        EXPECT_EQ(theme.get_size("S", c.key, sizeFallback), c.expected);
    }
    const gui_rect rectFallback(9, 9, 9, 9);
    EXPECT_EQ(theme.get_rect("S", "four", rectFallback), gui_rect(1, 2, 3, 4));
    // There are four pieces, but the empty third holds no number, so the whole rectangle falls
    // back rather than part of it.
    EXPECT_EQ(theme.get_rect("S", "gap", rectFallback), rectFallback);
    EXPECT_EQ(theme.get_rect("S", "pair", rectFallback), rectFallback);
}

TEST(gui_theme_file, SplitsAtCommas)
{
    struct Case {
        const char* value;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        { "", {} },
        { "a", { "a" } },
        { " a , b ", { "a", "b" } },
        { "a,", { "a" } },
        { "a,,b", { "a", "", "b" } },
        { ",a", { "", "a" } },
        { " \t", { "" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Blanks around a piece are trimmed. An empty piece is kept at the front or in the middle
        // but not after a last comma. An empty text has no pieces, while blanks alone give one
        // empty piece.
        EXPECT_EQ(gui_theme_file::split(c.value), c.pieces);
    }
}
