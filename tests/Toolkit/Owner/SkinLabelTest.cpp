// The owner-drawn label and toggle button.
#include "Toolkit/Owner/SkinLabel.h"

#include "Toolkit/Label.h"
#include "Toolkit/Owner/SkinTesting.h"
#include "Toolkit/Owner/SkinTogglebutton.h"
#include "Toolkit/Togglebutton.h"

using namespace Toolkit;
using namespace ToolkitTest;

namespace {

using SkinLabel = SkinTest;
using SkinTogglebutton = SkinTest;

// The bounding box of the pixels of a colour.
gui_rect Ink(cairo_surface_t* surface, const gui_rect& area, gui_color color)
{
    // Starts with an inverted box, so the first matching pixel sets all four sides; right stays at
    // -1 if there is none.
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (SurfacePixel(surface, x, y) == color) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    // Right and bottom are the last matching pixels, hence the 1 added: a single pixel gives a box
    // of 1 by 1. Without a match the result is an empty rectangle, and the subtraction on the
    // starting values is never reached.
    return right < 0 ? gui_rect() : gui_rect(left, top, right - left + 1, bottom - top + 1);
}

} // namespace

TEST_F(SkinLabel, DefaultThemeDrawsBlackWrappedTextFromTheTopLeft)
{
    gui_label front("", 0);
    gui_skin_label impl;
    impl.create(&front, "one two three four five six");
    Paint(impl.get_surface(), { 60, 100 });
    gui_rect ink = Ink(surface, { 0, 0, 60, 100 }, kBlack);
    int32_t line = gui_painter::measure(nullptr, "M", 0).height;
    EXPECT_LT(ink.x, 3);
    EXPECT_LT(ink.y, line);
    // Too wide for one line, so it wraps onto several.
    EXPECT_GT(ink.height, 2 * line);
    // The corner pixel keeps the background colour, as the text does not reach it.
    EXPECT_EQ(Pixel(59, 99), System(15));
    // The measured size is that of the unwrapped text, even after a paint that wrapped it at 60
    // pixels.
    EXPECT_EQ(impl.measure(), gui_painter::measure(nullptr, "one two three four five six", 0));
}

TEST_F(SkinTogglebutton, RestsPressedWhileCheckedOnceTheMouseLeaves)
{
    gui_togglebutton front("", 0);
    gui_skin_togglebutton impl;
    impl.create(&front, "Bold");
    EventCounter counter;
    front.connect(&counter, nullptr);
    gui_canvas* surface = impl.get_surface();
    // One button goes through all rows, so their order matters. The release keeps the pressed face
    // and the click after it does the toggling. While checked, leaving rests on pressed, where an
    // unchecked button returns to normal. A right click does not toggle, but a double click does,
    // even with button 3.
    struct Step {
        const char* what;
        gui_slot slot;
        int button;
        int state;
        bool checked;
    } steps[] = {
        { "enter", gui_slot::on_mouse_enter, 0, gui_skin_hot, false },
        { "down", gui_slot::on_mouse_down, 1, gui_skin_pressed, false },
        { "up", gui_slot::on_mouse_up, 1, gui_skin_pressed, false },
        { "click", gui_slot::on_click, 1, gui_skin_pressed, true },
        { "leave", gui_slot::on_mouse_leave, 0, gui_skin_pressed, true },
        { "enter again", gui_slot::on_mouse_enter, 0, gui_skin_hot, true },
        // A press that will uncheck shows the normal face.
        { "down again", gui_slot::on_mouse_down, 1, gui_skin_normal, true },
        { "right click", gui_slot::on_click, 3, gui_skin_normal, true },
        { "double click", gui_slot::on_double_click, 3, gui_skin_normal, false },
        { "leave unchecked", gui_slot::on_mouse_leave, 0, gui_skin_normal, false },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Mouse(surface, s.slot, 1, 1, s.button);
        EXPECT_EQ(impl.get_state(), s.state);
        EXPECT_EQ(impl.is_checked(), s.checked);
    }
    // One toggle from the left click and one from the double click.
    EXPECT_EQ(counter.toggles, 2);
    // Checking from code neither moves the interaction state to pressed nor raises an event; the
    // pressed face came from the mouse events above.
    impl.set_checked(true);
    EXPECT_EQ(impl.get_state(), gui_skin_normal);
    EXPECT_EQ(counter.toggles, 2);
}
