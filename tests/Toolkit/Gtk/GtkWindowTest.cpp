// GTK windows of toolkit widgets: placement, sizes and the translation of injected GDK events.
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/App.h"
#include "Toolkit/Canvas.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/Painter.h"
#include "Toolkit/Window.h"

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

// Gives each test a fresh window filled by one canvas, with log listening on the canvas alone.
// Tests that need the window's events connect a second log and must disconnect it before it goes
// out of scope.
class GtkWindowControls : public testing::Test {
protected:
    void SetUp() override
    {
        // Without a display the macro returns from here with both pointers still null. The test
        // body is then skipped, but TearDown still runs, hence its null checks.
        QEN_START_GTK();
        window = std::make_unique<gui_window>("Test", 10, 10, 200, 150, gui_window_caption | gui_window_closable);
        window->set_name("window");
        canvas = std::make_unique<gui_canvas>();
        canvas->set_name("canvas");
        window->add_child(canvas.get(), gui_align_expand_x | gui_align_expand_y, 1, true);
        window->show_window(true, nullptr);
        Settle();
        // Connected only after the window has settled, so the size, paint and focus events of
        // showing it stay out of the log.
        canvas->connect(&log, nullptr);
        // The mask is static and outlives a window, so a button left pressed by an earlier test
        // would otherwise count here.
        gui_gtk_window::reset_pressed_mask();
    }

    void TearDown() override
    {
        if (canvas)
            canvas->disconnect(&log, nullptr);
        // The child is taken out while both objects are alive; only then are they destroyed,
        // canvas first.
        if (window)
            window->remove_child(canvas.get());
        canvas.reset();
        window.reset();
    }

    std::unique_ptr<gui_window> window;
    std::unique_ptr<gui_canvas> canvas;
    EventLog log;
};

// One injected button event. The y coordinate is 5 throughout; the time is in milliseconds and
// decides whether two presses belong together.
struct ButtonStep {
    GdkEventType type;
    int button;
    double x;
    uint32_t time;
};

// A sequence of events and the complete log it must produce, in order.
struct ButtonCase {
    const char* name;
    std::vector<ButtonStep> steps;
    std::vector<std::string> expected;
};

} // namespace

TEST_F(GtkWindowControls, ChildSitsInsideTheWindowAtTheLaidOutSize)
{
    gui_size size = canvas->get_current_size();
    // Loose bounds: the test fixes only the window's 200 by 150, not what the layout leaves for
    // the child.
    EXPECT_GT(size.width, 100);
    EXPECT_GT(size.height, 80);
    GtkWidget* area = EventWidget(*canvas);
    GtkAllocation allocation;
    gtk_widget_get_allocation(area, &allocation);
    EXPECT_EQ(allocation.width, size.width);
    EXPECT_EQ(allocation.height, size.height);
    // The canvas has no top-level of its own; it lives in the widget tree of the window.
    EXPECT_EQ(gtk_widget_get_toplevel(area), static_cast<gui_gtk_window*>(window->get_native_widget())->outer());
    EXPECT_TRUE(canvas->is_visible());
}

// Inside the window the canvas expands with it, so its own request of 60 by 40 becomes its size
// once it is removed. Other size events may come first, which is why only the last one is
// compared.
TEST_F(GtkWindowControls, SizeRequestRaisesOnSizeWithTheAllocatedSize)
{
    canvas->set_native_size(60, 40);
    window->remove_child(canvas.get());
    Settle();
    EXPECT_EQ(canvas->get_current_size(), gui_size(60, 40));
    EXPECT_EQ(log.with("size").back(), "size 60x40");
}

