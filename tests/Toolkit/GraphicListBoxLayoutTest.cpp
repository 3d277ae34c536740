// The graphic list box painting on an image surface: background, heading rows, marks, captions and the
// owner's item drawing.
#include "Toolkit/GraphicListBox.h"

#include "SurfacePixels.h"
#include "Toolkit/Canvas.h"
#include "Toolkit/Image.h"
#include "Toolkit/Painter.h"
#include "Toolkit/TestWidgets.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

// The four colours differ and are opaque, so a pixel tells which layer was painted last. Full
// alpha also matters for reading back: the ARGB32 surface stores premultiplied channels, which
// equal the plain ones at alpha 255.
constexpr gui_color kWhite { 255, 255, 255, 255 };
constexpr gui_color kHeadingFill { 0, 200, 0, 255 };
constexpr gui_color kHeadingBorder { 0, 0, 200, 255 };
constexpr gui_color kHeadingText { 200, 0, 0, 255 };

// Keeps the keys of the items handed to the owner for drawing, in paint order. Keys add up over
// several paints until a test clears them.
class ItemRecorder : public gui_event_handler {
public:
    void on_item_draw(gui_event& event, void*) override
    {
        auto& drawing = static_cast<gui_graphic_item_event&>(event);
        EXPECT_NE(drawing.painter, nullptr);
        keys.push_back(drawing.item->key);
        event.set_handled();
    }
    std::vector<std::string> keys;
};

class GraphicListBoxLayout : public testing::Test {
protected:
    void SetUp() override
    {
        // The surface has exactly the size of the list's view set up in Make, so counts over 100
        // by 200 cover the whole view.
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 200);
        cr = cairo_create(surface);
        // The configuration is filled in before the list exists because Make passes it to the
        // constructor; a test that needs another setting changes it before calling Make.
        config.heading_background = kHeadingFill;
        config.heading_border = kHeadingBorder;
        config.heading_text = kHeadingText;
        config.heading_separator = "/";
    }
    void TearDown() override
    {
        // The list goes first, while the back-end, the recorder and the item handles still exist.
        // The cairo context holds its own reference to the surface, so the pixels are freed once
        // both have been released.
        list.reset();
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    gui_graphic_listbox& Make()
    {
        list = std::make_unique<gui_graphic_listbox>(config);
        list->set_border(0);
        list->set_show_horizontal_bar(false);
        // The vertical bar takes its thickness from the width: 117 - 17 leaves a view of 100
        // pixels. Without border and horizontal bar the full height of 200 remains.
        list->apply_size(100 + backend.bar_thickness, 200, true);
        list->get_canvas()->set_background_color(kWhite);
        list->connect(&recorder, nullptr);
        return *list;
    }

    void Add(const std::string& key, const std::string& parent, gui_size size, bool expanded = true)
    {
        // Each handle is allocated separately, so the address given to the list does not move when
        // the vector grows.
        handles.push_back(std::make_unique<int32_t>(-1));
        list->add_item(handles.back().get(), key, 0, size, parent, 0, expanded, false, false, true);
    }

    void Paint(gui_rect update = { 0, 0, 100, 200 })
    {
        gui_paint_event event;
        event.sender = list->get_canvas();
        // Drawing goes to the image surface through this context, and the zero offsets below paint
        // the list unscrolled.
        event.device_context = cr;
        event.update_area = update;
        list->draw_content(event, 0, 0);
    }

    gui_color Pixel(int x, int y) { return ToolkitTest::SurfacePixel(surface, x, y); }
    int Count(const gui_rect& area, gui_color color) { return ToolkitTest::SurfaceCount(surface, area, color); }

    FakeBackend backend;
    gui_graphic_listbox_config config;
    std::unique_ptr<gui_graphic_listbox> list;
    std::vector<std::unique_ptr<int32_t>> handles;
    ItemRecorder recorder;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

} // namespace

TEST_F(GraphicListBoxLayout, EmptyListPaintsTheWholeViewInTheBackground)
{
    Make();
    Paint();
    EXPECT_EQ(Count({ 0, 0, 100, 200 }, kWhite), 100 * 200);
    EXPECT_TRUE(recorder.keys.empty());
    // Without a colour of its own the canvas shows the window colour (index 5 of the recording back-end).
    list = std::make_unique<gui_graphic_listbox>(config);
    list->set_border(0);
    list->set_show_horizontal_bar(false);
    list->apply_size(100 + backend.bar_thickness, 200, true);
    Paint();
    // The recording back-end puts the colour index into the red channel, so index 5 reads back as
    // (5, 0, 0).
    EXPECT_EQ(Count({ 0, 0, 100, 200 }, gui_color(5, 0, 0, 255)), 100 * 200);
}

TEST_F(GraphicListBoxLayout, TextHeightComesFromTheFontAndSizesAutomaticRows)
{
    Make();
    Add("one", "", { 0, 0 });
    Paint();
    const int32_t text = gui_painter::measure(list->get_canvas()->get_font(), " ", 0).height;
    ASSERT_GT(text, 0);
    // Row height has a floor of 16: a text height of 14 gives 16, while 18 stays 18.
    EXPECT_EQ(list->get_row_height(), std::max(16, text));
    // A size of zero asks for automatic layout: the item takes the view's width of 100 and the
    // text height plus 2.
    EXPECT_EQ(list->get_item(0).area, (gui_rect { 0, 0, 100, text + 2 }));
    EXPECT_EQ(recorder.keys, (std::vector<std::string> { "one" }));
}

