// Native value, text and item controls in a real window: values, selections, texts and the events they raise.
#include "Toolkit/Button.h"
#include "Toolkit/CheckListBox.h"
#include "Toolkit/Checkbox.h"
#include "Toolkit/ComboBox.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/Image.h"
#include "Toolkit/Label.h"
#include "Toolkit/ListBox.h"
#include "Toolkit/Menu.h"
#include "Toolkit/MenuBar.h"
#include "Toolkit/Radiobutton.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/Separator.h"
#include "Toolkit/Sizer.h"
#include "Toolkit/Slider.h"
#include "Toolkit/StaticImage.h"
#include "Toolkit/TextBox.h"
#include "Toolkit/Togglebutton.h"
#include "Toolkit/Tool.h"
#include "Toolkit/Toolbar.h"
#include "Toolkit/Window.h"

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

// Adds the tick of a check list row to what the shared log records, as the line "checkselect". The
// tests never look at the event itself: they count lines by their prefix through log.with(), so a
// control that reports twice or reports a change made by the program shows up as a wrong count.
class ItemLog : public EventLog {
public:
    void on_check_select(gui_event& e, void* data) override { lines.push_back("checkselect"); }
};

// One window holding one column, filled by add() and put on the screen by show(). The log is the
// last member, so it would be destroyed before the widgets that report to it: TearDown has to
// disconnect and delete them first.
class GtkItemControls : public testing::Test {
protected:
    // The toolkit is started before the window is built. The column is stretched both ways with a
    // proportion of 1, so that it takes the whole client area and the controls inside are measured
    // against it.
    void SetUp() override
    {
        QEN_START_GTK();
        window = std::make_unique<gui_window>("Items", 20, 20, 420, 400, gui_window_caption | gui_window_closable);
        sizer = std::make_unique<gui_sizer>(gui_sizer_column, 1);
        window->add_child(sizer.get(), gui_align_expand_x | gui_align_expand_y, 1, false);
    }

    // Works from the inside out: the log is disconnected while it and the widgets still exist,
    // then the controls go, then the column, then the window. Anything a test put into the tree
    // from its own stack must be taken out by the test, because it is gone before this runs.
    void TearDown() override
    {
        for (auto& w : widgets)
            w->disconnect(&log, nullptr);
        widgets.clear();
        sizer.reset();
        window.reset();
    }

    // Builds a control from the forwarded arguments and puts it in the column. The fixture owns
    // it; the returned pointer is borrowed and good until TearDown. The log is connected after
    // construction, so events raised by a constructor are not counted.
    template <typename W, typename... Args> W* add(const char* name, Args&&... args)
    {
        auto widget = std::make_unique<W>(std::forward<Args>(args)...);
        W* raw = widget.get();
        raw->set_name(name);
        sizer->add_child(raw, gui_align_left | gui_align_top | gui_align_expand_x, 0, false);
        raw->connect(&log, nullptr);
        widgets.push_back(std::move(widget));
        return raw;
    }

    // Called once the controls are added. Sizes, scroll positions and coordinates are read only
    // after Settle(), when GTK has had the chance to hand out its allocations.
    void show()
    {
        // A window does not lay out when it is resized: the fitted size reaches the column through layout.
        window->fit(true);
        window->layout();
        window->show_window(true, nullptr);
        Settle();
    }

    std::unique_ptr<gui_window> window;
    std::unique_ptr<gui_sizer> sizer;
    std::vector<std::unique_ptr<gui_widget>> widgets;
    ItemLog log;
};

} // namespace

// The group is decided by the parent: a, b and c share the column while d sits in a column of its
// own. Choosing c therefore clears b and leaves d on, and clearing c leaves its group with nothing
// chosen. None of these calls by the program may log a toggle.
TEST_F(GtkItemControls, RadioButtonsOfOneParentExcludeEachOtherAndMayAllBeOff)
{
    auto* a = add<gui_radiobutton>("a", "A", 0);
    auto* b = add<gui_radiobutton>("b", "B", 0);
    auto* c = add<gui_radiobutton>("c", "C", 0);
    // Another parent is another group.
    gui_sizer other(gui_sizer_column, 1);
    sizer->add_child(&other, gui_align_left, 0, false);
    gui_radiobutton d("D", 0);
    other.add_child(&d, gui_align_left, 0, false);
    show();
    EXPECT_FALSE(a->is_checked() || b->is_checked() || c->is_checked() || d.is_checked());
    b->set_checked(true);
    d.set_checked(true);
    EXPECT_TRUE(b->is_checked());
    c->set_checked(true);
    EXPECT_FALSE(b->is_checked());
    EXPECT_TRUE(c->is_checked());
    EXPECT_TRUE(d.is_checked());
    c->set_checked(false);
    EXPECT_FALSE(a->is_checked() || b->is_checked() || c->is_checked());
    EXPECT_TRUE(log.with("toggle").empty());
    // Both are locals and die before TearDown, so they leave the tree here, the inner one first.
    other.remove_child(&d);
    sizer->remove_child(&other);
}

