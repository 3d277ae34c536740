// The owner-drawn scroll bar: position limits, thumb arithmetic, arrows, paging, dragging, keys and wheel.
#include "Toolkit/Owner/SkinScrollbar.h"

#include "Toolkit/Owner/SkinKeys.h"
#include "Toolkit/Owner/SkinTesting.h"
#include "Toolkit/ScrollBar.h"

using namespace Toolkit;
using namespace ToolkitTest;

namespace {

class SkinScrollbar : public SkinTest {
protected:
    // A vertical bar 20 wide and 200 high unless said otherwise.
    void Make(int32_t style = gui_scrollbar_vertical, gui_size size = { 20, 200 })
    {
        // The implementation goes before its front, as in the front's own destructor.
        impl.reset();
        front = std::make_unique<gui_scrollbar>(0);
        front->set_current_size(size);
        impl = std::make_unique<gui_skin_scrollbar>();
        impl->create(front.get(), style);
        front->connect(&counter, nullptr);
    }
    void Press(int x, int y)
    {
        Mouse(impl->get_surface(), gui_slot::on_mouse_down, x, y);
        Mouse(impl->get_surface(), gui_slot::on_mouse_up, x, y);
    }

    std::unique_ptr<gui_scrollbar> front;
    std::unique_ptr<gui_skin_scrollbar> impl;
    EventCounter counter;
};

} // namespace

TEST_F(SkinScrollbar, PositionStaysWithinRangeLessPage)
{
    Make();
    impl->set_range(0, 10);
    impl->set_steps(1, 4);
    impl->set_position(100);
    EXPECT_EQ(impl->get_position(), 6);
    EXPECT_EQ(counter.changes, 1);
    impl->set_position(100);
    EXPECT_EQ(counter.changes, 1);
    impl->set_position(-5);
    EXPECT_EQ(impl->get_position(), 0);
    // A page larger than the span: no thumb, and the position stays at the minimum.
    impl->set_range(0, 3);
    impl->set_steps(1, 5);
    impl->set_position(2);
    EXPECT_EQ(impl->get_position(), 0);
    EXPECT_EQ(impl->get_thumb().height, 0);
}

TEST_F(SkinScrollbar, ThumbArithmetic)
{
    struct Case {
        int min, max, page, position;
        gui_size size;
        bool arrows;
        int offset, length;
    } cases[] = {
        // Track 160 after two 20-pixel arrows: scale 16 per unit.
        { 0, 10, 4, 3, { 20, 200 }, true, 20 + 48, 64 },
        { 0, 10, 4, 6, { 20, 200 }, true, 20 + 96, 64 },
        { 0, 10, 4, 3, { 20, 200 }, false, 60, 80 },
        // A thumb never shorter than 8 pixels.
        { 0, 1000, 1, 0, { 20, 200 }, true, 20, 8 },
        // On a short bar the arrows give way to keep it so: 18-pixel arrows on a 45-pixel bar.
        { 0, 1000, 1, 0, { 20, 45 }, true, 18, 8 },
        { 0, 6, 3, 0, { 20, 30 }, true, 11, 8 },
        // Too short even for the thumb alone: no arrows, the whole bar.
        { 0, 1000, 1, 0, { 20, 6 }, true, 0, 6 },
        { 5, 15, 2, 9, { 20, 200 }, true, 20 + 64, 32 },
        { 0, 0, 1, 0, { 20, 200 }, true, 20, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + " page " + std::to_string(c.page) + " at " + std::to_string(c.position));
        Make(gui_scrollbar_vertical, c.size);
        impl->set_arrows(c.arrows);
        impl->set_range(c.min, c.max);
        impl->set_steps(1, c.page);
        impl->set_position(c.position);
        EXPECT_EQ(impl->get_thumb(), gui_rect(0, c.offset, c.size.width, c.length));
    }
}

TEST_F(SkinScrollbar, ArrowBoxesAndShapes)
{
    Make(gui_scrollbar_horizontal, { 100, 16 });
    EXPECT_EQ(impl->get_first_arrow(), gui_rect(0, 0, 20, 16));
    EXPECT_EQ(impl->get_second_arrow(), gui_rect(80, 0, 20, 16));
    EXPECT_EQ(impl->measure(), gui_size(40, 20));
    Make(gui_scrollbar_vertical, { 16, 100 });
    EXPECT_EQ(impl->get_first_arrow(), gui_rect(0, 0, 16, 20));
    EXPECT_EQ(impl->get_second_arrow(), gui_rect(0, 79, 16, 20));
    EXPECT_EQ(impl->measure(), gui_size(20, 40));
    // A bar too short for two whole arrows and a thumb between them.
    Make(gui_scrollbar_vertical, { 16, 42 });
    EXPECT_EQ(impl->get_first_arrow(), gui_rect(0, 0, 16, 17));
    EXPECT_EQ(impl->get_second_arrow(), gui_rect(0, 24, 16, 17));
}

