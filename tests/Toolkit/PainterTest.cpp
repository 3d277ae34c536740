// The painter on image surfaces: pixel rules of shapes, image blending, copies and text placement.
#include "Toolkit/Painter.h"

#include "Toolkit/Canvas.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/Image.h"

#include <cairo.h>

#include <cstring>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

constexpr gui_color kRed { 255, 0, 0, 255 };
constexpr gui_color kBlue { 0, 0, 255, 255 };

// Draws on an image in memory and reads single pixels back. A new ARGB32 image is fully
// transparent, so a pixel with alpha 0 is one that nothing was drawn on; blank and ink rest on
// that.
class Painter : public testing::Test {
protected:
    void SetUp() override
    {
        QEN_START_GTK();
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 90);
        cr = cairo_create(surface);
        // The painter draws through the context found in the event, so handing it over here is all
        // the wiring a test needs.
        event.device_context = cr;
    }
    void TearDown() override
    {
        // Both pointers start as null, so this also works if SetUp ended before creating them.
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
    }

    // The four bytes of a pixel as stored: blue, green, red, alpha (premultiplied).
    std::array<uint8_t, 4> bytes(int x, int y)
    {
        // Cairo may hold back drawing, so the surface must be flushed before its memory is read.
        cairo_surface_flush(surface);
        // Rows are found by the stride, which cairo chooses and which may be larger than four
        // bytes times the width.
        const uint8_t* p = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4;
        return { p[0], p[1], p[2], p[3] };
    }
    bool is(int x, int y, gui_color color)
    {
        // Full alpha is required, so a softened edge pixel does not pass. At alpha 255 the
        // premultiplied bytes equal the plain colour and can be compared directly.
        auto b = bytes(x, y);
        return b[2] == color.r && b[1] == color.g && b[0] == color.b && b[3] == 255;
    }
    bool blank(int x, int y) { return bytes(x, y)[3] == 0; }
    // Bounding box of every painted pixel in a region, as (x, y, width, height); width 0 when none.
    gui_rect ink(const gui_rect& area)
    {
        // The impossible starting values make the first painted pixel set all four sides. If right
        // is still -1 afterwards, nothing was painted.
        int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x)
                if (!blank(x, y)) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        if (right < 0)
            return { 0, 0, 0, 0 };
        // Both ends are painted pixels, hence the + 1: a single pixel has width 1.
        return { left, top, right - left + 1, bottom - top + 1 };
    }

    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    gui_paint_event event;
    // Red lines and a blue fill that is switched off. Tests that need the fill copy this style and
    // set filled.
    gui_draw_style red { kRed, kBlue, false, 1 };
};

} // namespace

