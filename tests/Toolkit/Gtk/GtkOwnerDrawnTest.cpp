// The owner-drawn controls on the GTK back-end, in a real window: input through their inner surfaces.
#include "Toolkit/App.h"
#include "Toolkit/Button.h"
#include "Toolkit/CheckListBox.h"
#include "Toolkit/Checkbox.h"
#include "Toolkit/ComboBox.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/Label.h"
#include "Toolkit/ListBox.h"
#include "Toolkit/Painter.h"
#include "Toolkit/Radiobutton.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/Sizer.h"
#include "Toolkit/Slider.h"
#include "Toolkit/TextBox.h"
#include "Toolkit/Togglebutton.h"
#include "Toolkit/Tool.h"
#include "Toolkit/Toolbar.h"
#include "Toolkit/Window.h"

#include <functional>
#include <memory>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

// Sends made-up pointer and key events to the surfaces inside owner-drawn controls and checks
// selection, focus, layout and the survival of a delete in mid-event. The fixture holds a window,
// a sizer and at most one widget: Add takes ownership of the widget, places it and shows the
// window. Tests with several widgets own them and remove them from the sizer before they end.
// Press and Key watch the surface they send to, since a handler may delete it between the two
// halves of an action. Where scroll bars matter, PlayerRounds is used, as Settle alone does not
// raise the idle event.
constexpr int32_t kOwnerDrawn = int32_t(gui_style_owner_drawn);

class GtkOwnerDrawn : public testing::Test {
protected:
    void SetUp() override
    {
        QEN_START_GTK();
        MakeWindow();
    }
    void TearDown() override { Close(); }

    // Kept apart from SetUp so that a test can start over with a fresh window for each of its
    // cases.
    void MakeWindow()
    {
        window = std::make_unique<gui_window>("Owner", 20, 20, 300, 240, gui_window_caption | gui_window_closable);
        sizer = std::make_unique<gui_sizer>(gui_sizer_column, 1);
        window->add_child(sizer.get(), gui_align_expand_x | gui_align_expand_y, 1, false);
    }
    // The widget goes before the sizer that refers to it, and the sizer before the window.
    // Resetting an empty pointer does nothing, so this also works after a handler has deleted the
    // widget, or twice in a row.
    void Close()
    {
        widget.reset();
        sizer.reset();
        window.reset();
    }
    // Puts the widget in the window's column, stretched across it, and shows the window.
    void Add(std::unique_ptr<gui_widget> made)
    {
        // The fixture becomes the owner; the sizer gets a plain pointer only.
        widget = std::move(made);
        sizer->add_child(widget.get(), gui_align_expand_x, 0, false);
        Show();
    }

    void Show()
    {
        // Sizes are worked out before the window appears, and Settle then lets GTK carry them out,
        // so that the positions the tests press at are real.
        window->fit(true);
        sizer->layout();
        window->show_window(true, nullptr);
        Settle();
    }

    std::unique_ptr<gui_window> window;
    std::unique_ptr<gui_sizer> sizer;
    std::unique_ptr<gui_widget> widget;
};

// Deletes the widget from its own handler, in one slot.
class Deleter : public gui_event_handler {
public:
    // Takes the owning pointer by reference, not the widget, so that the delete leaves the
    // fixture's own pointer null for the test to check.
    Deleter(std::unique_ptr<gui_widget>& owner, gui_slot slot)
        : m_owner(owner)
        , m_slot(slot)
    {
    }
    void on_select(gui_event&, void*) override { hit(gui_slot::on_select); }
    void on_change(gui_event&, void*) override { hit(gui_slot::on_change); }
    int calls = 0;

private:
    void hit(gui_slot slot)
    {
        // Events of the other kind are let through without a delete, so the widget goes exactly in
        // the operation the case is about.
        if (slot != m_slot)
            return;
        // Counted before the delete. The handler lives outside the widget, so its own members stay
        // valid while the widget is destroyed underneath the running event.
        ++calls;
        m_owner.reset();
    }
    std::unique_ptr<gui_widget>& m_owner;
    gui_slot m_slot;
};