TEST_F(SkinScrollbar, ArrowsStepByOneAndAlwaysReportAChange)
{
    Make();
    impl->set_range(0, 10);
    impl->set_steps(3, 4);
    counter.changes = 0;
    // At the minimum the first arrow moves nothing but still reports.
    Press(5, 5);
    EXPECT_EQ(impl->get_position(), 0);
    EXPECT_EQ(counter.changes, 1);
    Press(5, 190);
    Press(5, 190);
    EXPECT_EQ(impl->get_position(), 2);
    EXPECT_EQ(counter.changes, 3);
    // Hidden arrows are not drawn, but their boxes still step.
    impl->set_arrows(false);
    Press(5, 190);
    EXPECT_EQ(impl->get_position(), 3);
}

TEST_F(SkinScrollbar, PressesBesideTheThumbPageAndDragsFollowThePointer)
{
    Make();
    impl->set_range(0, 100);
    impl->set_steps(3, 10);
    gui_rect thumb = impl->get_thumb();
    Press(5, thumb.bottom() + 5);
    EXPECT_EQ(impl->get_position(), 10);
    Press(5, impl->get_thumb().y - 2);
    EXPECT_EQ(impl->get_position(), 0);

    // Dragging: 160 pixels of bar carry the span of 100.
    thumb = impl->get_thumb();
    Mouse(impl->get_surface(), gui_slot::on_mouse_down, 5, thumb.y + 1);
    EXPECT_TRUE(impl->is_dragging());
    Mouse(impl->get_surface(), gui_slot::on_mouse_drag, 5, thumb.y + 1 + 40);
    EXPECT_EQ(impl->get_position(), 25);
    Mouse(impl->get_surface(), gui_slot::on_mouse_leave, 5, 5);
    EXPECT_FALSE(impl->is_dragging());
}

TEST_F(SkinScrollbar, KeysAndWheel)
{
    Make();
    impl->set_range(0, 100);
    impl->set_steps(3, 10);
    struct Step {
        const char* what;
        uint16_t key;
        double dy;
        int expected;
    } steps[] = {
        { "Page Down", gui_key_page_down, 0, 10 },
        { "Down", gui_key_down, 0, 11 },
        { "Right does nothing on a vertical bar", gui_key_right, 0, 11 },
        { "Up", gui_key_up, 0, 10 },
        { "Page Up", gui_key_page_up, 0, 0 },
        { "wheel towards the user", 0, -2, 6 },
        { "wheel away", 0, 1, 3 },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.key) {
            Key(impl->get_surface(), gui_slot::on_key_down, s.key);
        } else {
            gui_wheel_event wheel;
            // Wheel events reach the bar through its front as well as through its surface.
            wheel.sender = front.get();
            wheel.dy = s.dy;
            gui_object::raise_event(wheel, gui_slot::on_wheel);
        }
        EXPECT_EQ(impl->get_position(), s.expected);
    }
}

TEST_F(SkinScrollbar, PaintsRaisedArrowsAndThumb)
{
    Make(gui_scrollbar_vertical, { 20, 100 });
    impl->set_range(0, 10);
    impl->set_steps(1, 5);
    front->set_style({ { "scrollbar-color", gui_color(0, 120, 0, 255) } });
    Paint(impl->get_surface(), { 20, 100 });
    gui_rect thumb = impl->get_thumb();
    EXPECT_EQ(thumb, gui_rect(0, 20, 20, 30));
    EXPECT_EQ(Pixel(5, 30), gui_color(0, 120, 0, 255));
    EXPECT_EQ(Pixel(0, 30), System(20));
    EXPECT_EQ(Pixel(19, 30), System(16));
    // The up arrow: a raised box with a black triangle at its centre.
    EXPECT_EQ(Pixel(0, 5), System(20));
    EXPECT_EQ(Pixel(10, 10), kBlack);
    EXPECT_EQ(Pixel(10, 90), kBlack);
    EXPECT_EQ(Pixel(10, 70), System(15));
}