TEST_F(GtkWindowControls, ButtonSequencesRaiseDownUpClickAndDoubleClickInOrder)
{
    // In the double click the second press comes 100 ms after the first and logs nothing itself;
    // the GDK_2BUTTON_PRESS logs "double", and the last release gives "up" without a click. In the
    // last case the presses are 10 seconds apart, so both log "down". A release at x 900 lies
    // outside the canvas and gives "up" alone. The cases are seconds apart so that a press never
    // pairs with one from the case before.
    const ButtonCase cases[] = {
        { "click inside", { { GDK_BUTTON_PRESS, 1, 5, 1000 }, { GDK_BUTTON_RELEASE, 1, 5, 1010 } },
            { "down 5,5 b1", "up 5,5 b1", "click 5,5 b1" } },
        { "released outside", { { GDK_BUTTON_PRESS, 1, 5, 5000 }, { GDK_BUTTON_RELEASE, 1, 900, 5010 } },
            { "down 5,5 b1", "up 900,5 b1" } },
        { "right button", { { GDK_BUTTON_PRESS, 3, 7, 9000 }, { GDK_BUTTON_RELEASE, 3, 7, 9010 } },
            { "down 7,5 b3", "up 7,5 b3", "click 7,5 b3" } },
        { "double click",
            { { GDK_BUTTON_PRESS, 1, 5, 13000 }, { GDK_BUTTON_RELEASE, 1, 5, 13010 }, { GDK_BUTTON_PRESS, 1, 5, 13100 },
                { GDK_2BUTTON_PRESS, 1, 5, 13100 }, { GDK_BUTTON_RELEASE, 1, 5, 13110 } },
            { "down 5,5 b1", "up 5,5 b1", "click 5,5 b1", "double 5,5 b1", "up 5,5 b1" } },
        { "slow second press", { { GDK_BUTTON_PRESS, 1, 5, 20000 }, { GDK_BUTTON_PRESS, 1, 5, 30000 } },
            { "down 5,5 b1", "down 5,5 b1" } },
    };
    GtkWidget* area = EventWidget(*canvas);
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        // Each case starts with no button counted as held, whatever the previous steps left in the
        // shared mask.
        gui_gtk_window::reset_pressed_mask();
        for (const ButtonStep& step : c.steps)
            SendButton(area, step.type, step.button, step.x, 5, step.time);
        EXPECT_EQ(log.lines, c.expected);
    }
}

// The press goes to the canvas of the first window and the release to a canvas in another. The
// second canvas logs a click without ever having seen a "down", since the held buttons are kept
// for all windows together, and the release clears the bit again.
TEST_F(GtkWindowControls, PressedMaskIsSharedSoReleaseOverAnotherWidgetClicksIt)
{
    gui_window second("Second", 300, 10, 100, 100, gui_window_caption);
    gui_canvas other;
    other.set_name("other");
    second.add_child(&other, gui_align_expand_x | gui_align_expand_y, 1, true);
    second.show_window(true, nullptr);
    Settle();
    EventLog otherLog;
    other.connect(&otherLog, nullptr);
    SendButton(EventWidget(*canvas), GDK_BUTTON_PRESS, 1, 3, 3, 40000);
    SendButton(EventWidget(other), GDK_BUTTON_RELEASE, 1, 3, 3, 40010);
    EXPECT_EQ(otherLog.lines, (std::vector<std::string> { "up 3,3 b1", "click 3,3 b1" }));
    EXPECT_EQ(gui_gtk_window::pressed_mask(), 0u);
    // Locals die in reverse order, otherLog first, then other, then second, so the log and the
    // child are detached while all three still exist.
    other.disconnect(&otherLog, nullptr);
    second.remove_child(&other);
}

// The first motion logs both "enter" and "move"; later ones log one line each. A held button in
// the state turns "move" into "drag" and gives its number, 1 or 3. After the leave event the next
// motion enters again.
TEST_F(GtkWindowControls, MotionRaisesEnterOnceThenMoveOrDragAndLeaveClearsTheInsideState)
{
    GtkWidget* area = EventWidget(*canvas);
    SendMotion(area, 4, 6, 0);
    SendMotion(area, 5, 6, 0);
    SendMotion(area, 6, 6, GDK_BUTTON1_MASK);
    SendMotion(area, 7, 6, GDK_BUTTON3_MASK);
    GdkEvent* leave = gdk_event_new(GDK_LEAVE_NOTIFY);
    // Built by hand because the crossing detail has to be set. The event needs its own window
    // reference, and its position stays zero, which is the "0,0" in the log.
    leave->crossing.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
    leave->crossing.detail = GDK_NOTIFY_NONLINEAR;
    gtk_widget_event(area, leave);
    gdk_event_free(leave);
    SendMotion(area, 8, 6, 0);
    EXPECT_EQ(log.lines,
        (std::vector<std::string> { "enter 4,6 b0", "move 4,6 b0", "move 5,6 b0", "drag 6,6 b1", "drag 7,6 b3",
            "leave 0,0 b0", "enter 8,6 b0", "move 8,6 b0" }));
}

