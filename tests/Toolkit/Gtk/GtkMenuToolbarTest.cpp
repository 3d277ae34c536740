// Native menus, popup menus and toolbars in a real window: command numbers, choosing, blocking popups,
// tool clicks and radio tools.
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/Menu.h"
#include "Toolkit/MenuBar.h"
#include "Toolkit/PopupMenu.h"
#include "Toolkit/Sizer.h"
#include "Toolkit/Tool.h"
#include "Toolkit/Toolbar.h"
#include "Toolkit/Window.h"

#include <gtk/gtk.h>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

// Builds menus and toolbars, triggers them through GTK's own calls and compares what the handlers
// recorded. The fixture owns a window, a column sizer and one log that the entries and tools
// connect to, so the order of the log's lines is the order in which the events came. Command
// numbers come from a static counter shared by the whole process, so the tests count back from the
// next number instead of expecting fixed values. A bar placed in the sizer belongs to its test,
// which takes it out again because the sizer outlives it.
class MenuLog : public EventLog {
public:
    void on_toggle(gui_event& e, void*) override { lines.push_back("toggle " + e.sender->get_name()); }
    void on_click(gui_mouse_event& e, void*) override { lines.push_back("click " + e.sender->get_name()); }
    // The identifier is the number the tool got in add_tool, so a click on the tool named "plain"
    // with number 1 gives "toolclick plain 1".
    void on_tool_click(gui_tool_event& e, void*) override
    {
        lines.push_back("toolclick " + e.tool->get_name() + " " + std::to_string(e.identifier));
    }
};

class GtkMenuToolbar : public testing::Test {
protected:
    void SetUp() override
    {
        QEN_START_GTK();
        window = std::make_unique<gui_window>("Menus", 40, 40, 300, 200, gui_window_caption | gui_window_closable);
        sizer = std::make_unique<gui_sizer>(gui_sizer_column, 1);
        window->add_child(sizer.get(), gui_align_expand_x | gui_align_expand_y, 1, false);
    }
    // Releasing the widgets here keeps the log alive while they go. Left to the members' own
    // destruction, the log would go first, since it is declared last.
    void TearDown() override
    {
        sizer.reset();
        window.reset();
    }

    // The caller owns the entry, as add_entry is handed a plain pointer. The tests declare their
    // entries after the menu or bar, so the entries are destroyed first.
    std::unique_ptr<gui_menu> entry(int32_t kind, const char* name)
    {
        auto made = std::make_unique<gui_menu>(kind, name, nullptr, 0);
        // The log writes the sender's name and not its label, so the label is set as the name too.
        made->set_name(name);
        made->connect(&log, nullptr);
        return made;
    }

    GtkWidget* item_of(gui_menu& menu)
    {
        return static_cast<GtkWidget*>(
            g_list_nth_data(gtk_container_get_children(GTK_CONTAINER(menu.get_menu_handle())), 0));
    }

    std::unique_ptr<gui_window> window;
    std::unique_ptr<gui_sizer> sizer;
    MenuLog log;
};

// The labels of a menu's shown items, in order.
std::vector<std::string> ShownLabels(GtkWidget* menu)
{
    std::vector<std::string> labels;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* child = children; child; child = child->next)
        if (gtk_widget_get_visible(GTK_WIDGET(child->data)))
            labels.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(child->data)));
    // Frees only the list nodes; the items still belong to the menu.
    g_list_free(children);
    return labels;
}

// Searches hidden items too, unlike ShownLabels. The first match ends the loop, and nullptr comes
// back when no label matches.
GtkWidget* ItemLabelled(GtkWidget* menu, const std::string& label)
{
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    GtkWidget* found = nullptr;
    for (GList* child = children; child && !found; child = child->next)
        if (label == gtk_menu_item_get_label(GTK_MENU_ITEM(child->data)))
            found = GTK_WIDGET(child->data);
    g_list_free(children);
    return found;
}

} // namespace