// Unlike the list and combo boxes, a scroll bar also reports positions set by the program, but
// only when the position really moves.
TEST_F(GtkItemControls, ScrollBarReportsOnlyPositionsThatChanged)
{
    auto* bar = add<gui_scrollbar>("bar", int32_t(gui_scrollbar_horizontal | gui_scrollbar_vertical));
    gui_scrollbar none(0);
    show();
    // With neither orientation bit there is no native control at all.
    EXPECT_FALSE(none.has_native_widget());
    // Both orientation bits: horizontal.
    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(EventWidget(*bar))), GTK_ORIENTATION_HORIZONTAL);
    bar->set_range(0, 100);
    // The page of 10 shortens the reach: in a range of 0 to 100 the last position is 100 - 10 + 1
    // = 91, so a request for 95 ends there, and -5 ends at 0.
    bar->set_steps(1, 10);
    struct Step {
        int32_t request;
        int32_t position;
    };
    // With a page the furthest position is maximum - page + 1.
    for (Step step : { Step { 50, 50 }, Step { 50, 50 }, Step { 95, 91 }, Step { -5, 0 } }) {
        SCOPED_TRACE(step.request);
        bar->set_position(step.request);
        EXPECT_EQ(bar->get_position(), step.position);
    }
    // Four requests, three events: 50, then 91, then 0. The repeated 50 is silent, and so are the
    // range and step calls before the loop.
    EXPECT_EQ(log.with("change").size(), 3u);
}

TEST_F(GtkItemControls, SliderClampsAndMarksItsTicks)
{
    auto* slider = add<gui_slider>("slider", int32_t(gui_scrollbar_vertical));
    show();
    slider->set_range(-10, 10);
    // Ticks only mark the scale: 3 and -4 are kept as they are, though neither is a multiple of 5.
    slider->set_tick_frequency(5);
    slider->set_position(3);
    slider->set_position(3);
    slider->set_position(40);
    EXPECT_EQ(slider->get_position(), 10);
    // One event for 3 and one for 40 cut to 10; setting 3 again adds none.
    EXPECT_EQ(log.with("change").size(), 2u);
    // The user's move is reported too.
    gtk_range_set_value(GTK_RANGE(EventWidget(*slider)), -4);
    EXPECT_EQ(slider->get_position(), -4);
    EXPECT_EQ(log.with("change").size(), 3u);
}

// A picture without an image and a separator without flags both measure 0 by 0, and the separator
// has no native widget, which code walking over the controls has to allow for.
TEST_F(GtkItemControls, SeparatorAndPictureTakeNoSpaceOfTheirOwn)
{
    auto* separator = add<gui_separator>("separator", 0);
    auto* picture = add<gui_staticimage>("picture", nullptr, 0);
    show();
    EXPECT_FALSE(separator->has_native_widget());
    EXPECT_EQ(separator->get_natural_size(), gui_size(0, 0));
    EXPECT_EQ(picture->get_natural_size(), gui_size(0, 0));
    gui_image image;
    picture->set_image(&image);
    EXPECT_EQ(picture->get_image(), &image);
    // The picture hands back the very pointer it was given, and the image is a local that dies
    // before the picture does, so it is cleared first.
    picture->clear_image();
    EXPECT_EQ(picture->get_image(), nullptr);
}

