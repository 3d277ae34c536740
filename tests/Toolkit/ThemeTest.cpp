// The skin theme: default parts, part replacement checks, per-widget overrides and style look-ups.
#include "Toolkit/Theme.h"

#include "ReportCapture.h"
#include "Toolkit/FakeBackend.h"
#include "Toolkit/Image.h"
#include "Toolkit/ScratchPath.h"
#include "Toolkit/Style.h"
#include "Toolkit/ThemeFile.h"
#include "Toolkit/Widget.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>

using namespace Toolkit;

namespace {

// Builds themes from the defaults and from a file and checks their parts, the slot checks of the
// setters, the overrides for single widgets and the colour look-up of styles. SystemColour answers
// the colour expected for a system index, with the index in red and full alpha, so a wrong index
// shows up as a wrong red value. The theme tests share a fixture whose back-end exists before a
// theme is built.
constexpr gui_color SystemColour(int index)
{
    return { uint8_t(index), 0, 0, 255 };
}

class gui_theme_parts : public testing::Test {
protected:
    Testing::FakeBackend backend;
};

} // namespace

TEST_F(gui_theme_parts, DefaultPartsFollowTheSkinTable)
{
    gui_theme theme;
    struct Case {
        const char* name;
        // Refers into the theme, so the theme must outlive the table.
        const gui_theme_part& part;
        gui_size min;
        gui_rect margins;
        gui_color background;
        gui_color foreground;
        size_t slots;
    } cases[] = {
        { "radio", theme.radio, { 14, 14 }, { 0, 0, 4, 0 }, SystemColour(15), SystemColour(18), 9 },
        { "check", theme.check, { 12, 12 }, { 0, 0, 4, 0 }, SystemColour(15), SystemColour(18), 9 },
        { "button", theme.button, { 12, 12 }, { 0, 0, 0, 0 }, SystemColour(15), SystemColour(18), 4 },
        { "label", theme.label, { 12, 12 }, { 0, 0, 0, 0 }, gui_color(), gui_color(), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.part.min_size, c.min);
        EXPECT_EQ(c.part.max_size, gui_size(-1, -1));
        EXPECT_EQ(c.part.margins, c.margins);
        EXPECT_EQ(c.part.background_color, c.background);
        EXPECT_EQ(c.part.foreground_color, c.foreground);
        // Stops before the slot loop if the count is wrong. In a default theme the slots exist but
        // hold no image.
        ASSERT_EQ(c.part.images.size(), c.slots);
        for (size_t slot = 0; slot < c.slots; ++slot)
            EXPECT_EQ(c.part.image(slot), nullptr);
    }
}