TEST_F(GraphicListBoxLayout, HeadingRowShowsBorderFillMarkAndTheKeysLastPart)
{
    Make();
    Add("a/b/Chapter", "", { 40, 20 });
    // Naming the first item as parent is what turns it into a heading, which the list paints
    // itself. The owner is therefore asked to draw just the child.
    Add("child", "a/b/Chapter", { 40, 20 });
    Paint();
    const gui_graphic_listbox_item& heading = list->get_item(0);
    // With a row height of 16 the heading is 21 pixels high, and the child's area starts at y 21.
    const int32_t headingHeight = list->get_row_height() + 5;
    EXPECT_EQ(heading.expander_area, (gui_rect { 0, 0, 100, headingHeight }));
    // The row's frame in the border colour, its inside in the heading fill.
    EXPECT_EQ(Pixel(0, 0), kHeadingBorder);
    EXPECT_EQ(Pixel(99, headingHeight - 1), kHeadingBorder);
    EXPECT_EQ(Pixel(60, 2), kHeadingFill);
    // An expanded heading shows a minus: one horizontal line of the mark's width, nothing above or below it.
    const int32_t markTop = 5 + list->get_row_height() / 2 - 8;
    // The mark is a 17 pixel square starting at x 5, and its middle line is 8 below its top. For a
    // row height of 16, markTop is 5 + 8 - 8 = 5 and the line lies at y 13.
    EXPECT_EQ(Count({ 5, markTop + 8, 17, 1 }, kHeadingBorder), 17);
    // The 8 rows above the line must be free of the border colour; a vertical stroke, as in a
    // plus, would show up here.
    EXPECT_EQ(Count({ 5, markTop, 17, 8 }, kHeadingBorder), 0);
    // The caption is drawn in the text colour right of the mark.
    EXPECT_GT(Count({ 26, 1, 74, headingHeight - 2 }, kHeadingText), 0);
    EXPECT_EQ(recorder.keys, (std::vector<std::string> { "child" }));
    EXPECT_EQ(list->get_item(1).area.y, headingHeight);
}

TEST_F(GraphicListBoxLayout, CollapsedHeadingShowsPlusAndHidesItsItems)
{
    Make();
    // The last argument makes the heading start collapsed.
    Add("Group", "", { 40, 20 }, false);
    Add("child", "Group", { 40, 20 });
    Paint();
    const int32_t markTop = 5 + list->get_row_height() / 2 - 8;
    EXPECT_EQ(Count({ 5, markTop + 8, 17, 1 }, kHeadingBorder), 17);
    // The vertical line is 17 pixels long; below the heading row the next row's background covers it.
    const int32_t shown = std::min(17, list->get_row_height() + 5 - markTop);
    // Column 13 is the middle of the mark: its left edge at 5 plus 8.
    EXPECT_EQ(Count({ 13, markTop, 1, shown }, kHeadingBorder), shown);
    EXPECT_TRUE(recorder.keys.empty());
    // Well below the heading nothing but the background appears, so the hidden child leaves no
    // trace.
    EXPECT_EQ(Pixel(50, 150), kWhite);
}

TEST_F(GraphicListBoxLayout, OwnerDrawsOnlyItemsTheUpdateReaches)
{
    Make();
    // Each item is as wide as the view, so they stack in single rows starting at 0, 20, 40 and 60.
    for (const char* key : { "a", "b", "c", "d" })
        Add(key, "", { 100, 20 });
    Paint({ 0, 25, 100, 10 });
    // The update covers y 25 to 35, which lies wholly inside b (20 to 40).
    EXPECT_EQ(recorder.keys, (std::vector<std::string> { "b" }));
    recorder.keys.clear();
    Paint({ 0, 41, 100, 1 });
    EXPECT_EQ(recorder.keys, (std::vector<std::string> { "c" }));
    recorder.keys.clear();
    // An update that only touches an item's edge still reaches it.
    Paint({ 0, 40, 100, 1 });
    // The update starts at 40, where b ends and c begins. Edges count as touching, so both are
    // drawn, whereas starting one pixel lower reached c alone.
    EXPECT_EQ(recorder.keys, (std::vector<std::string> { "b", "c" }));
}

TEST_F(GraphicListBoxLayout, BackgroundImageSitsInTheBottomRightCornerClippedToTheTarget)
{
    gui_image image(20, 10, GUI_IMAGE_RGBA32);
    // Four bytes per pixel are written in red, green, blue, alpha order, giving one opaque ink
    // colour that appears nowhere else in the list.
    for (int32_t i = 0; i < 20 * 10; ++i) {
        uint8_t* p = image.get_data() + i * 4;
        p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 255;
    }
    config.background_image = &image;
    Make();
    gui_paint_event event;
    event.sender = list->get_canvas();
    event.device_context = cr;
    {
        // The inner block ends the painter's life before the pixels are read.
        gui_painter painter(event);
        // Margin 1: the image covers (99 - 21, 199 - 11) = (78, 188) to (97, 197).
        list->draw_background(painter, { 0, 0, 100, 200 }, { 0, 0, 100, 193 });
    }
    const gui_color ink { 10, 20, 30, 255 };
    // The first and last visible corners of the image are checked here, and the three points after
    // them lie just outside its left, right and top edges.
    EXPECT_EQ(Pixel(78, 188), ink);
    EXPECT_EQ(Pixel(97, 192), ink);
    EXPECT_EQ(Pixel(77, 188), kWhite);
    EXPECT_EQ(Pixel(98, 190), kWhite);
    EXPECT_EQ(Pixel(80, 187), kWhite);
    EXPECT_EQ(Count({ 0, 193, 100, 7 }, ink), 0);
    // The last rectangle passed ends at y 193, so of the image rows 188 to 197 the five from 188
    // to 192 remain, each 20 pixels wide.
    EXPECT_EQ(Count({ 0, 0, 100, 200 }, ink), 20 * 5);
}