TEST_F(GtkItemControls, TextBoxPositionsCountCharactersAndLineEndsOnce)
{
    auto* text = add<gui_textbox>("text", "a\nb", int32_t(gui_textbox_multi_line));
    show();
    EXPECT_EQ(text->get_contents(), "a\nb");
    // The contents of a text box are kept apart from its text property, which stays empty here.
    EXPECT_EQ(text->get_text(), "");
    text->set_contents("añb\nc€d");
    // Positions count characters, not UTF-8 bytes: a is 0, ñ 1, b 2, the line end 3, c 4 and € 5.
    // The ends are given in reverse and come back in order, so 1 to 5 covers "ñb\nc" and stops
    // before the €.
    text->set_selection(5, 1);
    EXPECT_EQ(text->get_selection_start(), 1);
    EXPECT_EQ(text->get_selection_end(), 5);
    EXPECT_EQ(text->get_selected_text(), "ñb\nc");
    text->replace_selection("✓");
    EXPECT_EQ(text->get_contents(), "a✓€d");
    // Text set by the program does raise change events here, in contrast to the selections of
    // lists and combo boxes.
    EXPECT_FALSE(log.with("change").empty());
}

TEST_F(GtkItemControls, TextBoxOptionsFollowTheFlags)
{
    auto* line = add<gui_textbox>("line", "secret", int32_t(gui_textbox_password));
    auto* lines = add<gui_textbox>("lines", "", int32_t(gui_textbox_multi_line));
    show();
    EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(EventWidget(*line))));
    EXPECT_EQ(line->get_contents(), "secret");
    // The flags replace the whole set, so the password bit has to be given again to be kept.
    line->set_style_flags(gui_textbox_read_only | gui_textbox_password);
    EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(EventWidget(*line))));
    EXPECT_EQ(line->get_style_flags(), uint32_t(gui_textbox_read_only | gui_textbox_password));
    // A multi-line box is wrapped in a scrolled window: outer() gives that wrapper, while
    // EventWidget gives the control inside a box.
    GtkWidget* scroller = static_cast<gui_gtk_window*>(lines->get_native_widget())->outer();
    GtkPolicyType horizontal;
    GtkPolicyType vertical;
    gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(scroller), &horizontal, &vertical);
    EXPECT_EQ(vertical, GTK_POLICY_ALWAYS);
    // The same scroller is read again below, so the new flags must act on the existing native
    // widget and not build another.
    lines->set_style_flags(0);
    gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(scroller), &horizontal, &vertical);
    EXPECT_EQ(vertical, GTK_POLICY_NEVER);
    // The natural size depends on the font only.
    EXPECT_EQ(line->get_natural_size().height, gui_textbox("", 0).get_natural_size().height);
}

TEST_F(GtkItemControls, SingleSelectionListBoxFollowsTheProgramQuietly)
{
    auto* list = add<gui_listbox>("list", 0);
    show();
    list->set_items({ "alpha", "Beta", "gamma" });
    std::vector<int32_t> indices;
    EXPECT_EQ(list->get_selected_indices(indices), 0);
    list->select(1);
    // Row 2 is not selected, so deselecting it leaves row 1 alone.
    list->deselect(2);
    EXPECT_EQ(list->get_selection(), 1);
    EXPECT_EQ(list->get_selected_text(), "Beta");
    EXPECT_EQ(list->get_selected_indices(indices), 1);
    EXPECT_EQ(indices, (std::vector<int32_t> { 1 }));
    // The search ignores case and gives -1 when nothing matches; an index past the end gives an
    // empty text.
    EXPECT_EQ(list->find_item("BETA"), 1);
    EXPECT_EQ(list->find_item("delta"), -1);
    EXPECT_EQ(list->get_item_text(5), "");
    list->deselect(1);
    EXPECT_EQ(list->get_selection(), -1);
    EXPECT_TRUE(log.with("select").empty());
    // The comparator sorts the present items at once, with capitals first: Beta, alpha, gamma.
    // From then on order outranks the index asked for, so "b" inserted at 0 lands at 2, between
    // alpha and gamma.
    list->set_comparator(compare_ascending);
    EXPECT_EQ(list->get_item_text(0), "Beta");
    list->insert_item("b", 0);
    EXPECT_EQ(list->get_item_text(2), "b");
}