TEST_F(Painter, LinesIncludeBothEndPoints)
{
    // The third line runs from right to left and must still include both ends. The last one starts
    // and ends at the same point and must give exactly one pixel.
    struct Case {
        gui_point from, to;
        std::vector<gui_point> set, clear;
    };
    const Case cases[] = {
        { { 0, 0 }, { 10, 0 }, { { 0, 0 }, { 5, 0 }, { 10, 0 } }, { { 11, 0 }, { 5, 1 } } },
        { { 20, 5 }, { 20, 15 }, { { 20, 5 }, { 20, 15 } }, { { 20, 4 }, { 20, 16 }, { 21, 10 } } },
        { { 40, 40 }, { 30, 40 }, { { 30, 40 }, { 40, 40 } }, { { 29, 40 }, { 41, 40 } } },
        { { 50, 50 }, { 50, 50 }, { { 50, 50 } }, { { 51, 50 }, { 50, 51 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.x) + "," + std::to_string(c.from.y));
        // Wipes the previous line, so that the blank checks see this case alone. Restoring brings
        // back the normal operator; with CLEAR left on, the next line would erase instead of draw.
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        {
            // The painter lives only inside the braces, so it is finished before the pixels are
            // read.
            gui_painter painter(event);
            painter.draw_line(c.from, c.to, red);
        }
        for (gui_point p : c.set)
            EXPECT_TRUE(is(p.x, p.y, kRed)) << p.x << "," << p.y;
        for (gui_point p : c.clear)
            EXPECT_TRUE(blank(p.x, p.y)) << p.x << "," << p.y;
    }
}

TEST_F(Painter, RectangleOutlineStaysInsideRightAndBottomEdges)
{
    gui_draw_style style = red;
    style.filled = true;
    {
        gui_painter painter(event);
        painter.draw_rectangle({ 10, 10, 20, 10 }, style);
    }
    EXPECT_EQ(ink({ 0, 0, 120, 90 }), (gui_rect { 10, 10, 20, 10 }));
    EXPECT_TRUE(is(10, 10, kRed));
    // The last column is 10 + 20 - 1 = 29 and the last row is 19: the outline is drawn within the
    // given size, not around it.
    EXPECT_TRUE(is(29, 19, kRed));
    EXPECT_TRUE(is(29, 15, kRed));
    EXPECT_TRUE(is(15, 15, kBlue));
    // One pixel in from the corner the fill begins, so the outline is one pixel thick.
    EXPECT_TRUE(is(28, 18, kBlue));
}

TEST_F(Painter, EllipseIsBoundedByCentreMinusAndPlusRadii)
{
    {
        gui_painter painter(event);
        painter.draw_ellipse({ 50, 40 }, 20, 10, red);
    }
    // The box (30, 30, 70, 50): right and bottom lie outside, as for rectangles.
    EXPECT_EQ(ink({ 0, 0, 120, 90 }), (gui_rect { 30, 30, 40, 20 }));
    // The style is not filled, so the middle stays untouched.
    EXPECT_TRUE(blank(50, 40));
}

TEST_F(Painter, CircleTruncatesItsRadiusAndArcRunsCounterClockwiseOnScreen)
{
    {
        gui_painter painter(event);
        // The radius 5.9 counts as 5, which gives the box from 15 to 24, ten pixels wide. Rounded
        // to 6 it would start at 14.
        painter.draw_circle({ 20, 20 }, 5.9, red);
        // Angle 0 points right, to (90, 50), and 90 points up, to (80, 40), although y grows
        // downwards. The points below and to the left of the centre must stay blank.
        painter.draw_arc({ 80, 50 }, 10, 0, 90, red);
    }
    EXPECT_EQ(ink({ 0, 0, 60, 60 }), (gui_rect { 15, 15, 10, 10 }));
    EXPECT_TRUE(is(90, 50, kRed));
    EXPECT_TRUE(is(80, 40, kRed));
    EXPECT_TRUE(blank(80, 60));
    EXPECT_TRUE(blank(70, 50));
}

TEST_F(Painter, FilledPolygonAndPoint)
{
    gui_draw_style style = red;
    style.filled = true;
    {
        gui_painter painter(event);
        painter.draw_polygon({ { 10, 10 }, { 30, 10 }, { 30, 30 }, { 10, 30 } }, style);
        painter.draw_point({ 60, 60 }, red);
    }
    // Unlike a rectangle, a polygon includes its far corners: 10 to 30 is 21 pixels.
    EXPECT_EQ(ink({ 0, 0, 50, 50 }), (gui_rect { 10, 10, 21, 21 }));
    EXPECT_TRUE(is(20, 20, kBlue));
    EXPECT_EQ(ink({ 50, 50, 20, 20 }), (gui_rect { 60, 60, 1, 1 }));
}

TEST_F(Painter, ImagesArePremultipliedAndBlendedOver)
{
    gui_image image(2, 1, GUI_IMAGE_BGRA32);
    // Two pixels as blue, green, red and alpha. The first is half transparent: its colours are
    // scaled by 128 / 255, so 200, 100 and 50 become 100, 50 and 25. The second has alpha 0, so
    // its colours must leave no trace.
    const uint8_t pixels[] = { 200, 100, 50, 128, 10, 20, 30, 0 };
    std::memcpy(image.get_data(), pixels, sizeof pixels);
    {
        gui_painter painter(event);
        painter.draw_image(gui_point { 5, 6 }, image);
    }
    EXPECT_EQ(bytes(5, 6), (std::array<uint8_t, 4> { 100, 50, 25, 128 }));
    EXPECT_EQ(bytes(6, 6), (std::array<uint8_t, 4> { 0, 0, 0, 0 }));
}

TEST_F(Painter, ImageSourceRectangleIsScaledToTheDestination)
{
    gui_image image(2, 2, GUI_IMAGE_RGB24);
    // Rows: red, blue; then blue, red.
    const uint8_t pixels[] = { 255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0 };
    // One copy fills both rows, which relies on the image keeping its six-byte rows without
    // padding.
    std::memcpy(image.get_data(), pixels, sizeof pixels);
    {
        gui_painter painter(event);
        // The right column only, doubled.
        painter.draw_image({ 10, 10, 2, 4 }, { 1, 0, 1, 2 }, image);
    }
    EXPECT_EQ(ink({ 0, 0, 40, 40 }), (gui_rect { 10, 10, 2, 4 }));
    EXPECT_TRUE(is(10, 10, kBlue));
    // The right column is blue above red, and each source pixel becomes two by two. Rows 10 and 11
    // are pure blue and rows 12 and 13 red, with no mixed colour where they meet.
    EXPECT_TRUE(is(11, 11, kBlue));
    EXPECT_TRUE(is(11, 13, kRed));
}

TEST_F(Painter, BlitCopiesAndStretchesPartsOfTheSurface)
{
    gui_draw_style style = red;
    style.filled = true;
    // Outline and fill in one colour make the block a plain red square, so only its place and size
    // matter.
    style.fill = kRed;
    {
        gui_painter painter(event);
        painter.draw_rectangle({ 0, 0, 4, 4 }, style);
        painter.blit(gui_point { 50, 50 }, { 0, 0, 4, 4 });
        // The same four by four block stretched to twice its size.
        painter.blit({ 70, 10, 8, 8 }, { 0, 0, 4, 4 });
    }
    // This region ends at x = 69, just before the stretched copy at 70, so each check sees one
    // copy only.
    EXPECT_EQ(ink({ 40, 40, 30, 30 }), (gui_rect { 50, 50, 4, 4 }));
    EXPECT_EQ(ink({ 60, 0, 40, 30 }), (gui_rect { 70, 10, 8, 8 }));
}

TEST_F(Painter, FillRectCoversTheSenderWithItsBorders)
{
    gui_canvas canvas;
    canvas.set_current_size({ 30, 20 });
    canvas.set_border(5);
    // The area to fill comes from the event's sender: 30 by 20 plus a border of 5 on each side
    // makes 40 by 30.
    event.sender = &canvas;
    {
        gui_painter painter(event);
        painter.fill_rect(kBlue);
    }
    EXPECT_EQ(ink({ 0, 0, 120, 90 }), (gui_rect { 0, 0, 40, 30 }));
    EXPECT_TRUE(is(39, 29, kBlue));
}

TEST_F(Painter, MeasuringEmptyTextGivesOneSpaceAndWrappingAddsLines)
{
    gui_size space = gui_painter::measure(nullptr, " ", 0);
    EXPECT_EQ(gui_painter::measure(nullptr, "", 0), space);
    EXPECT_GT(space.height, 5);
    const std::string words = "alpha beta gamma delta epsilon zeta";
    gui_size line = gui_painter::measure(nullptr, words, 0);
    // A text three times as wide as the limit needs at least three rows.
    gui_size wrapped = gui_painter::measure(nullptr, words, line.width / 3);
    EXPECT_LE(wrapped.width, line.width / 3);
    EXPECT_GE(wrapped.height, 3 * space.height);
    gui_painter painter(event);
    // Measuring through a painter must agree with measuring without one.
    EXPECT_EQ(painter.measure_text(words, 0), line);
    // A word wider than the line is cut where it stops fitting.
    gui_size cut = painter.measure_text("abcdefghijklmnopqrstuvwxyz", 30);
    EXPECT_LE(cut.width, 30);
    EXPECT_GE(cut.height, 2 * space.height);
}

TEST_F(Painter, TextLongerThanItsRectangleEndsInsideIt)
{
    gui_rect rect { 10, 10, 60, 30 };
    const std::string text = "a long line of text that cannot fit here";
    {
        gui_painter painter(event);
        painter.draw_text(rect, text, red, gui_text_left_top, false);
    }
    gui_rect drawn = ink({ 0, 0, 120, 90 });
    // Shortening must still leave most of the rectangle's width in use; an empty result would pass
    // the other checks.
    EXPECT_GT(drawn.width, 30);
    EXPECT_GE(drawn.x, rect.x);
    EXPECT_LE(drawn.x + drawn.width, rect.x + rect.width);
    // Only one line: the ellipsis ends it instead of a second line.
    EXPECT_LT(drawn.height, gui_painter::measure(nullptr, "Ag", 0).height + 2);
}

TEST_F(Painter, CentredLinesAreEachCentredAndTheBlockCentredVertically)
{
    gui_rect rect { 0, 0, 120, 90 };
    {
        gui_painter painter(event);
        painter.draw_text(rect, "iii\nWWWWWW", red, gui_text_centre_x | gui_text_centre_y, false);
    }
    gui_size first = gui_painter::measure(nullptr, "iii", 0);
    // The block of two lines is centred on y = 45, so splitting the image there puts one line in
    // each half.
    gui_rect top = ink({ 0, 0, 120, 45 });
    gui_rect bottom = ink({ 0, 45, 120, 45 });
    ASSERT_GT(top.width, 0);
    ASSERT_GT(bottom.width, top.width);
    // The ink of a line is not quite as wide as its measure, so the centre may be off by up to 3
    // pixels.
    EXPECT_NEAR(top.x + top.width / 2.0, 60, 3);
    EXPECT_NEAR(bottom.x + bottom.width / 2.0, 60, 3);
    gui_rect all = ink(rect);
    EXPECT_NEAR(all.y + all.height / 2.0, 45, first.height / 2.0);
}

TEST_F(Painter, OpaqueTextFillsItsLineBackground)
{
    gui_draw_style style = red;
    style.filled = true;
    {
        gui_painter painter(event);
        painter.draw_text({ 0, 0, 120, 90 }, "x", style, gui_text_left_top, false);
    }
    EXPECT_TRUE(is(0, 0, kBlue));
    // Only the line's own box is filled, not the whole rectangle given for the text.
    EXPECT_TRUE(blank(110, 80));
}

TEST_F(Painter, NoContextDrawsNothingAndDoesNotFail)
{
    gui_paint_event empty;
    gui_painter painter(empty);
    painter.draw_line({ 0, 0 }, { 5, 5 }, red);
    painter.draw_text({ 0, 0, 50, 50 }, "x", red, gui_text_left_top, true);
    // Measuring does not need a context and must still give a height.
    EXPECT_GT(painter.measure_text("x", 0).height, 0);
}

// A caption's mnemonic marker: a single underscore names the next character and is left out, two show one.
TEST(PainterMnemonics, TheMarkerIsLeftOutAndNamesTheNextCharacter)
{
    // The underlined position counts in the shown text, with the markers already taken out; -1
    // goes with key 0 when there is none. Only the first marker counts: "_a_b" shows "ab" and
    // names "a". In "__x_y" the pair shows one underscore, so "y" stands at position 2. A marker
    // at the very end is dropped.
    const struct {
        const char* caption;
        const char* shown;
        int32_t underlined;
        char32_t key;
    } cases[] = {
        { "_Done", "Done", 0, U'D' },
        { "Do_ne", "Done", 2, U'n' },
        { "snake__case", "snake_case", -1, 0 },
        { "__x_y", "_xy", 2, U'y' },
        { "a_", "a", -1, 0 },
        { "_a_b", "ab", 0, U'a' },
        { "_\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", 0, U'\u00E9' },
        { "plain", "plain", -1, 0 },
        { "", "", -1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // No case expects 7 or '?', so a result that was never written would be noticed.
        int32_t underlined = 7;
        char32_t key = U'?';
        EXPECT_EQ(gui_painter::mnemonic_text(c.caption, underlined, key), c.shown);
        EXPECT_EQ(underlined, c.underlined);
        EXPECT_EQ(key, c.key);
    }
}