// The release and key-up only reach a surface that the press left alive.
void Press(gui_widget* surface, int x, int y)
{
    gui_object_watch alive(surface);
    SendButton(EventWidget(*surface), GDK_BUTTON_PRESS, 1, x, y, 1000);
    // The press has to be worked off before the watch is asked, or a delete it causes could come
    // between the check and the release.
    Settle(1);
    if (alive)
        SendButton(EventWidget(*surface), GDK_BUTTON_RELEASE, 1, x, y, 1010);
}

// Rounds of the player's loop: GTK's events, then the toolkit's idle work, where the lists bring their scroll
// bars up to date.
void PlayerRounds(int rounds = 5)
{
    for (int round = 0; round < rounds; ++round) {
        Settle(4);
        gui_app::process_events();
    }
}

void Key(gui_widget* surface, guint keyval)
{
    // The pressed mask is static and so outlives a window and a test case; clearing it gives each
    // key the same starting state.
    gui_gtk_window::reset_pressed_mask();
    gui_object_watch alive(surface);
    SendKey(EventWidget(*surface), true, keyval);
    if (alive)
        SendKey(EventWidget(*surface), false, keyval);
}

} // namespace

// Each operation raises its event last or checks that the widget survived: ASan sees no access after the delete.
TEST_F(GtkOwnerDrawn, HandlerMayDeleteTheWidgetItHandles)
{
    // The case holds a function that makes the widget, not a widget, because each run destroys the
    // one it gets. The surface's size is passed along so that an action can aim at an edge or the
    // middle.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<gui_widget>()> make;
        gui_slot slot;
        std::function<void(gui_widget* surface, gui_size size)> act;
    };
    auto list = [] {
        auto made = std::make_unique<gui_listbox>(kOwnerDrawn);
        made->set_items({ "zero", "one", "two" });
        return std::unique_ptr<gui_widget>(std::move(made));
    };
    auto checks = [] {
        auto made = std::make_unique<gui_check_listbox>(kOwnerDrawn, nullptr);
        made->set_items({ "zero", "one", "two" });
        return std::unique_ptr<gui_widget>(std::move(made));
    };
    auto combo = [] {
        auto made = std::make_unique<gui_combobox>(kOwnerDrawn);
        made->set_items({ "zero", "one", "two" });
        return std::unique_ptr<gui_widget>(std::move(made));
    };
    auto slider = [] {
        auto made = std::make_unique<gui_slider>(kOwnerDrawn | 0x01000000);
        made->set_range(0, 100);
        return std::unique_ptr<gui_widget>(std::move(made));
    };
    auto bar = [] {
        auto made = std::make_unique<gui_scrollbar>(kOwnerDrawn | int32_t(gui_scrollbar_horizontal));
        made->set_range(0, 100);
        // The arrow and page cases press different parts of the bar, with steps of 1 and 10.
        made->set_steps(1, 10);
        return std::unique_ptr<gui_widget>(std::move(made));
    };
    // Shared by the slider press and the bar's page case.
    auto middle = [](gui_widget* s, gui_size size) { Press(s, size.width / 2, size.height / 2); };
    // The positions pick the part that is hit: (5, 3) lies in the first row of a list, and on a
    // bar of 300 x 16 the arrow case presses (297, 8), at its right end. The combo box needs two
    // cases, since Down raises a selection and a typed letter a change of text.
    const Case cases[] = {
        { "list press", list, gui_slot::on_select, [](gui_widget* s, gui_size) { Press(s, 5, 3); } },
        { "list key", list, gui_slot::on_select, [](gui_widget* s, gui_size) { Key(s, GDK_KEY_Down); } },
        { "check list press", checks, gui_slot::on_select, [](gui_widget* s, gui_size) { Press(s, 5, 3); } },
        { "combo key", combo, gui_slot::on_select, [](gui_widget* s, gui_size) { Key(s, GDK_KEY_Down); } },
        { "combo typing", combo, gui_slot::on_change, [](gui_widget* s, gui_size) { Key(s, GDK_KEY_x); } },
        { "slider press", slider, gui_slot::on_change, middle },
        { "slider key", slider, gui_slot::on_change, [](gui_widget* s, gui_size) { Key(s, GDK_KEY_Page_Down); } },
        { "bar arrow", bar, gui_slot::on_change,
            [](gui_widget* s, gui_size size) { Press(s, size.width - 3, size.height / 2); } },
        { "bar page", bar, gui_slot::on_change, middle },
        { "bar key", bar, gui_slot::on_change, [](gui_widget* s, gui_size) { Key(s, GDK_KEY_Right); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Close();
        MakeWindow();
        Add(c.make());
        // Bound to the fixture's member, which Add has just filled.
        Deleter deleter(widget, c.slot);
        widget->connect(&deleter, nullptr);
        gui_widget* surface = InnerWidgetAt(*widget, 3, 3);
        // The control must have a surface of its own inside; if the front itself came back, the
        // events would not take the path under test.
        ASSERT_NE(surface, widget.get());
        c.act(surface, surface->get_current_size());
        // Lets GTK finish what it still had queued for the widget that is now gone.
        Settle();
        // Exactly one: the rest of the operation must not raise the event again after the delete.
        EXPECT_EQ(deleter.calls, 1);
        EXPECT_EQ(widget, nullptr);
    }
}

namespace {

// Key presses and releases to whatever GTK widget has the keyboard in the window.
void Type(gui_window& window, std::initializer_list<guint> keys)
{
    auto* native = static_cast<gui_gtk_window*>(window.get_native_widget());
    for (guint key : keys) {
        // Looked up anew for each key, since a key can move the focus: after Tab, the z must go to
        // the box that has the keyboard now.
        GtkWidget* focused = gtk_window_get_focus(GTK_WINDOW(native->outer()));
        // A failure here leaves only this function; the calling test goes on to its own checks.
        ASSERT_NE(focused, nullptr);
        // Capital letters carry the Shift state a real keyboard would send: X is sent with Shift,
        // z and Tab without.
        guint state = (key >= GDK_KEY_A && key <= GDK_KEY_Z) ? GDK_SHIFT_MASK : 0;
        SendKey(focused, true, key, state);
        SendKey(focused, false, key, state);
        Settle(1);
    }
}

} // namespace

// A click gives the keyboard to the clicked box, whose editor then gets the typed text; Tab moves on.
TEST_F(GtkOwnerDrawn, ClickFocusesTheTextBoxThatThenTakesTheTypedKeys)
{
    auto first = std::make_unique<gui_textbox>("", kOwnerDrawn);
    auto second = std::make_unique<gui_textbox>("", kOwnerDrawn);
    sizer->add_child(first.get(), gui_align_expand_x, 0, false);
    sizer->add_child(second.get(), gui_align_expand_x, 0, false);
    Show();
    PointerInto(*window);
    // The keyboard starts in the first box, so text arriving in the second proves that the click
    // moved it.
    first->set_focus();
    Settle();
    gui_widget* surface = InnerWidgetAt(*second, 3, 3);
    ASSERT_NE(surface, second.get());
    gui_gtk_window::reset_pressed_mask();
    SendButton(EventWidget(*surface), GDK_BUTTON_PRESS, 1, 3, 3, 2000);
    SendButton(EventWidget(*surface), GDK_BUTTON_RELEASE, 1, 3, 3, 2010);
    Settle();
    Type(*window, { GDK_KEY_X, GDK_KEY_Y });
    EXPECT_EQ(second->get_contents(), "XY");
    EXPECT_EQ(first->get_contents(), "");
    // Tab leaves the last box for the first one, which then takes the keys.
    Type(*window, { GDK_KEY_Tab, GDK_KEY_z });
    EXPECT_EQ(first->get_contents(), "z");
    EXPECT_EQ(second->get_contents(), "XY");
    // Both boxes are locals and are destroyed before TearDown releases the sizer.
    sizer->remove_child(second.get());
    sizer->remove_child(first.get());
}

// Every owner-drawn control kind in one window: each shown at its laid-out size; the picture stays in the
// test's folder to be looked at.
TEST_F(GtkOwnerDrawn, AWindowWithEveryOwnerDrawnControlLeavesAPicture)
{
    std::vector<std::unique_ptr<gui_widget>> widgets;
    // Keeps the widget alive in the vector and returns a plain pointer for later checks. The
    // controls are set up before they are handed over, because the caller's pointer is empty after
    // the move.
    auto add = [&](std::unique_ptr<gui_widget> made, uint8_t alignment = gui_align_left | gui_align_top) {
        gui_widget* raw = made.get();
        raw->set_alignment(alignment);
        sizer->add_child(raw, alignment, 0, false);
        widgets.push_back(std::move(made));
        return raw;
    };
    add(std::make_unique<gui_button>("Button", kOwnerDrawn));
    add(std::make_unique<gui_checkbox>("Check box", kOwnerDrawn));
    add(std::make_unique<gui_radiobutton>("Radio", kOwnerDrawn));
    add(std::make_unique<gui_togglebutton>("Toggle", kOwnerDrawn));
    gui_widget* label = add(std::make_unique<gui_label>("Label", kOwnerDrawn));
    auto box = std::make_unique<gui_textbox>("One line", kOwnerDrawn);
    box->set_size(150, -1);
    add(std::move(box));
    auto combo = std::make_unique<gui_combobox>(kOwnerDrawn);
    combo->set_items({ "First", "Second" });
    combo->select(0);
    combo->set_size(150, -1);
    add(std::move(combo));
    auto slider = std::make_unique<gui_slider>(kOwnerDrawn | 0x01000000);
    slider->set_range(0, 10);
    gui_widget* sliderWidget = add(std::move(slider), gui_align_expand_x);
    auto bar = std::make_unique<gui_scrollbar>(kOwnerDrawn | int32_t(gui_scrollbar_horizontal));
    bar->set_range(0, 100);
    bar->set_steps(1, 20);
    gui_widget* barWidget = add(std::move(bar), gui_align_expand_x);
    auto list = std::make_unique<gui_listbox>(kOwnerDrawn);
    list->set_items({ "alpha", "beta", "gamma", "delta", "epsilon", "zeta" });
    list->set_outer_size(200, 60);
    add(std::move(list));
    auto checks = std::make_unique<gui_check_listbox>(kOwnerDrawn, nullptr);
    checks->set_items({ "one", "two" });
    checks->set_outer_size(200, 60);
    add(std::move(checks));
    window->fit(true);
    window->layout();
    window->show_window(true, nullptr);
    PlayerRounds();
    // The slider and the bar were added with expand_x, so each must be exactly as wide as the
    // column; the others keep their own widths.
    const int32_t across = sizer->get_current_size().width;
    EXPECT_EQ(sliderWidget->get_size().width, across);
    EXPECT_EQ(barWidget->get_size().width, across);
    for (auto& widget : widgets) {
        SCOPED_TRACE(widget->get_type_name());
        EXPECT_TRUE(widget->is_visible());
        // The surface inside has the front's size, not the 1 x 1 it starts with.
        gui_widget* surface = InnerWidgetAt(*widget, 2, 2);
        // A control without an inner surface gives itself back, and the size check does not apply
        // to it.
        if (surface != widget.get()) {
            GtkAllocation area;
            gtk_widget_get_allocation(EventWidget(*surface), &area);
            EXPECT_GT(area.width, 10);
            EXPECT_GT(area.height, 8);
        }
    }
    GdkWindow* top = gtk_widget_get_window(static_cast<gui_gtk_window*>(window->get_native_widget())->outer());
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(top, 0, 0, gdk_window_get_width(top), gdk_window_get_height(top));
    ASSERT_NE(shot, nullptr);
    // The controls' face is the window's own background: a label's corner looks like the window beside it.
    auto pixel = [&](int x, int y) {
        // Rows are stepped by the row stride, which may include padding. With a stride of 900 and
        // 3 channels, pixel (2, 1) starts at byte 900 + 6 = 906. Alpha is fixed at 255, so only
        // the colours are compared.
        const guchar* at
            = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) + x * gdk_pixbuf_get_n_channels(shot);
        return gui_color(at[0], at[1], at[2], 255);
    };
    gui_point corner = label->get_inner_position();
    // Compares a point one pixel inside the label's corner with one on the same row near the right
    // edge, at x = 298 in a picture 300 wide.
    EXPECT_EQ(pixel(corner.x + 1, corner.y + 1), pixel(gdk_pixbuf_get_width(shot) - 2, corner.y + 1));
    EXPECT_TRUE(gdk_pixbuf_save(shot, "owner-all-controls.png", "png", nullptr, nullptr));
    g_object_unref(shot);
    for (auto& widget : widgets)
        sizer->remove_child(widget.get());
}