// The program's selection is scrolled into view, also when made before the list had its size.
TEST_F(GtkItemControls, SelectScrollsTheRowIntoView)
{
    auto* list = add<gui_listbox>("list", 0);
    std::vector<std::string> items;
    for (int i = 0; i < 40; ++i)
        items.push_back("item " + std::to_string(i));
    list->set_items(items);
    // At 80 pixels high the list shows only a few of its 40 rows, so row 35 can be seen only if
    // the list scrolled.
    list->set_outer_size(200, 80);
    list->select(35);
    show();
    GtkTreeView* view = GTK_TREE_VIEW(EventWidget(*list));
    // True only when the row is visible in full. A row scrolled off the top has a negative y, and
    // one below ends past the visible height.
    auto shown = [&](int32_t row) {
        GdkRectangle visible;
        GdkRectangle cell;
        gtk_tree_view_get_visible_rect(view, &visible);
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        gtk_tree_view_get_background_area(view, path, nullptr, &cell);
        gtk_tree_path_free(path);
        // The cell is in the rows' window, which starts at the visible part.
        return cell.y >= 0 && cell.y + cell.height <= visible.height;
    };
    EXPECT_TRUE(shown(35));
    EXPECT_FALSE(shown(0));
    // From row 35 this goes up to 2, down to 20 and then to the very last row.
    for (int32_t row : { 2, 20, 39 }) {
        SCOPED_TRACE(row);
        list->select(row);
        // GTK may glide to the row: a second at most.
        for (int round = 0; round < 20 && !shown(row); ++round)
            Settle();
        EXPECT_TRUE(shown(row));
    }
}

TEST_F(GtkItemControls, ClickingACheckListRowFlipsOnlyItsCheck)
{
    auto* checks = add<gui_check_listbox>("checks", 0, nullptr);
    show();
    checks->set_items({ "one", "two", "three" });
    // The items came after the column was laid out, so the list is given room by hand; the press
    // below needs rows with real positions.
    checks->resize(200, 120, true);
    Settle();
    checks->select(0);
    GtkWidget* view = EventWidget(*checks);
    GdkRectangle row;
    GtkTreePath* path = gtk_tree_path_new_from_indices(2, -1);
    // Without a column GTK fills in only the row's y and height and leaves x at 0, so the press
    // lands 4 pixels from the left edge, halfway down row 2.
    gtk_tree_view_get_cell_area(GTK_TREE_VIEW(view), path, nullptr, &row);
    gtk_tree_path_free(path);
    // Coordinates of the rows' own window, where the view takes its presses.
    SendButton(view, GDK_BUTTON_PRESS, 1, row.x + 4, row.y + row.height / 2, 90000);
    EXPECT_TRUE(checks->is_selected(0));
    EXPECT_TRUE(checks->is_selected(2));
    EXPECT_FALSE(checks->is_selected(1));
    // Only the click is logged: the check the program set on row 0 raised nothing and is still
    // there.
    EXPECT_EQ(log.with("checkselect").size(), 1u);
}

TEST_F(GtkItemControls, ComboBoxTextSelectsItemsAndProgramChangesAreQuiet)
{
    auto* edit = add<gui_combobox>("edit", 0);
    auto* list = add<gui_combobox>("list", int32_t(gui_combobox_list_only));
    show();
    edit->set_items({ "red", "green" });
    // Text equal to an item selects that item. Other text is kept as typed, with _ and & taken
    // literally and not as mnemonic marks.
    edit->set_text("green");
    EXPECT_EQ(edit->get_selection(), 1);
    EXPECT_EQ(edit->get_text(), "green");
    edit->set_text("a_b&c");
    EXPECT_EQ(edit->get_text(), "a_b&c");
    EXPECT_EQ(edit->item_at(5), -1);
    list->set_items({ "x", "y" });
    list->select(1);
    EXPECT_EQ(list->get_text(), "y");
    list->deselect(0);
    EXPECT_TRUE(list->is_selected(1));
    std::vector<int32_t> indices;
    EXPECT_EQ(list->get_selected_indices(indices), 1);
    EXPECT_TRUE(log.with("change").empty());
    // Changing the native control directly stands for the user's choice, which is reported, while
    // all the program's calls above were not.
    gtk_combo_box_set_active(GTK_COMBO_BOX(EventWidget(*list)), 0);
    EXPECT_EQ(log.with("change").size(), 1u);
    EXPECT_GT(edit->get_natural_size().width, 0);
}

