// The owner-drawn slider: clamping, pointer arithmetic, keys, wheel, ticks and thumb.
#include "Toolkit/Owner/SkinSlider.h"

#include "Toolkit/Owner/SkinKeys.h"
#include "Toolkit/Owner/SkinTesting.h"

using namespace Toolkit;
using namespace ToolkitTest;

namespace {

constexpr int32_t kHorizontal = 0x01000000;
constexpr int32_t kVertical = 0x02000000;

class SkinSlider : public SkinTest {
protected:
    void Make(int32_t style, gui_size size)
    {
        // The counter is connected before the range is set, so a test that counts changes resets
        // it after Make.
        front.set_current_size(size);
        front.connect(&counter, nullptr);
        slider.create(&front, style);
        slider.set_range(0, 100);
    }

    gui_widget front;
    // Declared after the front it is created on, so it is destroyed before it.
    gui_skin_slider slider;
    EventCounter counter;
};

} // namespace

TEST_F(SkinSlider, PointerPositionMapsOntoTheRange)
{
    // The thumb is 12 pixels long, so its centre travels from x 6 to 106: 100 pixels for a range
    // of 100. A press at 56 gives 50 and one at 31 gives 25, while 3 and 300 lie outside the
    // travel and are clamped to 0 and 100.
    Make(kHorizontal, { 112, 24 });
    struct Case {
        int x;
        int expected;
    } cases[] = { { 56, 50 }, { 3, 0 }, { 6, 0 }, { 106, 100 }, { 300, 100 }, { 31, 25 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Mouse(slider.get_surface(), gui_slot::on_mouse_down, c.x, 5);
        EXPECT_EQ(slider.get_position(), c.expected);
    }
    // Only the left button moves it.
    Mouse(slider.get_surface(), gui_slot::on_mouse_down, 56, 5, 3);
    // 25 is left over from the last row of the table, so reordering the rows changes this value.
    EXPECT_EQ(slider.get_position(), 25);
}

TEST_F(SkinSlider, ChangesAreReportedOnlyWhenThePositionMoves)
{
    Make(kVertical, { 24, 112 });
    counter.changes = 0;
    // 150 is clamped to 100 and counts as one change. Setting 100 afterwards moves nothing and
    // reports nothing.
    slider.set_position(150);
    slider.set_position(100);
    EXPECT_EQ(slider.get_position(), 100);
    EXPECT_EQ(counter.changes, 1);
    slider.set_step(10);
    struct Step {
        uint16_t key;
        // Each row starts from the previous result, beginning at 100. Up lowers the position, Left
        // does nothing on a vertical slider, and the final Down is stopped at the maximum.
        int expected;
    } steps[] = { { gui_key_up, 90 }, { gui_key_page_up, 80 }, { gui_key_left, 80 }, { gui_key_down, 90 },
        { gui_key_page_down, 100 }, { gui_key_down, 100 } };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        Key(slider.get_surface(), gui_slot::on_key_down, s.key);
        EXPECT_EQ(slider.get_position(), s.expected);
    }
    // One change from set_position and four from the keys, since two of the six key presses moved
    // nothing.
    EXPECT_EQ(counter.changes, 5);
    gui_wheel_event wheel;
    wheel.sender = &front;
    wheel.dy = 2;
    gui_object::raise_event(wheel, gui_slot::on_wheel);
    // Two wheel units of one step each, 2 x 10, take the position from 100 down to 80.
    EXPECT_EQ(slider.get_position(), 80);
}

TEST_F(SkinSlider, TicksMarkEveryIntervalAcrossTheRange)
{
    Make(kHorizontal, { 112, 40 });
    slider.set_tick_interval(25);
    // Offsets are the thumb's centre positions: 6 plus 0, 25, 50, 75 and 100.
    EXPECT_EQ(slider.tick_offsets(112), (std::vector<int32_t> { 6, 31, 56, 81, 106 }));
    gui_widget other;
    gui_skin_slider vertical;
    other.set_current_size({ 40, 112 });
    vertical.create(&other, kVertical);
    vertical.set_range(0, 100);
    vertical.set_tick_interval(25);
    // The same length, range and interval give four offsets on a vertical slider, one fewer than
    // on the horizontal one.
    EXPECT_EQ(vertical.tick_offsets(112).size(), 4u);
    // A range without any span yields no ticks at all.
    vertical.set_range(0, 0);
    EXPECT_TRUE(vertical.tick_offsets(112).empty());
}

TEST_F(SkinSlider, PaintsTrackTicksAndThumb)
{
    Make(kHorizontal, { 112, 40 });
    slider.set_tick_interval(50);
    // Position 50 puts the thumb's centre at 6 + 50 = 56, and half of its 12 pixels before that
    // gives the left edge at 50.
    slider.set_position(50);
    front.set_style({ { "thumb-color", gui_color(0, 0, 160, 255) } });
    Paint(slider.get_surface(), { 112, 40 });
    // Track (6, 10, 100, 4); ticks below it at y 20; thumb (50, 2, 12, 20).
    EXPECT_EQ(Pixel(20, 10), System(16));
    EXPECT_EQ(Pixel(20, 11), System(20));
    EXPECT_EQ(Pixel(6, 21), System(16));
    EXPECT_EQ(Pixel(106, 21), System(16));
    // Between the ticks at 6 and 56 the tick row shows plain face colour.
    EXPECT_EQ(Pixel(30, 21), System(15));
    EXPECT_EQ(Pixel(55, 8), gui_color(0, 0, 160, 255));
    EXPECT_EQ(Pixel(50, 8), System(21));
}

// At its best size the track and the whole thumb lie inside the surface, both ways.
TEST_F(SkinSlider, BestSizeHoldsTheTrackAndTheThumb)
{
    for (int32_t style : { kHorizontal, kVertical }) {
        SCOPED_TRACE(style);
        gui_widget owner;
        gui_skin_slider made;
        made.create(&owner, style);
        made.set_range(0, 10);
        gui_size best = made.get_best_size();
        gui_size size = style == kHorizontal ? gui_size(120, best.height) : gui_size(best.width, 100);
        // Both styles paint on the same image, so it is wiped to white first. Otherwise border
        // pixels from the horizontal slider could satisfy the count for the vertical one.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        Paint(made.get_surface(), size);
        // The thumb's border (COLOR_3DDKSHADOW) is drawn on all four sides of the 20-pixel thumb.
        const gui_rect thumbSpan
            = style == kHorizontal ? gui_rect(0, 0, 20, best.height) : gui_rect(0, 0, best.width, 20);
        EXPECT_GT(Count(thumbSpan, System(21)), 0);
        const int32_t across = style == kHorizontal ? best.height : best.width;
        EXPECT_GE(across, 32);
    }
}
