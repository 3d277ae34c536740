// The notebook painting on an image surface: strip and pane fill, edges, captions, close marks and arrows.
#include "Toolkit/Notebook.h"

#include "SurfacePixels.h"
#include "Toolkit/Canvas.h"
#include "Toolkit/TestWidgets.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

// Paints a notebook into a 100 x 80 image in memory and reads the pixels back. Each part of the
// notebook gets a colour of its own, so a pixel's colour tells which part drew it. A test calls
// Make, adds its pages and then calls Paint; tab, arrow and close areas are read after that, when
// the captions have been measured with a real font. Expected positions are therefore worked out
// from those areas wherever they depend on text.
constexpr gui_color kFace { 200, 200, 200, 255 };
constexpr gui_color kLight { 250, 250, 250, 255 };
constexpr gui_color kDark { 60, 60, 60, 255 };
constexpr gui_color kText { 0, 0, 220, 255 };
constexpr gui_color kSelected { 220, 0, 0, 255 };
constexpr gui_color kClose { 0, 150, 0, 255 };
constexpr gui_color kArrow { 150, 0, 150, 255 };

class NotebookPaint : public testing::Test {
protected:
    void SetUp() override
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 80);
        cr = cairo_create(surface);
    }
    void TearDown() override
    {
        // The notebook goes first, while the drawing context, the surface and the back-end still
        // exist.
        notebook.reset();
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    // Border 0 and a size equal to the surface make canvas coordinates the same as pixel
    // coordinates. The reference returned is valid until the next Make or TearDown.
    gui_notebook& Make(int32_t side = gui_notebook_top)
    {
        gui_notebook_config config;
        config.background = kFace;
        config.light = kLight;
        config.dark = kDark;
        config.text = kText;
        config.selected_text = kSelected;
        config.close = kClose;
        config.arrow = kArrow;
        notebook = std::make_unique<gui_notebook>(config, side, 0);
        notebook->set_border(0);
        notebook->apply_size(100, 80, true);
        return *notebook;
    }

    // Calls the drawing code directly with an event built by hand, so no window has to be exposed.
    void Paint()
    {
        gui_paint_event event;
        event.sender = notebook->get_canvas();
        event.device_context = cr;
        event.update_area = { 0, 0, 100, 80 };
        notebook->draw_content(event, 0, 0);
    }

    gui_color Pixel(int x, int y) { return ToolkitTest::SurfacePixel(surface, x, y); }
    int Count(const gui_rect& area, gui_color color) { return ToolkitTest::SurfaceCount(surface, area, color); }
    // Smoothed text blends into the face: count the pixels whose nearest colour of the palette is this one.
    int CountNearest(const gui_rect& area, gui_color color)
    {
        const gui_color palette[] = { kFace, kLight, kDark, kText, kSelected, kClose, kArrow };
        auto distance = [](gui_color a, gui_color b) {
            // Squared distance is enough for finding the nearest colour; alpha is left out.
            return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
        };
        int n = 0;
        for (int y = area.y; y < area.y + area.height; ++y) {
            for (int x = area.x; x < area.x + area.width; ++x) {
                gui_color pixel = Pixel(x, y);
                const gui_color* nearest = &palette[0];
                // The strict comparison keeps the earlier entry on a tie, and the face colour
                // comes first, so an undecided pixel counts as background.
                for (const gui_color& entry : palette)
                    if (distance(pixel, entry) < distance(pixel, *nearest))
                        nearest = &entry;
                n += *nearest == color;
            }
        }
        return n;
    }

    // Declared before the notebook so that it is destroyed after it.
    FakeBackend backend;
    std::unique_ptr<gui_notebook> notebook;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

} // namespace

TEST_F(NotebookPaint, WithoutTabsTheWholeCanvasIsFilled)
{
    Make();
    Paint();
    EXPECT_EQ(Count({ 0, 0, 100, 80 }, kFace), 100 * 80);
}

