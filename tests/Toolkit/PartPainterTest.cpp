// The part painter's native look and the painter's composite drawings on image surfaces.
#include "Toolkit/PartPainter.h"

#include "SurfacePixels.h"
#include "Toolkit/Color.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/Image.h"

#include <cairo.h>

using namespace Toolkit;
using namespace Toolkit::Testing;
using ToolkitTest::SurfaceCount;
using ToolkitTest::SurfacePixel;

namespace {

// The button face follows the GTK theme's window colour.
gui_color Face()
{
    return gui_color::from_system(15);
}
constexpr gui_color kLight { 255, 255, 255, 255 };
constexpr gui_color kShadow { 160, 160, 160, 255 };
constexpr gui_color kBlank { 0, 0, 0, 0 };

class PartPainter : public testing::Test {
protected:
    void SetUp() override
    {
        QEN_START_GTK();
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 48);
        cr = cairo_create(surface);
        event.device_context = cr;
    }
    void TearDown() override
    {
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
    }
    int painted(const gui_rect& area) { return area.width * area.height - SurfaceCount(surface, area, kBlank); }

    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    gui_paint_event event;
};

TEST_F(PartPainter, BackTabLosesTwoPixelsOppositeThePage)
{
    {
        gui_part_painter painter(event, nullptr, 0);
        painter.draw_tab({ 0, 0, 20, 20 }, 0, 1);
        painter.draw_tab({ 30, 0, 20, 20 }, 3, 1);
    }
    // Behind: starts two pixels lower, with a light top and a light bottom edge.
    EXPECT_EQ(SurfacePixel(surface, 10, 1), kBlank);
    EXPECT_EQ(SurfacePixel(surface, 10, 2), kLight);
    EXPECT_EQ(SurfacePixel(surface, 10, 19), kLight);
    EXPECT_EQ(SurfacePixel(surface, 19, 10), kShadow);
    EXPECT_EQ(SurfacePixel(surface, 10, 10), Face());
    // In front: the full rectangle, and no edge where it joins the page at the bottom.
    EXPECT_EQ(SurfacePixel(surface, 40, 0), kLight);
    EXPECT_EQ(SurfacePixel(surface, 40, 19), Face());
    EXPECT_EQ(SurfacePixel(surface, 49, 10), kShadow);
}

TEST_F(PartPainter, FrameIsRaisedAndSelectionUsesTheHighlight)
{
    {
        gui_part_painter painter(event, nullptr, 0);
        painter.draw_frame({ 0, 0, 10, 10 });
        painter.fill_selection({ 20, 0, 10, 10 });
        painter.fill_background({ 40, 0, 10, 10 });
    }
    EXPECT_EQ(SurfacePixel(surface, 0, 5), kLight);
    EXPECT_EQ(SurfacePixel(surface, 5, 0), kLight);
    EXPECT_EQ(SurfacePixel(surface, 9, 5), kShadow);
    EXPECT_EQ(SurfacePixel(surface, 5, 9), kShadow);
    EXPECT_EQ(SurfacePixel(surface, 25, 5), gui_color(0, 120, 215, 255));
    EXPECT_EQ(SurfacePixel(surface, 45, 5), Face());
}