TEST_F(GtkMenuToolbar, MenuBarEntriesTakeNumbersInOrderAndHidingKeepsTheirPlace)
{
    gui_menubar bar(0);
    auto file = entry(gui_menu_submenu, "File");
    auto a = entry(gui_menu_command, "A");
    auto b = entry(gui_menu_command, "B");
    auto c = entry(gui_menu_command, "C");
    // Outside a menu an entry reports itself disabled, even right after enable(true). Once it has
    // been placed, it reports itself enabled below.
    EXPECT_FALSE(a->is_enabled());
    a->enable(true);
    EXPECT_FALSE(a->is_enabled());
    bar.add_entry(file.get(), nullptr);
    for (auto* e : { a.get(), b.get(), c.get() })
        bar.add_entry(e, file.get());
    sizer->add_child(&bar, gui_align_left, 0, false);
    window->show_window(true, nullptr);
    Settle();
    // The handle an entry gives is the menu that holds it, not its own item, so A's handle lists B
    // and C as well. The same holds for the popup tests.
    GtkWidget* menu = static_cast<GtkWidget*>(a->get_menu_handle());
    ASSERT_NE(menu, nullptr);
    // Passing nullptr yields the next number. If A, B and C took 10, 11 and 12, the call gives 13,
    // and 13 - 3 leads back to A.
    EXPECT_EQ(gui_menu::find_command(gui_menu::assign_command(nullptr) - 3), a.get());
    // Hiding B must leave its item in the menu: shown again, it has to come back between A and C,
    // not at the end.
    b->set_visible(false);
    EXPECT_EQ(ShownLabels(menu), (std::vector<std::string> { "A", "C" }));
    b->set_visible(true);
    EXPECT_EQ(ShownLabels(menu), (std::vector<std::string> { "A", "B", "C" }));
    EXPECT_TRUE(a->is_enabled());
    a->enable(false);
    EXPECT_FALSE(a->is_enabled());
    EXPECT_EQ(bar.get_natural_size(), gui_size(-1, -1));
    // The bar sits above the window's client area.
    GtkWidget* top = static_cast<gui_gtk_window*>(window->get_native_widget())->outer();
    EXPECT_TRUE(GTK_IS_BOX(gtk_bin_get_child(GTK_BIN(top))));
    sizer->remove_child(&bar);
}

TEST_F(GtkMenuToolbar, ChoosingCheckAndRadioItemsSetsThemBeforeTheEvents)
{
    gui_popupmenu popup(10, 10, 0, 0, 0);
    auto check = entry(gui_menu_check, "Check");
    auto one = entry(gui_menu_radio, "One");
    auto two = entry(gui_menu_radio, "Two");
    for (auto* e : { check.get(), one.get(), two.get() })
        popup.add_entry(e, nullptr);
    GtkWidget* menu = static_cast<GtkWidget*>(check->get_menu_handle());
    gtk_menu_item_activate(GTK_MENU_ITEM(ItemLabelled(menu, "Check")));
    EXPECT_TRUE(check->is_checked());
    gtk_menu_item_activate(GTK_MENU_ITEM(ItemLabelled(menu, "Two")));
    // One is chosen twice. The first choice unchecks Two without logging a line for it; the second
    // leaves One checked and still raises both events, so four choices give eight lines.
    gtk_menu_item_activate(GTK_MENU_ITEM(ItemLabelled(menu, "One")));
    gtk_menu_item_activate(GTK_MENU_ITEM(ItemLabelled(menu, "One")));
    EXPECT_TRUE(one->is_checked());
    EXPECT_FALSE(two->is_checked());
    EXPECT_EQ(log.lines,
        (std::vector<std::string> { "toggle Check", "click Check", "toggle Two", "click Two", "toggle One", "click One",
            "toggle One", "click One" }));
    // Setting a radio item to false still makes it the checked one.
    two->set_checked(false);
    EXPECT_TRUE(two->is_checked());
    EXPECT_FALSE(one->is_checked());
}

