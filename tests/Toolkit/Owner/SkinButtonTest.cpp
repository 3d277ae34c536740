// The owner-drawn button: interaction states, keyboard clicks, event forwarding and the caption's place.
#include "Toolkit/Owner/SkinButton.h"

#include "Toolkit/Button.h"
#include "Toolkit/Owner/SkinKeys.h"
#include "Toolkit/Owner/SkinTesting.h"

using namespace Toolkit;
using namespace ToolkitTest;

namespace {

// Drives an owner-drawn button from both ends: input goes in at its drawing surface, and results
// are read as a state on the implementation and as counted events on the front. The constructor
// sets up that path, since create ties the implementation to the front and connect makes the
// counter listen there. The front is declared before the implementation and so outlives it.
class SkinButton : public SkinTest {
protected:
    SkinButton()
    {
        impl.create(&front, "OK");
        front.connect(&counter, nullptr);
    }

    gui_canvas* surface() { return impl.get_surface(); }

    // A front without an implementation of its own, driven through this one.
    gui_button front { "", 0 };
    gui_skin_button impl;
    EventCounter counter;
};

} // namespace

TEST_F(SkinButton, StatesFollowTheMouseAndTheKeys)
{
    // The rows run in order on one button, so every expected state builds on the row before. The
    // right button leaves a hot button hot, and releasing A does not end the press begun by Space.
    // A key of 0 marks a mouse row.
    struct Step {
        const char* what;
        gui_slot slot;
        int button;
        uint16_t key;
        int expected;
    } steps[] = {
        { "enter", gui_slot::on_mouse_enter, 0, 0, gui_skin_hot },
        { "left down", gui_slot::on_mouse_down, 1, 0, gui_skin_pressed },
        { "left up", gui_slot::on_mouse_up, 1, 0, gui_skin_hot },
        { "right down", gui_slot::on_mouse_down, 3, 0, gui_skin_hot },
        { "leave", gui_slot::on_mouse_leave, 0, 0, gui_skin_normal },
        { "Return down", gui_slot::on_key_down, 0, gui_key_return, gui_skin_pressed },
        { "Return up", gui_slot::on_key_up, 0, gui_key_return, gui_skin_hot },
        { "Space down", gui_slot::on_key_down, 0, gui_key_space, gui_skin_pressed },
        { "A up", gui_slot::on_key_up, 0, gui_key_a, gui_skin_pressed },
        { "Space up", gui_slot::on_key_up, 0, gui_key_space, gui_skin_hot },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.key)
            Key(surface(), s.slot, s.key);
        else
            Mouse(surface(), s.slot, 1, 1, s.button);
        EXPECT_EQ(impl.get_state(), s.expected);
    }
    // Each key release of Return or Space clicks the front once; the mouse click comes from the surface.
    EXPECT_EQ(counter.clicks, 2);
}

TEST_F(SkinButton, EveryStateChangeRepaints)
{
    QEN_RECORDING_BACKEND_ONLY();
    auto* window = Testing::Fake(surface()->get_native_widget());
    // Counted from here, so refreshes caused by creating the button do not matter.
    int before = window->refreshes;
    Mouse(surface(), gui_slot::on_mouse_enter);
    Mouse(surface(), gui_slot::on_mouse_leave);
    EXPECT_EQ(window->refreshes, before + 2);
}

TEST_F(SkinButton, ForwarderRaisesSurfaceEventsOnTheFront)
{
    // With the counter claiming the press, raise_event returns true.
    counter.handleDowns = true;
    gui_mouse_event down;
    down.sender = surface();
    down.button = 1;
    EXPECT_TRUE(gui_object::raise_event(down, gui_slot::on_mouse_down));
    EXPECT_EQ(counter.downs, 1);
    // The button reacted before the front's listener saw it.
    EXPECT_EQ(impl.get_state(), gui_skin_pressed);

    Key(surface(), gui_slot::on_key_up, gui_key_a);
    Key(surface(), gui_slot::on_modifier_key, gui_key_shift, gui_modifier_shift);
    EXPECT_EQ(counter.keyUps, 1);
    EXPECT_EQ(counter.modifiers, 1);

    gui_wheel_event wheel;
    wheel.sender = surface();
    wheel.dy = 1;
    gui_object::raise_event(wheel, gui_slot::on_wheel);
    // Wheel events stay on the surface, unlike the presses, key releases and modifier changes
    // above.
    EXPECT_EQ(counter.wheels, 0);
}

TEST_F(SkinButton, CaptionMovesWhilePressed)
{
    front.set_style({ { "text-color", gui_color(0, 0, 200, 255) } });
    impl.set_text("MMMM");
    Paint(surface(), { 80, 30 });
    gui_rect normal { 0, 0, 80, 30 };
    auto inkBox = [&] {
        // 999 lies outside the 80 by 30 picture, so a caption that was not found fails the
        // assertion below instead of passing as a position.
        int left = 999, top = 999;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 80; ++x)
                if (Pixel(x, y) == gui_color(0, 0, 200, 255)) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                }
        return gui_point { left, top };
    };
    gui_point atRest = inkBox();
    ASSERT_LT(atRest.x, 80) << "caption drawn in the style's text colour";
    Mouse(surface(), gui_slot::on_mouse_down);
    // The press alone does not change the pixels read by inkBox; the shifted caption needs a new
    // paint.
    Paint(surface(), normal.size());
    gui_point pressed = inkBox();
    EXPECT_EQ(pressed.x, atRest.x + 1);
    EXPECT_EQ(pressed.y, atRest.y + 1);
}

TEST_F(SkinButton, OwnerDrawnFrontMeasuresItsCaptionPlusTwelve)
{
    // A style of -1 has every bit set, the owner-drawn bit included. A text of 30 by 16 would give
    // 42 by 28.
    gui_button button("Apply", -1);
    gui_size text = gui_painter::measure(nullptr, "Apply", 0);
    EXPECT_EQ(button.get_natural_size(), gui_size(text.width + 12, text.height + 12));
    EXPECT_EQ(button.get_text(), "Apply");
}