// Puts the controls together in one column and checks that none is cut off, then saves a picture
// of the window for a person to look at.
TEST_F(GtkItemControls, AWindowWithEveryNativeControlLaysThemOutAndLeavesAPicture)
{
    gui_menubar bar(0);
    gui_menu file(gui_menu_submenu, "_File", 0, 0);
    gui_menu quit(gui_menu_command, "_Quit", 0, 0);
    bar.add_entry(&file, nullptr);
    bar.add_entry(&quit, &file);
    sizer->add_child(&bar, gui_align_left, 0, false);
    auto* tools = add<gui_toolbar>("tools", 0);
    gui_tool open(GUI_TOOL_BUTTON, "Open", nullptr, 0);
    gui_tool gap(GUI_TOOL_SEPARATOR, "", nullptr, 0);
    gui_tool bold(GUI_TOOL_TOGGLEBUTTON, "Bold", nullptr, 0);
    tools->add_tool(&open, 1, 0);
    tools->add_tool(&gap, 2, 0);
    tools->add_tool(&bold, 3, 0);
    add<gui_button>("button", "Button", 0);
    add<gui_checkbox>("check", "Check box", 0);
    add<gui_radiobutton>("radio", "Radio", 0);
    add<gui_togglebutton>("toggle", "Toggle", 0);
    add<gui_label>("label", "Label", 0);
    add<gui_separator>("separator", 0);
    add<gui_textbox>("line", "One line ✓", 0)->set_size(150, -1);
    add<gui_textbox>("password", "secret", int32_t(gui_textbox_password))->set_size(150, -1);
    auto* combo = add<gui_combobox>("combo", 0);
    combo->set_items({ "First", "Second" });
    combo->select(0);
    auto* slider = add<gui_slider>("slider", int32_t(gui_scrollbar_horizontal));
    slider->set_range(0, 10);
    slider->set_tick_frequency(2);
    slider->set_alignment(gui_align_expand_x);
    auto* scroll = add<gui_scrollbar>("scroll", int32_t(gui_scrollbar_horizontal));
    scroll->set_range(0, 100);
    scroll->set_steps(1, 20);
    scroll->set_alignment(gui_align_expand_x);
    auto* list = add<gui_listbox>("list", 0);
    list->set_items({ "alpha", "beta" });
    list->set_outer_size(200, 60);
    auto* checks = add<gui_check_listbox>("checks", 0, nullptr);
    checks->set_items({ "one", "two" });
    checks->select(1);
    checks->set_outer_size(200, 60);
    // Sizes set after adding reach the column's smallest size only when it is fitted again.
    sizer->fit(true);
    show();
    // Every control is shown whole: inside the column's window, which is inside the client area.
    auto* top = static_cast<gui_gtk_window*>(window->get_native_widget());
    GtkWidget* column = static_cast<gui_gtk_window*>(sizer->get_native_widget())->outer();
    GtkAllocation client;
    GtkAllocation columnArea;
    // fixed() is the client area, without the menu bar above it; outer() is the whole window and
    // is used for the picture.
    gtk_widget_get_allocation(top->fixed(), &client);
    gtk_widget_get_allocation(column, &columnArea);
    EXPECT_LE(columnArea.x + columnArea.width, client.width);
    EXPECT_LE(columnArea.y + columnArea.height, client.height);
    for (auto& widget : widgets) {
        SCOPED_TRACE(widget->get_name());
        if (!widget->has_native_widget())
            continue;
        EXPECT_TRUE(widget->is_visible());
        GtkWidget* outer = static_cast<gui_gtk_window*>(widget->get_native_widget())->outer();
        GtkAllocation area;
        gtk_widget_get_allocation(outer, &area);
        int x = 0;
        int y = 0;
        // Brings each control's corner into the column's coordinates, so that the limits are
        // simply 0 and the column's own width and height.
        gtk_widget_translate_coordinates(outer, column, 0, 0, &x, &y);
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(x + area.width, columnArea.width);
        EXPECT_LE(y + area.height, columnArea.height);
    }
    // Stretched across the column, borders included.
    const int32_t across = sizer->get_current_size().width;
    EXPECT_EQ(slider->get_size().width, across);
    EXPECT_EQ(scroll->get_size().width, across);
    GdkWindow* whole = gtk_widget_get_window(top->outer());
    GdkPixbuf* shot
        = gdk_pixbuf_get_from_window(whole, 0, 0, gdk_window_get_width(whole), gdk_window_get_height(whole));
    ASSERT_NE(shot, nullptr);
    // The file goes to the working directory under a fixed name, so each run replaces the last.
    // The final nullptr ends GTK's list of save options.
    EXPECT_TRUE(gdk_pixbuf_save(shot, "gtk-all-controls.png", "png", nullptr, nullptr));
    // The picture taken from the window belongs to the caller and has to be released here.
    g_object_unref(shot);
    sizer->remove_child(&bar);
}
