// Scroll sizers: arranging canvas and bars, painting shifted by the scroll positions, forwarding.
#include "Toolkit/ScrollSizer.h"

#include "Toolkit/Canvas.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/TestWidgets.h"

#include <gtest/gtest.h>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

class Lines : public gui_scroll_sizer {
public:
    explicit Lines(uint32_t flags)
        : gui_scroll_sizer(flags)
    {
    }
    void draw_content(gui_paint_event&, int32_t offsetX, int32_t offsetY) override
    {
        drawn.emplace_back(offsetX, offsetY);
    }
    std::vector<gui_point> drawn;
};

gui_rect Rect(gui_widget* w)
{
    return { Fake(w->get_native_widget())->position, w->get_current_size() };
}

class ScrollSizer : public testing::Test {
protected:
    FakeBackend backend;
};

} // namespace

TEST_F(ScrollSizer, BarsTakeTheRightAndBottomEdges)
{
    struct Case {
        uint32_t flags;
        bool showHorizontal;
        gui_rect canvas, vertical, horizontal;
    } cases[] = {
        { 0x06, true, { 0, 0, 83, 33 }, { 83, 0, 17, 50 }, { 0, 33, 83, 17 } },
        { 0x04, true, { 0, 0, 83, 50 }, { 83, 0, 17, 50 }, {} },
        { 0x02, true, { 0, 0, 100, 33 }, {}, { 0, 33, 100, 17 } },
        { 0x06, false, { 0, 0, 83, 50 }, { 83, 0, 17, 50 }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.showHorizontal);
        Lines lines(c.flags);
        lines.set_border(0);
        lines.set_show_horizontal_bar(c.showHorizontal);
        lines.apply_size(100, 50, true);
        EXPECT_EQ(Rect(lines.get_canvas()), c.canvas);
        if (lines.get_vertical_bar()) {
            EXPECT_EQ(Rect(lines.get_vertical_bar()), c.vertical);
        }
        if (lines.get_horizontal_bar() && c.showHorizontal) {
            EXPECT_EQ(Rect(lines.get_horizontal_bar()), c.horizontal);
        }
        EXPECT_EQ(lines.get_vertical_bar() != nullptr, (c.flags & 0x04) != 0);
        EXPECT_EQ(lines.get_horizontal_bar() != nullptr, (c.flags & 0x02) != 0);
    }
}

TEST_F(ScrollSizer, PaintIsShiftedByTheScrollPositions)
{
    Lines lines(0x06);
    lines.get_horizontal_bar()->set_range(0, 100);
    lines.get_horizontal_bar()->set_position(30);
    lines.get_vertical_bar()->set_range(0, 100);
    lines.get_vertical_bar()->set_position(12);
    gui_paint_event paint;
    paint.sender = lines.get_canvas();
    gui_object::raise_event(paint, gui_slot::on_paint);
    EXPECT_EQ(lines.drawn, std::vector<gui_point> { gui_point(-30, -12) });

    Lines plain(0);
    gui_paint_event again;
    again.sender = plain.get_canvas();
    gui_object::raise_event(again, gui_slot::on_paint);
    EXPECT_EQ(plain.drawn, std::vector<gui_point> { gui_point(0, 0) });
}

TEST_F(ScrollSizer, MovingABarRepaintsTheCanvas)
{
    Lines lines(0x04);
    FakeWindow* canvas = Fake(lines.get_canvas()->get_native_widget());
    int32_t before = canvas->refreshes;
    lines.get_vertical_bar()->set_range(0, 100);
    lines.get_vertical_bar()->set_position(40);
    EXPECT_EQ(canvas->refreshes, before + 1);
}

TEST_F(ScrollSizer, HandlersConnectedToItReceiveTheCanvasEvents)
{
    std::vector<std::string> events;
    RecordingHandler handler(events, "h");
    Lines lines(0);
    lines.connect(&handler, nullptr);
    bool handled = false;
    lines.get_canvas()->raise_mouse_event(1, 0x1F, handled, 1, 2, 1);
    EXPECT_EQ(events, std::vector<std::string> { "h down" });
    lines.disconnect(&handler, nullptr);
    lines.get_canvas()->raise_mouse_event(1, 0x1F, handled, 1, 2, 1);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(ScrollSizer, ScrollbarStyleEntriesReachBothBars)
{
    Lines lines(0x06);
    gui_color thumb(1, 2, 3, 255);
    lines.set_style({ { "scrollbar-thumb-color", thumb }, { "text-color", thumb } });
    for (gui_scrollbar* bar : { lines.get_horizontal_bar(), lines.get_vertical_bar() }) {
        gui_style style = bar->get_style();
        EXPECT_EQ(style.size(), 1u);
        EXPECT_EQ(gui_style_color(style, "thumb-color", {}), thumb);
    }
}

TEST_F(ScrollSizer, AnswersAsASizer)
{
    Lines lines(0);
    EXPECT_STREQ(lines.get_type_name(), "gui_sizer");
    EXPECT_EQ(lines.get_kind(), gui_kind_sizer);
}