TEST_F(gui_theme_parts, PartWithTheWrongSlotCountIsReportedAndIgnored)
{
    gui_theme theme;
    gui_theme_part part;
    part.min_size = { 30, 30 };
    // Three slots suit neither the four of a button nor the nine of a check box or radio button,
    // so each setter has to refuse the part.
    part.images.resize(3);
    struct Case {
        void (gui_theme::*set)(const gui_theme_part&);
        // Refers to the theme's live part, so a part accepted by mistake would show up as a 30x30
        // minimum.
        const gui_theme_part& target;
        const char* message;
    } cases[] = {
        { &gui_theme::set_button_part, theme.button, "Buttons require a resource with 4 image slots." },
        { &gui_theme::set_check_part, theme.check, "Check Boxes require a resource with 9 image slots." },
        { &gui_theme::set_radio_part, theme.radio, "Radio Buttons require a resource with 9 image slots." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto lines = ToolkitTest::ReportedLines([&] { (theme.*c.set)(part); });
        EXPECT_EQ(lines, std::vector<std::string> { c.message });
        EXPECT_NE(c.target.min_size, gui_size(30, 30));
    }
    part.images.resize(4);
    EXPECT_TRUE(ToolkitTest::ReportedLines([&] { theme.set_button_part(part); }).empty());
    EXPECT_EQ(theme.button.min_size, gui_size(30, 30));
}

TEST_F(gui_theme_parts, OverrideReplacesEveryPartOfThatWidgetOnly)
{
    gui_theme theme;
    gui_widget one, other;
    gui_theme_part part;
    part.foreground_color = { 1, 2, 3, 255 };
    // Overrides are set without a theme object and apply to whichever part is asked for on behalf
    // of this widget.
    gui_theme::set_part_override(&one, part);
    EXPECT_EQ(theme.get_check_part(&one).foreground_color, gui_color(1, 2, 3, 255));
    EXPECT_EQ(theme.get_button_part(&one).foreground_color, gui_color(1, 2, 3, 255));
    EXPECT_EQ(theme.get_check_part(&other).foreground_color, SystemColour(18));
    // The override is not tied to the theme's lifetime, so it is removed while the widget still
    // exists; the default colour then comes back.
    gui_theme::remove_part_override(&one);
    EXPECT_EQ(theme.get_check_part(&one).foreground_color, SystemColour(18));
}

TEST_F(gui_theme_parts, PartCopiesShareTheirImages)
{
    gui_theme theme;
    theme.button.images[2] = std::make_shared<gui_image>(4, 4, 3);
    // Without a widget no override applies, so this is the theme's own button part.
    gui_theme_part copy = theme.get_button_part(nullptr);
    const gui_image* image = copy.image(2);
    // Drops the theme's hold on the image. The shared pointer in copy keeps it alive, and the
    // address is unchanged because copying a part does not copy the picture.
    theme = gui_theme();
    EXPECT_EQ(copy.image(2), image);
    EXPECT_EQ(copy.image(2)->get_size(), gui_size(4, 4));
}

TEST_F(gui_theme_parts, FileGivesColoursSizesMarginsAndDefaults)
{
    // Unique per process: ctest runs tests in parallel processes.
    std::string path = ToolkitTest::ScratchPath("skin_theme.ini");
    {
        // The enclosing block closes the stream, so the text is written out before the theme reads
        // the file.
        std::ofstream file(path);
        file << "[System]\nCOLOR_BTNFACE=#102030\n[Check]\nmin_size=16,15\nmargins=1,2,3,4\n"
                "state_hot_on=missing.png\n[Label]\nforeground_color=#0000ff\n";
    }
    // The braces matter: with parentheses this line would declare a function.
    gui_theme theme { gui_theme_file(path) };
    std::remove(path.c_str());
    EXPECT_EQ(theme.face_color, gui_color(0x30, 0x20, 0x10, 0));
    EXPECT_EQ(theme.disabled_color, SystemColour(17));
    EXPECT_EQ(theme.check.min_size, gui_size(16, 15));
    EXPECT_EQ(theme.check.margins, gui_rect(1, 2, 3, 4));
    EXPECT_EQ(theme.check.images.size(), 9u);
    // An image that cannot be loaded leaves its slot empty and the number of slots at nine.
    EXPECT_EQ(theme.check.image(2), nullptr);
    // Part colours default to the face colour just read and the dark colour.
    EXPECT_EQ(theme.radio.background_color, gui_color(0x30, 0x20, 0x10, 0));
    // A theme read from a file uses system colour 16 here, where one built without a file uses 18.
    EXPECT_EQ(theme.radio.foreground_color, SystemColour(16));
    EXPECT_EQ(theme.label.foreground_color, gui_color(0xff, 0, 0, 0));
}

TEST(gui_style, EntryNamesMatchExactly)
{
    gui_style style { { "text-color", gui_color(9, 9, 9, 255) } };
    EXPECT_EQ(gui_style_color(style, "text-color", gui_color()), gui_color(9, 9, 9, 255));
    // Names are case sensitive, so the different capitals give the fallback.
    EXPECT_EQ(gui_style_color(style, "Text-Color", gui_color(1, 1, 1, 1)), gui_color(1, 1, 1, 1));
    EXPECT_EQ(gui_style_color(style, "border-color", gui_color(2, 2, 2, 2)), gui_color(2, 2, 2, 2));
}

// The GUI module fills every entry of a control, also from colours never set: those have no alpha and leave the
// default, whatever their other bytes.
TEST(gui_style, AColourWithoutAlphaLeavesTheDefault)
{
    gui_style style { { "text-color", gui_color(0, 0, 0, 0) }, { "background-color", gui_color(255, 0, 0, 0) },
        { "border-color", gui_color(1, 2, 3, 1) } };
    EXPECT_EQ(gui_style_color(style, "text-color", gui_color(5, 5, 5, 255)), gui_color(5, 5, 5, 255));
    EXPECT_EQ(gui_style_color(style, "background-color", gui_color(6, 6, 6, 255)), gui_color(6, 6, 6, 255));
    // An alpha of 1 is already enough for the entry to count.
    EXPECT_EQ(gui_style_color(style, "border-color", gui_color(7, 7, 7, 255)), gui_color(1, 2, 3, 1));
}