TEST_F(GtkWindowControls, WheelStepsAreWholeNotchesAndSmoothScrollKeepsFractions)
{
    GtkWidget* area = EventWidget(*canvas);
    SendScroll(area, GDK_SCROLL_UP);
    SendScroll(area, GDK_SCROLL_DOWN);
    SendScroll(area, GDK_SCROLL_RIGHT);
    SendScroll(area, GDK_SCROLL_SMOOTH, 0, 0.5);
    EXPECT_EQ(log.lines, (std::vector<std::string> { "wheel 0 1", "wheel 0 -1", "wheel 1 0", "wheel 0 -0.5" }));
}

// A press logs the key and then its character, a release the key only. Shift raises "modifier"
// instead, with m0 because its event carries no state yet. The exclamation mark arrives as key 28,
// the code of the digit 1, with m1 and character 33. The parent sees the same sequence, but with
// itself as the sender.
TEST_F(GtkWindowControls, KeysBubbleToTheParentAndModifiersGoToTheirOwnEvent)
{
    EventLog windowLog;
    window->connect(&windowLog, nullptr);
    GtkWidget* area = EventWidget(*canvas);
    SendKey(area, true, GDK_KEY_a);
    SendKey(area, false, GDK_KEY_a);
    SendKey(area, true, GDK_KEY_Shift_L);
    SendKey(area, true, GDK_KEY_exclam, GDK_SHIFT_MASK);
    window->disconnect(&windowLog, nullptr);
    EXPECT_EQ(log.lines,
        (std::vector<std::string> { "keydown 1 m0 @canvas", "char 97 @canvas", "keyup 1 m0 @canvas",
            "modifier 75 m0 @canvas", "keydown 28 m1 @canvas", "char 33 @canvas" }));
    EXPECT_EQ(windowLog.lines,
        (std::vector<std::string> { "keydown 1 m0 @window", "char 97 @window", "keyup 1 m0 @window",
            "modifier 75 m0 @window", "keydown 28 m1 @window", "char 33 @window" }));
}

TEST_F(GtkWindowControls, HandledKeyStopsBubblingAndTypedCharactersKeepFullUnicode)
{
    EventLog windowLog;
    window->connect(&windowLog, nullptr);
    EventLog handler(true);
    // This second listener on the canvas marks the key as handled, which keeps it from the window
    // and makes SendKey return true.
    canvas->connect(&handler, nullptr);
    GtkWidget* area = EventWidget(*canvas);
    EXPECT_TRUE(SendKey(area, true, GDK_KEY_b));
    canvas->disconnect(&handler, nullptr);
    EXPECT_TRUE(windowLog.lines.empty());
    // Drops the lines of the b key, whose character would otherwise be among those compared below.
    log.lines.clear();
    // A character outside the basic plane arrives whole, as one record.
    SendKey(area, true, gdk_unicode_to_keyval(0x1F600));
    window->disconnect(&windowLog, nullptr);
    // 0x1F600 is 128512. Split into UTF-16 units it would show as two lines, 55357 and 56832.
    EXPECT_EQ(log.with("char"), (std::vector<std::string> { "char 128512 @canvas" }));
}

// Letters take 1 to 26 whatever their case, the digits 1 to 9 take 28 to 36, and 0 follows at 37.
// A key value with no entry gives 0.
TEST_F(GtkWindowControls, KeyTableCoversLettersDigitsFunctionAndNavigationKeys)
{
    const std::pair<guint, uint16_t> cases[]
        = { { GDK_KEY_a, 1 }, { GDK_KEY_Z, 26 }, { GDK_KEY_grave, 27 }, { GDK_KEY_1, 28 }, { GDK_KEY_9, 36 },
              { GDK_KEY_0, 37 }, { GDK_KEY_slash, 47 }, { GDK_KEY_F1, 48 }, { GDK_KEY_F12, 59 }, { GDK_KEY_Return, 68 },
              { GDK_KEY_Tab, 69 }, { GDK_KEY_space, 70 }, { GDK_KEY_BackSpace, 71 }, { GDK_KEY_Delete, 72 },
              { GDK_KEY_Escape, 73 }, { GDK_KEY_Shift_L, 75 }, { GDK_KEY_Control_L, 78 }, { GDK_KEY_KP_0, 87 },
              { GDK_KEY_KP_9, 96 }, { GDK_KEY_KP_Add, 99 }, { GDK_KEY_Insert, 104 }, { GDK_KEY_Home, 105 },
              { GDK_KEY_Page_Down, 107 }, { GDK_KEY_Left, 109 }, { GDK_KEY_Down, 112 }, { GDK_KEY_VoidSymbol, 0 } };
    for (auto [keyval, key] : cases) {
        SCOPED_TRACE(gdk_keyval_name(keyval));
        EXPECT_EQ(gui_key_from_gdk(keyval, 0), key);
    }
}

