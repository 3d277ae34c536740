// The skin look's pieces, pixel by pixel on an image surface.
#include "Toolkit/Owner/SkinLook.h"

#include "Toolkit/Owner/SkinTesting.h"
#include "Toolkit/TestWidgets.h"

using namespace Toolkit;
using namespace ToolkitTest;

namespace {

constexpr gui_color kFace = System(15);
constexpr gui_color kDark = System(16);
constexpr gui_color kLight = System(20);
constexpr gui_color kField = System(5);
constexpr gui_color kDisabled = System(17);

// Successive draws within one test share one image that is not cleared between them. A later case
// therefore either covers the same rectangle completely, or is drawn at a fresh place, as the
// radio test does at x 0, 20, 40 and 60.
class SkinLook : public SkinTest {
protected:
    // Draws with a look for the widget (none: a plain widget).
    template <typename Fn> void Draw(Fn&& fn, gui_widget* widget = nullptr)
    {
        // Locals go in reverse order, so the look is destroyed first, then the painter, and the
        // plain widget last. All three are gone when Draw returns, so pixels are read only after
        // the painter has finished.
        gui_widget plain;
        gui_painter painter(Event());
        gui_skin_look look;
        // Event() returns the same member each time, so the painter and the look work on one event
        // and one cairo context.
        look.init(&painter, &Event(), widget ? widget : &plain);
        fn(look);
    }
    // Length of the run of the colour on a row that contains x.
    int RunAround(int x, int y, gui_color color)
    {
        // The scan starts at x without testing x itself. For a run over columns 3 to 10 and x = 7
        // it ends with left 3 and right 10, which gives 8.
        int left = x, right = x;
        while (left > 0 && Pixel(left - 1, y) == color)
            --left;
        // 159 is the last column of the 160-pixel image made in SkinTest, so the two must change
        // together.
        while (right < 159 && Pixel(right + 1, y) == color)
            ++right;
        // When x itself has another colour the result is 0, even if the scan found matching
        // neighbours.
        return Pixel(x, y) == color ? right - left + 1 : 0;
    }
};

} // namespace

// All states are drawn over one another in the same 20 x 10 rectangle. That makes the inner probes
// count: (1, 5) must be face in state 1 although state 0 left it dark, so the button has to
// repaint its inside and not just its edges.
TEST_F(SkinLook, ButtonFacesByState)
{
    struct Probe {
        int x, y;
        gui_color color;
    };
    struct Case {
        int state;
        // Columns run from 0 to 19 and rows from 0 to 9. Probes on row 5 read the left and right
        // edges, those on column 5 the top and bottom ones, both away from the corners where edges
        // meet. In state 0 the outline takes columns 1 and 2 on the left and 18 and 19 on the
        // right.
        std::vector<Probe> probes;
    } cases[] = {
        // A two-pixel dark outline one pixel inside the rectangle.
        { 0,
            { { 0, 0, kFace }, { 1, 5, kDark }, { 2, 5, kDark }, { 3, 5, kFace }, { 19, 5, kDark }, { 18, 5, kDark },
                { 17, 5, kFace }, { 5, 1, kDark }, { 5, 9, kDark }, { 5, 8, kDark }, { 5, 7, kFace } } },
        { 1, { { 0, 5, kDisabled }, { 19, 5, kDisabled }, { 5, 0, kDisabled }, { 5, 9, kDisabled }, { 1, 5, kFace } } },
        // Hot: the normal outline with a light inner top and left edge.
        { 2, { { 5, 1, kLight }, { 1, 5, kLight }, { 5, 2, kDark }, { 2, 5, kDark }, { 19, 5, kDark } } },
        // Pressed: sunken frame on the rectangle's edge.
        { 3, { { 0, 5, kDark }, { 5, 0, kDark }, { 19, 5, kLight }, { 5, 9, kLight }, { 1, 5, kFace } } },
        // 4 and above: raised frame.
        { 4, { { 0, 5, kLight }, { 5, 0, kLight }, { 19, 5, kDark }, { 5, 9, kDark }, { 1, 1, kFace } } },
        { 7, { { 0, 5, kLight }, { 19, 5, kDark } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state));
        Draw([&](gui_skin_look& look) { look.draw_button({ 0, 0, 20, 10 }, c.state); });
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
            EXPECT_EQ(Pixel(p.x, p.y), p.color);
        }
    }
}

TEST_F(SkinLook, ButtonEdgesFollowTheBorderStyleEntries)
{
    // State 4 has a light left edge and a dark right edge, so one drawing shows both entries, each
    // in a colour that differs from the system default.
    gui_widget widget;
    widget.set_style(
        { { "dark-border-color", gui_color(1, 2, 3, 255) }, { "light-border-color", gui_color(4, 5, 6, 255) } });
    Draw([&](gui_skin_look& look) { look.draw_button({ 0, 0, 20, 10 }, 4); }, &widget);
    EXPECT_EQ(Pixel(0, 5), gui_color(4, 5, 6, 255));
    EXPECT_EQ(Pixel(19, 5), gui_color(1, 2, 3, 255));
}

