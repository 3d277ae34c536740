// The owner-drawn check box: toggling by click and double click, box size and caption colours.
#include "Toolkit/Owner/SkinCheckbox.h"

#include "Toolkit/Checkbox.h"
#include "Toolkit/Owner/SkinTesting.h"

using namespace Toolkit;
using namespace ToolkitTest;

namespace {

// Joins an owner-drawn check box to a front and a counter, then checks its behaviour, its
// measurements and its pixels. Mouse and key events enter at the surface, and a toggle comes back
// as a changed check state and a counted event on the front. The expected sizes are worked out
// from the measured letter height, so they hold for whatever font is in use.
class SkinCheckbox : public SkinTest {
protected:
    SkinCheckbox()
    {
        impl.create(&front, "Remember me");
        front.connect(&counter, nullptr);
    }

    gui_checkbox front { "", 0 };
    gui_skin_checkbox impl;
    EventCounter counter;
};

} // namespace

TEST_F(SkinCheckbox, ClicksAndDoubleClicksToggle)
{
    gui_canvas* surface = impl.get_surface();
    Mouse(surface, gui_slot::on_click);
    EXPECT_TRUE(impl.is_checked());
    // The second click of a fast double click counts too.
    Mouse(surface, gui_slot::on_double_click);
    EXPECT_FALSE(impl.is_checked());
    EXPECT_EQ(counter.toggles, 2);
    // Setting the state from code raises no toggle event; the count stays at 2.
    impl.set_checked(true);
    EXPECT_TRUE(impl.is_checked());
    EXPECT_EQ(counter.toggles, 2);
    // No key reaction at all.
    Key(surface, gui_slot::on_key_down, 70);
    Key(surface, gui_slot::on_key_up, 70);
    EXPECT_TRUE(impl.is_checked());
}

TEST_F(SkinCheckbox, BoxIsThreeQuartersOfTheLetterHeightWithinThePart)
{
    // A copy of the theme's part, so the limits changed below do not reach the theme.
    gui_theme_part part = gui_app::instance().get_theme().check;
    struct Case {
        int m;
        gui_size min, max, expected;
    } cases[] = {
        { 16, { 12, 12 }, { -1, -1 }, { 12, 12 } },
        { 20, { 12, 12 }, { -1, -1 }, { 15, 15 } },
        { 10, { 12, 12 }, { -1, -1 }, { 12, 12 } },
        { 40, { 12, 12 }, { 20, 18 }, { 18, 18 } },
        { 40, { 12, 12 }, { 16, 30 }, { 16, 30 } },
        { 20, { 17, 12 }, { -1, -1 }, { 17, 15 } },
        { 21, { 0, 0 }, { -1, -1 }, { 15, 15 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("m " + std::to_string(c.m));
        part.min_size = c.min;
        part.max_size = c.max;
        EXPECT_EQ(gui_skin_checkbox::mark_size(part, c.m), c.expected);
    }
}

TEST_F(SkinCheckbox, BestSizeLeavesRoomAroundTheText)
{
    gui_size text = gui_painter::measure(nullptr, "Remember me", 0);
    int32_t m = gui_painter::measure(nullptr, "M", 0).height;
    gui_size box = gui_skin_checkbox::mark_size(gui_app::instance().get_theme().check, m);
    // Margins (0, 0, 4, 0): twice the right margin.
    EXPECT_EQ(impl.measure(), gui_size(text.width + box.width + 8, std::max(text.height, box.height)));
}

TEST_F(SkinCheckbox, PaintsTheBoxAtTheLeftAndTheCaptionBesideIt)
{
    impl.set_checked(true);
    Paint(impl.get_surface(), { 150, 30 });
    int32_t m = gui_painter::measure(nullptr, "M", 0).height;
    gui_size box = gui_skin_checkbox::mark_size(gui_app::instance().get_theme().check, m);
    // The box is centred vertically: a height of 12 in 30 pixels starts at row 9.
    int32_t top = (30 - box.height) / 2;
    EXPECT_EQ(Pixel(0, top + 2), System(16));
    EXPECT_EQ(Pixel(box.width - 1, top + 2), System(16));
    EXPECT_EQ(Pixel(1, top + 1), System(5));
    EXPECT_EQ(Pixel(box.width, 1), System(15));
    // The caption is in the check part's text colour, from 4 pixels right of the box.
    gui_rect caption { box.width + 4, 0, 146 - box.width - 4, 30 };
    EXPECT_TRUE(Any(caption, System(18)));
    EXPECT_FALSE(Any({ box.width, 0, 4, 30 }, System(18)));

    // A colour set on the front replaces the theme's text colour at the next paint.
    front.set_foreground_color({ 0, 90, 0, 255 });
    Paint(impl.get_surface(), { 150, 30 });
    EXPECT_TRUE(Any(caption, gui_color(0, 90, 0, 255)));
}