TEST_F(NotebookPaint, CaptionsAreMeasuredAndDrawnInTheirColours)
{
    gui_notebook& book = Make();
    // Captions are drawn without a page widget. The first page added becomes the selected one,
    // hence the selected colour in tab 0 and the plain text colour in tab 1.
    book.add_page(nullptr, "ab", nullptr, false);
    book.add_page(nullptr, "cd", nullptr, false);
    Paint();
    const gui_rect first = book.get_tab(0).tab_area;
    const gui_rect second = book.get_tab(1).tab_area;
    EXPECT_TRUE(book.get_tab(0).text_size.is_positive());
    EXPECT_EQ(first.height, book.get_tab(0).text_size.height + 10);
    EXPECT_GT(CountNearest(first, kSelected), 0);
    EXPECT_EQ(CountNearest(first, kText), 0);
    EXPECT_GT(CountNearest(second, kText), 0);
    EXPECT_EQ(CountNearest(second, kSelected), 0);
}

TEST_F(NotebookPaint, PaneEdgesAreLightAtTopLeftAndDarkAtBottomRight)
{
    gui_notebook& book = Make();
    book.add_page(nullptr, "ab", nullptr, false);
    Paint();
    // The strip's last pixel row is also the pane's top edge, hence the minus one. With tabs 24
    // high, top is 23 and the page area is { 5, 28, 90, 47 }: 5 pixels in from each edge.
    const int32_t top = book.get_largest_tab().height - 1;
    EXPECT_EQ(book.get_page_area(), (gui_rect { 5, top + 5, 90, 80 - top - 10 }));
    EXPECT_EQ(Pixel(50, top), kLight);
    EXPECT_EQ(Pixel(0, 50), kLight);
    EXPECT_EQ(Pixel(99, 50), kDark);
    EXPECT_EQ(Pixel(50, 79), kDark);
    EXPECT_EQ(Pixel(50, 50), kFace);
}

TEST_F(NotebookPaint, CloseMarkIsACrossInsideItsHitArea)
{
    gui_notebook& book = Make();
    book.add_page(nullptr, "ab", nullptr, true);
    Paint();
    const gui_rect hit = book.get_tab(0).close_area;
    // 13 is the 7 pixel mark plus 3 pixels on either side. A wrong size ends the test here, before
    // pixels are looked up from it.
    ASSERT_EQ(hit.size(), (gui_size { 13, 13 }));
    const int32_t x = hit.x + 3, y = hit.y + 3;
    for (gui_point p :
        { gui_point(x, y), gui_point(x + 6, y + 6), gui_point(x + 6, y), gui_point(x, y + 6), gui_point(x + 3, y + 3) })
        EXPECT_EQ(Pixel(p.x, p.y), kClose) << p.x << "," << p.y;
    // Two diagonals of 7 pixels share the centre: 7 + 7 - 1 = 13. An exact count also shows that
    // the lines are not smoothed.
    EXPECT_EQ(Count(hit, kClose), 13);
}

TEST_F(NotebookPaint, OverflowingStripGetsArrowBoxesPointingOutwards)
{
    gui_notebook& book = Make();
    for (const char* text : { "first tab", "second tab", "third tab" })
        book.add_page(nullptr, text, nullptr, false);
    Paint();
    // Caption widths depend on the font, so the overflow is confirmed before the arrow areas are
    // used.
    ASSERT_GT(book.get_max_offset(), 0);
    const gui_rect left = book.get_arrow_area(0);
    const gui_rect right = book.get_arrow_area(1);
    // Light at the top left and dark at the bottom right, like the pane.
    EXPECT_EQ(Pixel(left.x, left.y), kLight);
    EXPECT_EQ(Pixel(right.x + right.width - 1, right.y + right.height - 1), kDark);
    const gui_point lc(left.x + left.width / 2, left.y + left.height / 2);
    const gui_point rc(right.x + right.width / 2, right.y + right.height / 2);
    // Corners at the centre plus or minus an eighth of the arrow size (2 pixels).
    EXPECT_EQ(Pixel(lc.x - 2, lc.y), kArrow);
    EXPECT_EQ(Pixel(lc.x + 2, lc.y - 2), kArrow);
    // The tip is at the left middle, so the corner above it stays free. A filled square, or an
    // arrow pointing the other way, would colour it.
    EXPECT_NE(Pixel(lc.x - 2, lc.y - 2), kArrow);
    EXPECT_EQ(Pixel(rc.x + 2, rc.y), kArrow);
    EXPECT_EQ(Pixel(rc.x - 2, rc.y + 2), kArrow);
    // The right arrow is the mirror image, so the free corner is on the right.
    EXPECT_NE(Pixel(rc.x + 2, rc.y + 2), kArrow);
}