TEST_F(PartPainter, ThemedPartsDrawOnlyForKnownStatesAndChecks)
{
    struct Case {
        const char* name;
        void (*draw)(gui_part_painter&, const gui_rect&);
        bool drawn;
    };
    const Case cases[] = {
        { "button normal", [](gui_part_painter& p, const gui_rect& r) { p.draw_button_face(r, 0); }, true },
        { "button default", [](gui_part_painter& p, const gui_rect& r) { p.draw_button_face(r, 4); }, true },
        { "button state 5", [](gui_part_painter& p, const gui_rect& r) { p.draw_button_face(r, 5); }, false },
        { "check mixed disabled", [](gui_part_painter& p, const gui_rect& r) { p.draw_check_box(r, 1, 2); }, true },
        { "check value 3", [](gui_part_painter& p, const gui_rect& r) { p.draw_check_box(r, 0, 3); }, false },
        { "radio checked", [](gui_part_painter& p, const gui_rect& r) { p.draw_radio(r, 0, 1); }, true },
        { "radio value 2", [](gui_part_painter& p, const gui_rect& r) { p.draw_radio(r, 0, 2); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        {
            gui_part_painter painter(event, nullptr, 0);
            c.draw(painter, { 4, 4, 24, 24 });
        }
        EXPECT_EQ(painted({ 0, 0, 64, 48 }) > 0, c.drawn);
    }
    gui_part_painter painter(event, nullptr, 0);
    gui_size check = painter.get_check_size();
    EXPECT_GT(check.width, 0);
    EXPECT_GT(check.height, 0);
}

TEST_F(PartPainter, EdgesTakeOneColourEach)
{
    {
        gui_painter painter(event);
        painter.draw_edges(
            { 2, 2, 8, 6 }, { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 }, { 255, 255, 0, 255 });
    }
    EXPECT_EQ(SurfacePixel(surface, 2, 4), gui_color(255, 0, 0, 255));
    EXPECT_EQ(SurfacePixel(surface, 5, 2), gui_color(0, 255, 0, 255));
    EXPECT_EQ(SurfacePixel(surface, 9, 4), gui_color(0, 0, 255, 255));
    EXPECT_EQ(SurfacePixel(surface, 5, 7), gui_color(255, 255, 0, 255));
    EXPECT_EQ(SurfacePixel(surface, 5, 8), kBlank);
}

TEST_F(PartPainter, WrapTextBreaksAfterSpacesAndInsideLongWords)
{
    gui_painter painter(event);
    int32_t m = painter.measure_text("m", 0).width;
    auto wrap = [&](const std::string& text, int32_t width) {
        std::vector<gui_text_line> lines;
        painter.wrap_text(text, width, lines);
        std::vector<std::string> texts;
        for (auto& line : lines)
            texts.push_back(line.text);
        return texts;
    };
    // Holds the first word, the space and one more letter, but not the whole text.
    int32_t width = painter.measure_text("mm m", 0).width + 1;
    EXPECT_EQ(wrap("mm mm", width), (std::vector<std::string> { "mm ", "mm" }));
    EXPECT_EQ(wrap("mmmmmm", m * 3 + 1), (std::vector<std::string> { "mmm", "mmm" }));
    EXPECT_EQ(wrap("a\nb", 1000), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(wrap("mm mm", 0), (std::vector<std::string> { "mm mm" }));
    std::vector<gui_text_line> lines;
    int32_t height = painter.wrap_text("a\nb", 1000, lines);
    EXPECT_EQ(height, lines[0].size.height + lines[1].size.height);
}

TEST_F(PartPainter, NineSliceKeepsCornersUnscaled)
{
    gui_image image(16, 16, GUI_IMAGE_RGB24);
    // Right column and bottom row of 8 pixels in blue, the rest red.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = image.get_data() + (y * 16 + x) * 3;
            bool blue = x >= 8 || y >= 8;
            p[0] = blue ? 0 : 255;
            p[1] = 0;
            p[2] = blue ? 255 : 0;
        }
    {
        gui_painter painter(event);
        painter.draw_nine_slice({ 0, 0, 40, 30 }, image, { 4, 4, 8, 8 });
    }
    EXPECT_EQ(SurfacePixel(surface, 1, 1), gui_color(255, 0, 0, 255));
    EXPECT_EQ(SurfacePixel(surface, 20, 15), gui_color(255, 0, 0, 255));
    EXPECT_EQ(SurfaceCount(surface, { 32, 0, 8, 30 }, gui_color(0, 0, 255, 255)), 8 * 30);
    EXPECT_EQ(SurfaceCount(surface, { 0, 22, 32, 8 }, gui_color(0, 0, 255, 255)), 32 * 8);
    EXPECT_EQ(SurfacePixel(surface, 31, 21), gui_color(255, 0, 0, 255));
}

} // namespace