// The program's selection is scrolled into view, also when made before the list was shown.
TEST_F(GtkOwnerDrawn, ListSelectScrollsTheRowIntoView)
{
    auto made = std::make_unique<gui_listbox>(kOwnerDrawn);
    // Add takes the ownership, so the plain pointer is kept for the calls that follow.
    gui_listbox* list = made.get();
    std::vector<std::string> items;
    for (int i = 0; i < 20; ++i)
        items.push_back("item " + std::to_string(i));
    list->set_items(items);
    list->set_outer_size(200, 80);
    // Made while the list has no window yet, so the scrolling has to be caught up once it is
    // shown.
    list->select(17);
    Add(std::move(made));
    // The list brings its scroll bar up to date in idle work, so the bar can only be found and
    // read after these rounds.
    PlayerRounds();
    gui_size size = list->get_current_size();
    gui_widget* surface = InnerWidgetAt(*list, 3, 3);
    // The bar's own drawing surface lies inside it.
    gui_widget* inner = InnerWidgetAt(*list, size.width - 3, size.height / 2);
    // Climbs from whatever lies at the right edge to the bar itself. If there is no bar, the climb
    // ends in nullptr and the assertion below stops the test before the cast.
    while (inner && inner->get_kind() != gui_kind_scrollbar)
        inner = inner->get_parent();
    ASSERT_NE(inner, nullptr);
    auto* bar = static_cast<gui_scrollbar*>(inner);
    // Whole rows that fit: a surface 76 high with rows of 18 holds 4, so row 17 is in view when
    // the bar stands between 14 and 17.
    const int32_t rows = surface->get_current_size().height / gui_painter::measure(list->get_font(), "M", 0).height;
    ASSERT_GT(rows, 0);
    // Row 17 checks the selection made before showing, row 1 scrolls back up and row 19 goes down
    // to the last row. No idle rounds run in between, so select must move the bar itself.
    for (int32_t row : { 17, 1, 19 }) {
        SCOPED_TRACE(row);
        if (row != 17)
            list->select(row);
        EXPECT_LE(bar->get_position(), row);
        EXPECT_LT(row, bar->get_position() + rows);
    }
    // Without this the loop would also pass if the rows all fitted and the list never scrolled.
    EXPECT_GT(bar->get_position(), 0);
}