TEST_F(SkinLook, CheckMarkOfATwelvePixelBox)
{
    // The box lies away from the origin, so a mark or frame that ignored the rectangle's x or y
    // would miss the probes.
    Draw([&](gui_skin_look& look) { look.draw_check({ 10, 20, 12, 12 }, 0, 1); });
    // m = 3: the line (9, 3) to (3, 9) and the line (3, 6) to (3, 9), relative to the box.
    for (gui_point p : { gui_point { 9, 3 }, gui_point { 6, 6 }, gui_point { 4, 8 }, gui_point { 3, 9 },
             gui_point { 3, 6 }, gui_point { 3, 7 } }) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(Pixel(10 + p.x, 20 + p.y), kBlack);
    }
    // The next two probes lie just beyond the short line's upper end and beside the long line, so
    // a mark that is too long or too thick fails here.
    EXPECT_EQ(Pixel(10 + 3, 20 + 5), kField);
    EXPECT_EQ(Pixel(10 + 8, 20 + 8), kField);
    // The frame's four sides: the 12-pixel box covers columns 10 to 21 and rows 20 to 31.
    EXPECT_EQ(Pixel(10, 25), kDark);
    EXPECT_EQ(Pixel(15, 20), kDark);
    EXPECT_EQ(Pixel(21, 25), kDark);
    EXPECT_EQ(Pixel(15, 31), kDark);
    // The long line has 7 pixels, from (9, 3) to (3, 9). The short one has 4, but shares (3, 9)
    // with it and adds only 3, so the total is 10.
    EXPECT_EQ(Count({ 10, 20, 12, 12 }, kBlack), 7 + 3);
}

TEST_F(SkinLook, CheckColoursByStateAndMixedMark)
{
    struct Case {
        int state;
        int check;
        // Equal edge colours mean a flat frame, as in states 0 and 1. Dark against light means a
        // sunken one, as in states 2 and 3. Where nothing is checked the mark equals the field.
        gui_color topLeft, bottomRight, field, mark;
    } cases[] = {
        { 0, 0, kDark, kDark, kField, kField },
        { 1, 1, kDisabled, kDisabled, kField, kDisabled },
        { 2, 1, kDark, kLight, kField, kBlack },
        { 3, 1, kDark, kLight, kFace, kBlack },
        { 0, 2, kDark, kDark, kField, kBlack },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state) + " check " + std::to_string(c.check));
        Draw([&](gui_skin_look& look) { look.draw_check({ 0, 0, 12, 12 }, c.state, c.check); });
        EXPECT_EQ(Pixel(0, 5), c.topLeft);
        EXPECT_EQ(Pixel(11, 5), c.bottomRight);
        EXPECT_EQ(Pixel(5, 11), c.bottomRight);
        EXPECT_EQ(Pixel(1, 1), c.field);
        // (3, 8) lies on the tick and inside the mixed square.
        EXPECT_EQ(Pixel(3, 8), c.mark);
    }
    Draw([&](gui_skin_look& look) { look.draw_check({ 0, 0, 12, 12 }, 0, 2); });
    // The mixed mark is a solid square over columns and rows 3 to 8, 6 x 6 = 36 pixels, and (9, 9)
    // is the first pixel past its corner.
    EXPECT_EQ(Count({ 3, 3, 6, 6 }, kBlack), 36);
    EXPECT_EQ(Pixel(9, 9), kField);
}

TEST_F(SkinLook, RadioDotRadiusFollowsTheMarkSize)
{
    // 14 x 14: radius 7 and dot 3, so the checked dot has radius 4.
    Draw([&](gui_skin_look& look) { look.draw_radio({ 0, 0, 14, 14 }, 0, true); });
    // The outline is black like the dot. The field pixel at column 2 separates them, so the run
    // measured from the centre cannot extend into the outline.
    EXPECT_EQ(Pixel(0, 7), kBlack);
    EXPECT_EQ(Pixel(2, 7), kField);
    int dot = RunAround(7, 7, kBlack);
    gui_paint_event reference;
    // The same painter's circle of radius 4 on a fresh image is the oracle for the dot's extent.
    cairo_surface_t* other = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
    cairo_t* otherContext = cairo_create(other);
    reference.device_context = otherContext;
    {
        // The inner block ends the painter before its pixels are read and before its cairo context
        // is destroyed.
        gui_painter painter(reference);
        painter.draw_circle({ 7, 7 }, 4, { kBlack, kBlack, true, 1 });
    }
    int expected = 0;
    for (int x = 0; x < 20; ++x)
        expected += SurfacePixel(other, x, 7) == kBlack;
    cairo_destroy(otherContext);
    cairo_surface_destroy(other);
    EXPECT_EQ(dot, expected);
    // Without this lower bound the comparison would also pass if neither drawing had left any
    // black on the row.
    EXPECT_GT(expected, 6);

    Draw([&](gui_skin_look& look) { look.draw_radio({ 20, 0, 14, 14 }, 0, false); });
    EXPECT_EQ(Pixel(27, 7), kField);
    Draw([&](gui_skin_look& look) { look.draw_radio({ 40, 0, 14, 14 }, 3, true); });
    EXPECT_EQ(Pixel(47, 7), kLight);
    EXPECT_EQ(Pixel(40, 7), kBlack);
    Draw([&](gui_skin_look& look) { look.draw_radio({ 60, 0, 14, 14 }, 2, false); });
    EXPECT_EQ(Pixel(60, 7), kDark);
}