// 104 is the code of Insert in the key table. No event is sent for 74, so it must read as up.
TEST_F(GtkWindowControls, KeyStateFollowsPressAndRelease)
{
    GtkWidget* area = EventWidget(*canvas);
    SendKey(area, true, GDK_KEY_Insert);
    EXPECT_TRUE(gui_app::is_key_down(104));
    SendKey(area, false, GDK_KEY_Insert);
    EXPECT_FALSE(gui_app::is_key_down(104));
    EXPECT_FALSE(gui_app::is_key_down(74));
}

// Sends the same close event twice. While a listener handles it the window stays visible; once
// that listener is gone, the default hides the window without destroying it, so TearDown can still
// take it apart.
TEST_F(GtkWindowControls, CloseHandledKeepsTheWindowAndUnhandledHidesIt)
{
    GtkWidget* top = static_cast<gui_gtk_window*>(window->get_native_widget())->outer();
    EventLog keep(true);
    window->connect(&keep, nullptr);
    GdkEvent* close = gdk_event_new(GDK_DELETE);
    close->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(top)));
    gtk_widget_event(top, close);
    EXPECT_EQ(keep.lines, (std::vector<std::string> { "close" }));
    EXPECT_TRUE(window->is_visible());
    window->disconnect(&keep, nullptr);
    gtk_widget_event(top, close);
    // Freed only now, because gtk_widget_event leaves the event to its caller and both sends use
    // it.
    gdk_event_free(close);
    Settle();
    EXPECT_FALSE(window->is_visible());
}

namespace {

// Fills a 10 by 10 square in opaque red at the top left and counts its calls, so a test can tell
// that a paint took place before it looks at pixels.
class RedPainter : public gui_event_handler {
public:
    int paints = 0;
    void on_paint(gui_paint_event& e, void*) override
    {
        ++paints;
        gui_painter painter(e);
        painter.draw_rectangle({ 0, 0, 10, 10 }, { { 255, 0, 0, 255 }, { 255, 0, 0, 255 }, true, 1 });
        e.set_handled();
    }
};

} // namespace

TEST_F(GtkWindowControls, CanvasPaintsIntoItsBackBufferWhichKeepsTheDrawing)
{
    RedPainter red;
    canvas->connect(&red, nullptr);
    canvas->refresh();
    // The refresh is painted from the loop, so the listener has to stay connected until this
    // returns.
    Settle();
    canvas->disconnect(&red, nullptr);
    ASSERT_GT(red.paints, 0);
    cairo_surface_t* buffer = static_cast<gui_gtk_window*>(canvas->get_native_widget())->back_buffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(buffer), canvas->get_current_size().width);
    // Cairo requires a flush before the pixels of a surface are read directly.
    cairo_surface_flush(buffer);
    // Pixel 5, 5 lies well inside the red square: five rows down, then 5 * 4 = 20 bytes in. On a
    // little-endian machine the bytes run blue, green, red, alpha, so index 2 is red and 3 is
    // alpha.
    const uint8_t* pixel = cairo_image_surface_get_data(buffer) + cairo_image_surface_get_stride(buffer) * 5 + 5 * 4;
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(pixel[3], 255);
}

// A kind without a name, 0 or the out-of-range 18, leaves the GDK window with no cursor of its
// own. Kind 17 hides the pointer but is still a cursor object, so it counts as shown.
TEST_F(GtkWindowControls, CursorKindShowsAtTheNextMoveAndKindZeroKeepsTheWindowsOwn)
{
    GtkWidget* area = EventWidget(*canvas);
    GdkWindow* window = gtk_widget_get_window(area);
    struct Case {
        int32_t kind;
        const char* name;
    };
    // The order matters: 0 follows a named kind, so it has to clear a cursor that is already set.
    for (Case c : { Case { 2, "text" }, Case { 12, "pointer" }, Case { 17, "none" }, Case { 0, nullptr },
             Case { 18, nullptr } }) {
        SCOPED_TRACE(c.kind);
        EXPECT_STREQ(gui_gtk_window::cursor_name(c.kind), c.name);
        canvas->set_cursor(c.kind);
        // Setting the kind is not enough for the check below; the motion event applies it to the
        // GDK window.
        SendMotion(area, 3, 3, 0);
        GdkCursor* shown = gdk_window_get_cursor(window);
        EXPECT_EQ(shown != nullptr, c.name != nullptr);
    }
}