// Tools take the width their label needs at their first paint, and GTK gives it to them.
TEST_F(GtkOwnerDrawn, ToolsGetTheWidthTheirPaintAsksFor)
{
    auto strip = std::make_unique<gui_toolbar>(kOwnerDrawn);
    gui_tool open(GUI_TOOL_BUTTON, "Open", nullptr, kOwnerDrawn);
    gui_tool gap(GUI_TOOL_SEPARATOR, "", nullptr, kOwnerDrawn);
    gui_tool choose(GUI_TOOL_RADIOBUTTON, "Choose", nullptr, kOwnerDrawn);
    strip->add_tool(&open, 1, 0);
    strip->add_tool(&gap, 2, 0);
    strip->add_tool(&choose, 3, 0);
    Add(std::move(strip));
    // The tools ask for their width while painting, so GTK needs further rounds to lay the strip
    // out again afterwards.
    Settle(20);
    struct Case {
        gui_tool* tool;
        int32_t width;
    };
    // A button takes its label's width plus 26 and a radio tool plus 40, while the separator has a
    // fixed 8. A label 34 wide therefore makes a button of 60.
    const Case cases[] = {
        { &open, gui_painter::measure(nullptr, "Open", 0).width + 26 },
        { &gap, 8 },
        { &choose, gui_painter::measure(nullptr, "Choose", 0).width + 40 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(c.tool->get_current_size().width, c.width);
        GtkAllocation area;
        gtk_widget_get_allocation(static_cast<gui_gtk_window*>(c.tool->get_native_widget())->outer(), &area);
        // The toolkit's size alone could be right while GTK still gave the tool another width, so
        // both are compared.
        EXPECT_EQ(area.width, c.width);
    }
    // The tools are locals and would otherwise be destroyed before the toolbar that the fixture
    // owns, so the toolbar is deleted here first.
    widget.reset();
}
