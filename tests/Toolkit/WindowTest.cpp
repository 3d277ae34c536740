// Top-level windows and pop-ups: limits, fitting, placement on the desktop and below an anchor.
#include "Toolkit/Window.h"

#include "Toolkit/Popup.h"
#include "Toolkit/TestWidgets.h"

#include <gtest/gtest.h>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

// Checks top-level windows and pop-ups by comparing what the widget reports with the FakeWindow
// behind it. Fake gives the state common to native widgets, such as size, position and visibility;
// WindowState gives what belongs to windows, such as caption, owner, icon and minimum size. Where
// events matter, the recorder is connected after the window has its starting size, so the list
// holds only what the tested call raised. Child widgets are locals and are removed from their
// window before the test ends.
class Window : public testing::Test {
protected:
    FakeBackend backend;
    std::vector<std::string> events;
    RecordingHandler recorder { events, "win" };
};

} // namespace

// Construction already creates and attaches the native window, but showing it is a separate step.
// A minimum of -1x-1 means that no limit has been set.
TEST_F(Window, ConstructionSetsFlagsSizeAndPositionAndStaysHidden)
{
    gui_window window("Title", 10, 20, 400, 300, gui_window_caption | gui_window_closable);
    FakeWindow* native = Fake(window.get_native_widget());
    EXPECT_EQ(window.get_style_flags(), uint32_t(gui_window_caption | gui_window_closable));
    EXPECT_EQ(window.get_current_size(), gui_size(400, 300));
    EXPECT_EQ(window.get_inner_position(), gui_point(10, 20));
    EXPECT_EQ(native->widget, &window);
    EXPECT_FALSE(native->visible);
    EXPECT_EQ(window.get_text(), "Title");
    window.set_text("Other");
    EXPECT_EQ(WindowState(native).caption, "Other");
    EXPECT_EQ(window.get_min_size(), gui_size(-1, -1));
    EXPECT_STREQ(window.get_type_name(), "gui_window");
}

// Outer and inner values are the same for a window, so both the size and the position reach the
// native side unaltered.
TEST_F(Window, NeverAddsBorders)
{
    gui_window window("w", 0, 0, 100, 100, 0);
    window.set_outer_size(300, 200);
    EXPECT_EQ(window.get_current_size(), gui_size(300, 200));
    EXPECT_EQ(window.get_size(), gui_size(300, 200));
    EXPECT_EQ(Fake(window.get_native_widget())->size, gui_size(300, 200));
    window.set_outer_position(5, 6);
    EXPECT_EQ(Fake(window.get_native_widget())->position, gui_point(5, 6));
    EXPECT_EQ(window.get_outer_position(), gui_point(5, 6));
}

TEST_F(Window, LimitsNeverGoBelowTheRequestedSize)
{
    gui_window window("w", 0, 0, 100, 100, 0);
    window.set_size(640, 480);
    window.connect(&recorder, nullptr);
    // Both limits lie below the requested 640x480, so the minimum is raised to that size, the
    // window keeps its size and no event is raised.
    window.set_limits(100, 100, 200, 200);
    EXPECT_EQ(window.get_min_size(), gui_size(640, 480));
    EXPECT_EQ(WindowState(window.get_native_widget()).min_size, gui_size(640, 480));
    EXPECT_EQ(window.get_current_size(), gui_size(640, 480));
    EXPECT_TRUE(events.empty());
    window.set_limits(-5, 700, 900, -3);
    // The minimum is worked out per axis: the -5 gives way to the requested width 640, while 700
    // exceeds the requested 480 and is used.
    EXPECT_EQ(window.get_min_size(), gui_size(640, 700));
    EXPECT_EQ(window.get_current_size(), gui_size(900, -1));
    EXPECT_EQ(events, std::vector<std::string> { "win size 900x-1" });
}

// The minimum becomes the child's best size, 890 + 10 by 190 + 10, and the window grows only where
// it falls short: the width goes from 800 to 900, the height stays 600 as that is above 200. Both
// axes arrive in a single size event.
TEST_F(Window, FitTakesTheChildsBestSizeAsMinimum)
{
    gui_window window("w", 0, 0, 800, 600, 0);
    TestWidget child(backend, "child", gui_kind_button, { 890, 190 }); // best (900, 200)
    window.add_child(&child, 0xC0, 0, false);
    window.resize(800, 600, true);
    window.connect(&recorder, nullptr);
    window.fit(false);
    EXPECT_EQ(window.get_min_size(), gui_size(900, 200));
    EXPECT_EQ(window.get_current_size(), gui_size(900, 600));
    EXPECT_EQ(Fake(window.get_native_widget())->size, gui_size(900, 600));
    EXPECT_EQ(events, std::vector<std::string> { "win size 900x600" });
    window.remove_child(&child);
}

