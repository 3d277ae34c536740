// Native simple controls in a real window: texts, checked state, sizes and the events they raise.
#include "Toolkit/Button.h"
#include "Toolkit/Checkbox.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/Label.h"
#include "Toolkit/Sizer.h"
#include "Toolkit/Togglebutton.h"
#include "Toolkit/Window.h"

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

// Holds a shown window with a one-column sizer and four controls stacked in it. Tests drive the
// native widgets with GTK events or calls, then check the toolkit objects and the lines in the
// shared log.
class GtkControls : public testing::Test {
protected:
    void SetUp() override
    {
        // Comes before any widget is made, since GTK must be initialized first.
        QEN_START_GTK();
        window = std::make_unique<gui_window>("Controls", 20, 20, 320, 240, gui_window_caption | gui_window_closable);
        sizer = std::make_unique<gui_sizer>(gui_sizer_column, 1);
        button = std::make_unique<gui_button>("_Press me", 0);
        button->set_name("button");
        checkbox = std::make_unique<gui_checkbox>("Check_box", 0);
        checkbox->set_name("checkbox");
        toggle = std::make_unique<gui_togglebutton>("Toggle", 0);
        toggle->set_name("toggle");
        label = std::make_unique<gui_label>("A _label", 0);
        label->set_name("label");
        // Parents get plain pointers; the controls, the sizer and the window stay owned by the
        // fixture's unique_ptr members, which TearDown empties one by one.
        window->add_child(sizer.get(), gui_align_expand_x | gui_align_expand_y, 1, false);
        for (gui_widget* w :
            std::initializer_list<gui_widget*> { button.get(), checkbox.get(), toggle.get(), label.get() })
            sizer->add_child(w, gui_align_left | gui_align_top, 0, false);
        window->fit(true);
        sizer->layout();
        window->show_window(true, nullptr);
        Settle();
        // The window takes the keyboard focus before the log listens: the pointer's arrival is no event of a case.
        PointerInto(*window);
        for (gui_widget* w :
            std::initializer_list<gui_widget*> { button.get(), checkbox.get(), toggle.get(), label.get() })
            w->connect(&log, nullptr);
    }

    // Runs even when SetUp stopped early, in which case some pointers are still null; hence the
    // check before disconnecting. The log is disconnected first so that destroying the controls
    // sends nothing to it, then children go before the sizer and the sizer before the window.
    void TearDown() override
    {
        for (gui_widget* w :
            std::initializer_list<gui_widget*> { button.get(), checkbox.get(), toggle.get(), label.get() })
            if (w)
                w->disconnect(&log, nullptr);
        label.reset();
        toggle.reset();
        checkbox.reset();
        button.reset();
        sizer.reset();
        window.reset();
    }

    std::unique_ptr<gui_window> window;
    std::unique_ptr<gui_sizer> sizer;
    std::unique_ptr<gui_button> button;
    std::unique_ptr<gui_checkbox> checkbox;
    std::unique_ptr<gui_togglebutton> toggle;
    std::unique_ptr<gui_label> label;
    // Being the last member, it would be destroyed before the controls that report to it if
    // TearDown did not disconnect it.
    EventLog log;
};

} // namespace

// Single and double underscores, which GTK labels can treat as mnemonic marks, must come back
// unchanged, and so must text outside ASCII.
TEST_F(GtkControls, KindsNamesAndTextsComeBackAsGiven)
{
    EXPECT_EQ(button->get_kind(), gui_kind_button);
    EXPECT_STREQ(checkbox->get_type_name(), "gui_checkbox");
    EXPECT_EQ(toggle->get_kind(), gui_kind_togglebutton);
    EXPECT_STREQ(label->get_type_name(), "gui_label");
    EXPECT_EQ(button->get_text(), "_Press me");
    EXPECT_EQ(label->get_text(), "A _label");
    button->set_text("Other__text");
    EXPECT_EQ(button->get_text(), "Other__text");
    checkbox->set_text("Ünïcode ✓");
    EXPECT_EQ(checkbox->get_text(), "Ünïcode ✓");
}

// Sizes depend on theme and font, so the test uses loose lower bounds and compares values with
// each other instead of expecting exact pixels.
TEST_F(GtkControls, ControlsAreLaidOutInsideTheWindowAtTheirNaturalSizes)
{
    gui_size natural = button->get_natural_size();
    EXPECT_GT(natural.width, 20);
    EXPECT_GT(natural.height, 10);
    for (gui_widget* w :
        std::initializer_list<gui_widget*> { button.get(), checkbox.get(), toggle.get(), label.get() }) {
        SCOPED_TRACE(w->get_name());
        EXPECT_TRUE(w->is_visible());
        GtkAllocation allocation;
        // GTK's own allocation is read from the outer native widget, so this checks what GTK
        // really gave the control, not what the toolkit believes.
        gtk_widget_get_allocation(static_cast<gui_gtk_window*>(w->get_native_widget())->outer(), &allocation);
        EXPECT_GE(allocation.width, w->get_natural_size().width);
        // The toolkit's layout decides where the control sits.
        gui_point position;
        gui_point origin;
        ASSERT_TRUE(w->get_native_widget()->get_screen_position(position));
        ASSERT_TRUE(sizer->get_native_widget()->get_screen_position(origin));
        // Subtracting the sizer's screen position removes the window's place on the desktop, which
        // the window manager may choose.
        EXPECT_EQ(position - origin, w->get_inner_position());
    }
    EXPECT_LT(button->get_inner_position().y, checkbox->get_inner_position().y);
    // A picture for a person to look at; it stays in the build tree.
    GdkWindow* top = gtk_widget_get_window(static_cast<gui_gtk_window*>(window->get_native_widget())->outer());
    // Returns a new reference, or null if the window cannot be read. The assertion stops the test
    // before a null picture is used, and the reference is dropped at the end.
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(top, 0, 0, gdk_window_get_width(top), gdk_window_get_height(top));
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(gdk_pixbuf_save(shot, "gtk-controls.png", "png", nullptr, nullptr));
    g_object_unref(shot);
}