TEST_F(SkinLook, BackgroundColourChain)
{
    using namespace Testing;
    TestWidget button(backend, "button", gui_kind_button);
    TestWidget label(backend, "label", gui_kind_label);
    TestWidget own(backend, "own", gui_kind_checkbox);
    own.set_background_color({ 7, 7, 7, 255 });
    TestWidget styled(backend, "styled", gui_kind_button);
    styled.set_background_color({ 7, 7, 7, 255 });
    // This widget has both a background colour and a style entry, and the expected 8, 8, 8 shows
    // that the style entry wins.
    styled.set_style({ { "background-color", gui_color(8, 8, 8, 255) } });
    struct Case {
        gui_widget* widget;
        gui_color expected;
    } cases[] = {
        { &button, kFace }, // the button part's background
        { &label, kFace }, // the theme's face colour
        { &own, { 7, 7, 7, 255 } },
        { &styled, { 8, 8, 8, 255 } },
    };
    gui_theme_part part = gui_app::instance().get_theme().button;
    // Only this copy of the theme's button part changes, and it applies to one widget through the
    // override. The first case's expected colour is replaced to match before the loop runs.
    part.background_color = { 3, 3, 3, 255 };
    gui_theme::set_part_override(&button, part);
    cases[0].expected = { 3, 3, 3, 255 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget->get_name());
        Draw([&](gui_skin_look& look) { look.fill_background({ 0, 0, 10, 10 }); }, c.widget);
        // 100 is the whole 10 x 10 area, so one pixel left over from the previous case's colour
        // fails the check.
        EXPECT_EQ(Count({ 0, 0, 10, 10 }, c.expected), 100);
    }
    // The override names the button by address, so it is removed while the button still exists. A
    // failed EXPECT does not leave the test, so this line is reached then too.
    gui_theme::remove_part_override(&button);
}

TEST_F(SkinLook, SelectionAndBorderIgnoreStyleEntries)
{
    gui_widget widget;
    widget.set_style(
        { { "background-color", gui_color(8, 8, 8, 255) }, { "light-border-color", gui_color(1, 1, 1, 255) } });
    // Both pieces keep the system colours: 13 for the selection, 20 and 16 for the border. The
    // button does take light-border-color from the widget, so the two paths must stay separate.
    Draw([&](gui_skin_look& look) { look.fill_selection({ 0, 0, 10, 10 }); }, &widget);
    EXPECT_EQ(Count({ 0, 0, 10, 10 }, System(13)), 100);
    Draw([&](gui_skin_look& look) { look.draw_border({ 20, 0, 10, 10 }); }, &widget);
    EXPECT_EQ(Pixel(20, 5), kLight);
    EXPECT_EQ(Pixel(25, 0), kLight);
    EXPECT_EQ(Pixel(29, 5), kDark);
    EXPECT_EQ(Pixel(25, 9), kDark);
}

TEST_F(SkinLook, TabsShrinkUnlessSelectedAndOpenTowardsThePage)
{
    // Side 1: the page is below. A back tab starts 2 pixels lower and has a light bottom edge.
    Draw([&](gui_skin_look& look) { look.draw_tab({ 0, 0, 20, 10 }, 0, 1); });
    // The image starts transparent and this is the test's first drawing, so alpha 0 means that the
    // tab left rows 0 and 1 untouched.
    EXPECT_EQ(Pixel(5, 0).a, 0);
    EXPECT_EQ(Pixel(5, 1).a, 0);
    EXPECT_EQ(Pixel(5, 2), kLight);
    EXPECT_EQ(Pixel(5, 9), kLight);
    EXPECT_EQ(Pixel(19, 5), kDark);
    // The front tab keeps its full height and has no bottom edge.
    Draw([&](gui_skin_look& look) { look.draw_tab({ 30, 0, 20, 10 }, 3, 1); });
    EXPECT_EQ(Pixel(35, 0), kLight);
    EXPECT_EQ(Pixel(35, 9), kFace);
    EXPECT_EQ(Pixel(49, 5), kDark);
}

TEST_F(SkinLook, CheckSizeIsTheThemesCheckMinimum)
{
    gui_widget widget;
    gui_theme_part part;
    // The widget's own part asks for 30 x 30, yet the answer is 12 x 12: the check size does not
    // come from a widget's override.
    part.min_size = { 30, 30 };
    gui_theme::set_part_override(&widget, part);
    gui_size size;
    Draw([&](gui_skin_look& look) { size = look.get_check_size(); }, &widget);
    gui_theme::remove_part_override(&widget);
    EXPECT_EQ(size, gui_size(12, 12));
}