// The expected points fit a 1920x1080 desktop: (1920 - 400) / 2 = 760 and (1080 - 300) / 2 = 390
// when centred, 1520 and 780 at the right and bottom. With no alignment bits the window stays at
// its own (10, 20) and is not moved to the corner. The expanding bits put it at the origin but
// leave its size at 400x300.
TEST_F(Window, ShowingCentresOnTheDesktopByAlignment)
{
    struct Case {
        uint8_t alignment;
        gui_point expected;
    } cases[] = {
        { 0x30, { 760, 390 } },
        { 0x00, { 10, 20 } },
        { 0x01 | 0x08, { 1520, 780 } },
        { 0x40 | 0x80, { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.alignment));
        gui_window window("w", 10, 20, 400, 300, gui_window_maximized);
        window.set_alignment(c.alignment);
        window.show_window(true, nullptr);
        FakeWindow* native = Fake(window.get_native_widget());
        EXPECT_EQ(native->position, c.expected);
        EXPECT_EQ(native->size, gui_size(400, 300));
        EXPECT_TRUE(native->visible);
        // The style flags given at construction are handed on when the window is shown.
        EXPECT_EQ(WindowState(native).shown_flags, uint32_t(gui_window_maximized));
    }
}

// Alignment is applied on showing only. The owner is still passed to the native window when
// hiding.
TEST_F(Window, HidingDoesNotMoveTheWindow)
{
    gui_window owner("o", 0, 0, 10, 10, 0);
    gui_window window("w", 10, 20, 400, 300, 0);
    window.show_window(false, &owner);
    EXPECT_EQ(Fake(window.get_native_widget())->position, gui_point(10, 20));
    EXPECT_EQ(WindowState(window.get_native_widget()).owner, &owner);
}

TEST_F(Window, SystemResizeLaysOutOnlyOnChange)
{
    gui_window window("w", 0, 0, 100, 100, 0);
    TestWidget child(backend, "child");
    window.add_child(&child, 0xC0, 0, false);
    // Plays the system's report of a new size: the widget takes it over and lays out its child,
    // which follows because 0xC0 expands it on both axes.
    window.on_native_size(250, 150);
    EXPECT_EQ(window.get_current_size(), gui_size(250, 150));
    EXPECT_EQ(child.get_current_size(), gui_size(250, 150));
    // The system already has that size: the window is not sized again.
    EXPECT_EQ(Fake(window.get_native_widget())->size, gui_size(100, 100));
    window.remove_child(&child);
}

// The minimum is replaced on both calls. 300x50 is lower than the current height and leaves the
// window at 100x100; 300x200 exceeds it on both axes and is applied.
TEST_F(Window, SetSizeKeepMakesTheSizeTheMinimum)
{
    gui_window window("w", 0, 0, 100, 100, 0);
    window.set_size_keep(300, 50);
    EXPECT_EQ(window.get_min_size(), gui_size(300, 50));
    EXPECT_EQ(window.get_current_size(), gui_size(100, 100));
    window.set_size_keep(300, 200);
    EXPECT_EQ(window.get_current_size(), gui_size(300, 200));
}

// The pop-up's corner is the anchor's bottom left in screen coordinates: 90 + 10 = 100 across and
// 180 + 20 + 24 = 224 down. The position given at construction is overridden. No owner is passed,
// so the window that contains the anchor becomes the owner.
TEST_F(Window, PopupShowsBelowItsAnchorOwnedByTheAnchorsWindow)
{
    gui_window window("w", 0, 0, 400, 300, 0);
    Fake(window.get_native_widget())->screen_origin = { 90, 180 };
    TestWidget button(backend, "button");
    window.add_child(&button, 0x30, 0, false);
    button.set_native_position(10, 20);
    button.resize(80, 24, true);
    gui_popup popup("", 1, 2, 3, 4);
    EXPECT_FALSE(Fake(popup.get_native_widget())->visible);
    popup.show_below(true, &button, nullptr);
    FakeWindow* native = Fake(popup.get_native_widget());
    EXPECT_EQ(native->position, gui_point(100, 224));
    EXPECT_TRUE(native->visible);
    EXPECT_EQ(WindowState(native).owner, &window);
    EXPECT_EQ(popup.get_natural_size(), gui_size(0, 0));
    EXPECT_EQ(popup.get_kind(), gui_kind_popup);
    window.remove_child(&button);
}

TEST_F(Window, IconIsSetAndTakenOffAtDestruction)
{
    auto* icon = reinterpret_cast<gui_image*>(0x1000); // only its address is handed on
    FakeWindow* native;
    {
        gui_window window("w", 0, 0, 10, 10, 0, icon);
        native = Fake(window.get_native_widget());
        EXPECT_EQ(WindowState(native).icon, icon);
    }
    // Read through the pointer saved inside the scope: destroying the window must clear the icon
    // as well as destroy the native window, so that no icon pointer is left behind.
    EXPECT_EQ(WindowState(native).icon, nullptr);
    EXPECT_TRUE(native->destroyed);
}