TEST_F(GtkMenuToolbar, ADeletedEntryLeavesItsMenuAndCannotBeChosen)
{
    gui_popupmenu popup(10, 10, 0, 0, 0);
    auto gone = entry(gui_menu_command, "Gone");
    auto kept = entry(gui_menu_command, "Kept");
    popup.add_entry(gone.get(), nullptr);
    popup.add_entry(kept.get(), nullptr);
    GtkWidget* menu = static_cast<GtkWidget*>(kept->get_menu_handle());
    // Read while both entries exist. If this gives 12, Gone has 10 and Kept has 11, so next - 2 is
    // the number that must no longer find an entry once Gone is deleted.
    uint32_t next = gui_menu::assign_command(nullptr);
    gone.reset();
    EXPECT_EQ(ShownLabels(menu), (std::vector<std::string> { "Kept" }));
    EXPECT_FALSE(gui_menu::choose(next - 2));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(GtkMenuToolbar, OwnerDrawnEntryIsRefusedWithAReport)
{
    gui_popupmenu popup(10, 10, 0, 0, 0);
    gui_menu skinned(gui_menu_command, "Skinned", 0, -1);
    // The capture has to start before the entry is added, and the comparison is exact, so other
    // output to stderr in between would fail the test too.
    testing::internal::CaptureStderr();
    popup.add_entry(&skinned, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "An Owner Drawn menu cannot be placed on a native menubar.\n");
}

TEST_F(GtkMenuToolbar, PopupBlocksUntilClosedAndOpensAtItsScreenPosition)
{
    window->show_window(true, nullptr);
    Settle();
    gui_popupmenu popup(100, 200, 0, 0, 0);
    auto pick = entry(gui_menu_command, "Pick");
    popup.add_entry(pick.get(), nullptr);
    GtkWidget* menu = static_cast<GtkWidget*>(pick->get_menu_handle());
    // The starting values show whether the timer got that far: the position stays at -1 if the
    // menu's top-level has no GdkWindow yet.
    struct Probe {
        GtkWidget* menu;
        gint x = -1;
        gint y = -1;
        bool wasOpen = false;
    } probe { menu };
    // open(true) does not return while the menu is up, so the look at the open menu and the choice
    // are made by a timer set beforehand. The probe is a local variable and stays valid because
    // the test is still inside open when the timer fires.
    g_timeout_add(
        200,
        [](gpointer data) -> gboolean {
            auto* p = static_cast<Probe*>(data);
            p->wasOpen = gtk_widget_get_visible(p->menu);
            GtkWidget* top = gtk_widget_get_toplevel(p->menu);
            if (GdkWindow* w = gtk_widget_get_window(top))
                gdk_window_get_origin(w, &p->x, &p->y);
            // TRUE makes the menu shell close after the item is activated, which lets open return.
            gtk_menu_shell_activate_item(GTK_MENU_SHELL(p->menu), ItemLabelled(p->menu, "Pick"), TRUE);
            // The timer runs once; another run would use the probe after the test's stack frame is
            // gone.
            return G_SOURCE_REMOVE;
        },
        &probe);
    popup.open(true, window.get());
    EXPECT_TRUE(probe.wasOpen);
    EXPECT_EQ(probe.x, 100);
    EXPECT_EQ(probe.y, 200);
    EXPECT_FALSE(gtk_widget_get_visible(menu));
    EXPECT_EQ(log.with("click"), (std::vector<std::string> { "click Pick" }));
    // No timer is left to choose an item, so a call that waited here would hang the test.
    popup.open(false, window.get());
}

TEST_F(GtkMenuToolbar, ToolClicksReachTheToolThenTheToolbar)
{
    auto* bar = new gui_toolbar(0);
    std::unique_ptr<gui_toolbar> owner(bar);
    bar->set_name("bar");
    sizer->add_child(bar, gui_align_left | gui_align_top, 0, false);
    gui_tool plain(GUI_TOOL_BUTTON, "Plain", nullptr, 0);
    gui_tool gap(GUI_TOOL_SEPARATOR, "", nullptr, 0);
    gui_tool first(GUI_TOOL_RADIOBUTTON, "", nullptr, 0);
    gui_tool second(GUI_TOOL_RADIOBUTTON, "Second", nullptr, 0);
    gui_tool toggle(GUI_TOOL_TOGGLEBUTTON, "Toggle", nullptr, 0);
    EXPECT_FALSE(plain.is_enabled());
    int32_t id = 1;
    // The separator takes a number and a place like the rest: identifiers run from 1 to 5, GTK's
    // indices from 0 to 4, so "second" has identifier 4 and index 3.
    for (gui_tool* tool : { &plain, &gap, &first, &second, &toggle }) {
        tool->connect(&log, nullptr);
        bar->add_tool(tool, id++, 0);
    }
    plain.set_name("plain");
    first.set_name("first");
    second.set_name("second");
    // The tool and its toolbar report to the same log: the tool's event becomes a "click" line,
    // the toolbar's a "toolclick" line.
    bar->connect(&log, nullptr);
    plain.set_tooltip("Does it");
    EXPECT_TRUE(plain.is_enabled());
    window->fit(true);
    sizer->layout();
    window->show_window(true, nullptr);
    Settle();
    EXPECT_GT(bar->get_natural_size().width, 0);
    GtkToolbar* native = GTK_TOOLBAR(static_cast<gui_gtk_window*>(bar->get_native_widget())->outer());
    EXPECT_EQ(gtk_toolbar_get_n_items(native), 5);
    EXPECT_STREQ(gtk_widget_get_tooltip_text(GTK_WIDGET(gtk_toolbar_get_nth_item(native, 0))), "Does it");
    g_signal_emit_by_name(gtk_toolbar_get_nth_item(native, 0), "clicked");
    EXPECT_EQ(log.with("click"), (std::vector<std::string> { "click plain" }));
    EXPECT_EQ(log.with("toolclick"), (std::vector<std::string> { "toolclick plain 1" }));
    first.set_state(true);
    // Activating the second radio tool on the GTK side must clear the first, which the program had
    // set, and leave the toggle tool outside the group alone.
    gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(gtk_toolbar_get_nth_item(native, 3)), TRUE);
    EXPECT_TRUE(second.get_state());
    EXPECT_FALSE(first.get_state());
    EXPECT_FALSE(toggle.get_state());
    bar->remove_tool(&plain);
    EXPECT_EQ(gtk_toolbar_get_n_items(native), 4);
    // As before it was added, a tool outside a toolbar reports itself disabled.
    EXPECT_FALSE(plain.is_enabled());
    sizer->remove_child(bar);
}