// Changing the state from code must stay silent, or a handler that sets the state could trigger
// itself. The log serves both controls, so the one check at the end covers them together.
TEST_F(GtkControls, CheckedStateIsTheControlsAndSettingItRaisesNothing)
{
    EXPECT_FALSE(checkbox->is_checked());
    checkbox->set_checked(true);
    EXPECT_TRUE(checkbox->is_checked());
    toggle->set_checked(true);
    EXPECT_TRUE(toggle->is_checked());
    toggle->set_checked(false);
    EXPECT_FALSE(toggle->is_checked());
    EXPECT_TRUE(log.with("toggle").empty());
}

TEST_F(GtkControls, ClickingCheckBoxAndToggleButtonRaisesToggle)
{
    for (gui_checkable* control : std::initializer_list<gui_checkable*> { checkbox.get(), toggle.get() }) {
        SCOPED_TRACE(control->get_name());
        // Both controls write to the same log; without clearing it the second round would see two
        // toggle lines.
        log.lines.clear();
        // Emits GTK's clicked signal as a user's click would. The cast is valid because GTK's
        // check and toggle buttons both derive from GtkButton.
        gtk_button_clicked(GTK_BUTTON(EventWidget(*control)));
        EXPECT_TRUE(control->is_checked());
        EXPECT_EQ(log.with("toggle"), (std::vector<std::string> { "toggle" }));
    }
}

// Enter clicks as soon as it is pressed, Space only on release and only if the press also reached
// this button. The release sent on its own stands for a Space pressed while another control had
// the focus.
TEST_F(GtkControls, EnterAndSpaceOnAPushButtonClickAndSpaceOnlyWhenItWentDownThere)
{
    GtkWidget* target = EventWidget(*button);
    SendKey(target, true, GDK_KEY_Return);
    // A click from the keyboard has no pointer position, so it reports 0,0 and button 1, like the
    // main mouse button.
    EXPECT_EQ(log.with("click"), (std::vector<std::string> { "click 0,0 b1" }));
    log.lines.clear();
    SendKey(target, false, GDK_KEY_space);
    EXPECT_TRUE(log.with("click").empty());
    SendKey(target, true, GDK_KEY_space);
    SendKey(target, false, GDK_KEY_space);
    EXPECT_EQ(log.with("click"), (std::vector<std::string> { "click 0,0 b1" }));
    // Not on a check box: Enter there is only a key.
    log.lines.clear();
    SendKey(EventWidget(*checkbox), true, GDK_KEY_Return);
    EXPECT_TRUE(log.with("click").empty());
}

// A mouse click carries the pointer's position, 4,4 here, unlike one made from the keyboard. Tab
// then steps through button, check box and toggle button in the order they were added.
TEST_F(GtkControls, MouseClickOnAButtonAndTabSteppingSkipsTheLabel)
{
    GtkWidget* target = EventWidget(*button);
    SendButton(target, GDK_BUTTON_PRESS, 1, 4, 4, 70000);
    SendButton(target, GDK_BUTTON_RELEASE, 1, 4, 4, 70010);
    EXPECT_EQ(log.with("click"), (std::vector<std::string> { "click 4,4 b1" }));
    button->set_focus();
    Settle();
    SendKey(target, true, GDK_KEY_Tab);
    EXPECT_TRUE(checkbox->has_focus());
    SendKey(EventWidget(*checkbox), true, GDK_KEY_Tab);
    SendKey(EventWidget(*toggle), true, GDK_KEY_Tab);
    // The label cannot take the focus: from the last control Tab wraps to the first.
    EXPECT_TRUE(button->has_focus());
    // Shift with Tab arrives as its own key symbol, ISO_Left_Tab, not as Tab. Going back from the
    // first control wraps to the toggle button, again passing over the label.
    SendKey(target, true, GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
    EXPECT_TRUE(toggle->has_focus());
}

// Both states are read back through the toolkit objects right after the change, without waiting
// for GTK to process events.
TEST_F(GtkControls, DisabledControlIsReportedAndHiddenOneIsInvisible)
{
    checkbox->enable(false);
    EXPECT_FALSE(checkbox->is_enabled());
    label->show(false);
    EXPECT_FALSE(label->is_visible());
}
