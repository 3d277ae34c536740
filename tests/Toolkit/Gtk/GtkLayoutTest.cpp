// Layout once a window is shown on the GTK back-end: the sizes GTK gives the controls are the laid-out ones.
#include "Toolkit/Backend.h"
#include "Toolkit/Button.h"
#include "Toolkit/Checkbox.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/Label.h"
#include "Toolkit/Menu.h"
#include "Toolkit/MenuBar.h"
#include "Toolkit/Notebook.h"
#include "Toolkit/ReportCapture.h"
#include "Toolkit/Sizer.h"
#include "Toolkit/TextBox.h"
#include "Toolkit/Window.h"

#include <memory>
#include <vector>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

// Where GTK put the widget's window, in the top-level window's co-ordinates.
gui_rect Allocated(gui_widget& widget, gui_window& window)
{
    auto* native = static_cast<gui_gtk_window*>(widget.get_native_widget());
    auto* top = static_cast<gui_gtk_window*>(window.get_native_widget());
    int x = 0;
    int y = 0;
    gtk_widget_translate_coordinates(native->outer(), top->outer(), 0, 0, &x, &y);
    GtkAllocation area;
    gtk_widget_get_allocation(native->outer(), &area);
    return { x, y, area.width, area.height };
}

} // namespace

TEST(GtkLayout, ShownControlsDoNotOverlapAndTheWindowIsCentredForItsFinalSize)
{
    QEN_START_GTK();
    auto window = std::make_unique<gui_window>("Layout", 0, 0, 10, 10, gui_window_caption | gui_window_closable);
    auto sizer = std::make_unique<gui_sizer>(gui_sizer_column, 1);
    window->add_child(sizer.get(), gui_align_expand_x | gui_align_expand_y, 1, false);
    std::vector<std::unique_ptr<gui_widget>> children;
    children.push_back(std::make_unique<gui_textbox>("first", 0));
    children.push_back(std::make_unique<gui_textbox>("second", 0));
    children.push_back(std::make_unique<gui_button>("Button", 0));
    for (auto& child : children)
        sizer->add_child(child.get(), gui_align_left | gui_align_top, 0, false);
    window->fit(true);
    sizer->layout();
    window->show_window(true, nullptr);
    Settle();
    for (size_t i = 0; i < children.size(); ++i) {
        gui_rect a = Allocated(*children[i], *window);
        EXPECT_TRUE(a.size().is_positive());
        // GTK draws a control at least as high as the theme says, whatever it was given.
        int least = 0;
        gtk_widget_get_preferred_height(
            static_cast<gui_gtk_window*>(children[i]->get_native_widget())->outer(), &least, nullptr);
        EXPECT_GE(a.height, least) << i;
        for (size_t j = i + 1; j < children.size(); ++j) {
            gui_rect b = Allocated(*children[j], *window);
            EXPECT_FALSE(a.intersects(b) && a.intersection(b).size().is_positive())
                << i << " (" << a.x << "," << a.y << " " << a.width << "x" << a.height << ") overlaps " << j << " ("
                << b.x << "," << b.y << " " << b.width << "x" << b.height << ")";
        }
    }
    auto* top = static_cast<gui_gtk_window*>(window->get_native_widget());
    GtkAllocation shown;
    gtk_widget_get_allocation(top->outer(), &shown);
    gint x = 0;
    gint y = 0;
    gtk_window_get_position(GTK_WINDOW(top->outer()), &x, &y);
    gui_size desktop = gui_backend::get()->get_desktop_client_size();
    EXPECT_NEAR(x, (desktop.width - shown.width) / 2, 1);
    EXPECT_NEAR(y, (desktop.height - shown.height) / 2, 1);
    for (auto& child : children)
        sizer->remove_child(child.get());
}

// A caption wraps at the width asked for the widget: a block at most that wide, several lines high.
TEST(GtkLayout, LabelAndCheckBoxWrapAtTheRequestedWidth)
{
    QEN_START_GTK();
    const std::string caption = "A caption long enough to need several lines at a hundred pixels";
    std::vector<std::unique_ptr<gui_widget>> widgets;
    widgets.push_back(std::make_unique<gui_label>(caption, 0));
    widgets.push_back(std::make_unique<gui_checkbox>(caption, 0));
    for (auto& widget : widgets) {
        SCOPED_TRACE(widget->get_type_name());
        gui_size line = widget->get_natural_size();
        widget->set_size(100, -1);
        widget->set_text(caption);
        gui_size wrapped = widget->get_natural_size();
        EXPECT_GT(line.width, 200);
        EXPECT_LE(wrapped.width, 100);
        EXPECT_GE(wrapped.height, 2 * line.height - 8);
    }
}

// A 100 kB one-line caption beside a text box: the window lives and stays within what X accepts.
TEST(GtkLayout, LongCaptionKeepsTheWindowWithinTheLargestXWindow)
{
    QEN_START_GTK();
    auto window = std::make_unique<gui_window>("Long", 0, 0, 10, 10, gui_window_caption | gui_window_closable);
    auto sizer = std::make_unique<gui_sizer>(gui_sizer_column, 1);
    window->add_child(sizer.get(), gui_align_expand_x | gui_align_expand_y, 1, false);
    auto label = std::make_unique<gui_label>(std::string(100000, 'w'), 0);
    auto box = std::make_unique<gui_textbox>("text", gui_textbox_multi_line);
    sizer->add_child(label.get(), gui_align_left | gui_align_top, 0, false);
    sizer->add_child(box.get(), gui_align_left | gui_align_top, 0, false);
    window->fit(true);
    sizer->layout();
    window->show_window(true, nullptr);
    Settle();
    for (int i = 0; i < 30; ++i)
        gui_backend::get()->dispatch_pending();
    auto* top = static_cast<gui_gtk_window*>(window->get_native_widget());
    GtkAllocation shown;
    gtk_widget_get_allocation(top->outer(), &shown);
    EXPECT_LE(shown.width, 32767);
    EXPECT_TRUE(window->is_visible());
    sizer->remove_child(box.get());
    sizer->remove_child(label.get());
}

// A label shows its text up to 65,536 characters, counted in characters and never inside one, with an ellipsis
// after them, and gives back the whole text; a text within the bound goes to GTK as it is.
TEST(GtkLayout, ALabelShowsTheBeginningOfAVeryLongTextAndKeepsTheWhole)
{
    QEN_START_GTK();
    const size_t bound = gui_label::max_shown_characters;
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string accent = "\xC3\xA9";
    auto repeated = [](const std::string& part, size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += part;
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        { "empty", "", "" },
        { "short", "A _label", "A _label" },
        { "at the bound", std::string(bound, 'w'), std::string(bound, 'w') },
        { "one past the bound", std::string(bound + 1, 'w'), std::string(bound, 'w') + ellipsis },
        { "two-byte characters at the bound", repeated(accent, bound), repeated(accent, bound) },
        { "two-byte characters past it", repeated(accent, bound + 3), repeated(accent, bound) + ellipsis },
        { "lines", std::string(5000000, '\n'), std::string(bound, '\n') + ellipsis },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(gui_label::shown_text(c.text), c.shown);
        gui_label label(c.text, 0);
        auto* native = static_cast<gui_gtk_window*>(label.get_native_widget());
        ASSERT_NE(native, nullptr);
        GtkWidget* inner = gtk_bin_get_child(GTK_BIN(native->outer()));
        ASSERT_TRUE(GTK_IS_LABEL(inner));
        EXPECT_EQ(std::string(gtk_label_get_label(GTK_LABEL(inner))), c.shown);
        EXPECT_EQ(label.get_text(), c.text);
        label.set_text("again " + c.text);
        EXPECT_EQ(label.get_text(), "again " + c.text);
    }
}

// GTK keeps at most 65,535 characters in a one-line box: a longer text is cut, and the cut is reported.
TEST(GtkLayout, OneLineBoxReportsATextItHadToCut)
{
    QEN_START_GTK();
    gui_textbox box("", 0);
    std::vector<std::string> lines = ToolkitTest::ReportedLines([&] { box.set_contents(std::string(70000, 'a')); });
    EXPECT_EQ(lines, std::vector<std::string> { "Text too long for a one-line text box; the end was cut." });
    EXPECT_LT(box.get_contents().size(), 70000u);
    lines = ToolkitTest::ReportedLines([&] { box.set_contents(std::string(1000, 'b')); });
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(box.get_contents(), std::string(1000, 'b'));
}

// The owner-drawn look reads system colours by index: none of them is left transparent black.
TEST(GtkBackend, EverySystemColourIsOpaque)
{
    QEN_START_GTK();
    for (int32_t index = 0; index <= 30; ++index) {
        if (index == 25)
            continue; // no colour has this index
        SCOPED_TRACE(index);
        EXPECT_EQ(gui_backend::get()->get_system_color(index).a, 255);
    }
}

// A page chosen after the window grew is shown over the whole page area.
TEST(GtkLayout, NotebookPageChosenAfterTheWindowGrewFillsThePageArea)
{
    QEN_START_GTK();
    auto window = std::make_unique<gui_window>("Pages", 0, 0, 200, 150, gui_window_caption | gui_window_closable);
    auto sizer = std::make_unique<gui_sizer>(gui_sizer_column, 1);
    window->add_child(sizer.get(), gui_align_expand_x | gui_align_expand_y, 1, false);
    gui_notebook_config config;
    auto book = std::make_unique<gui_notebook>(config, gui_notebook_top, 0);
    sizer->add_child(book.get(), gui_align_expand_x | gui_align_expand_y, 1, false);
    auto first = std::make_unique<gui_label>("First page", 0);
    auto second = std::make_unique<gui_label>("Second page", 0);
    book->add_page(first.get(), "One", nullptr, false);
    book->add_page(second.get(), "Two", nullptr, false);
    window->layout();
    window->show_window(true, nullptr);
    Settle();
    window->set_size_keep(400, 300);
    Settle();
    book->select_page(1);
    Settle();
    gui_rect area = book->get_page_area();
    ASSERT_TRUE(area.size().is_positive());
    GtkAllocation shown;
    gtk_widget_get_allocation(static_cast<gui_gtk_window*>(second->get_native_widget())->outer(), &shown);
    EXPECT_TRUE(second->is_visible());
    EXPECT_GT(shown.width, 1);
    EXPECT_GT(shown.height, 1);
    EXPECT_EQ(shown.width, second->get_current_size().width);
    EXPECT_EQ(shown.height, second->get_current_size().height);
    book->remove_page(1);
    book->remove_page(0);
    sizer->remove_child(book.get());
}

// A menu bar comes on top of the client area: the window's size, its resizes and its smallest size are the
// client area's, whether the bar came before or after the window was shown.
TEST(GtkLayout, MenuBarComesOnTopOfTheClientArea)
{
    QEN_START_GTK();
    for (bool barFirst : { true, false }) {
        SCOPED_TRACE(barFirst);
        auto window = std::make_unique<gui_window>(
            "Bar", 0, 0, 300, 200, gui_window_caption | gui_window_closable | gui_window_sizing_frame);
        auto sizer = std::make_unique<gui_sizer>(gui_sizer_column, 1);
        window->add_child(sizer.get(), gui_align_expand_x | gui_align_expand_y, 1, false);
        gui_menubar bar(0);
        gui_menu file(gui_menu_submenu, "_File", 0, 0);
        bar.add_entry(&file, nullptr);
        gui_button button("Button", 0);
        sizer->add_child(&button, gui_align_left | gui_align_top, 0, false);
        if (barFirst)
            sizer->add_child(&bar, gui_align_left, 0, false);
        window->layout();
        window->show_window(true, nullptr);
        Settle();
        if (!barFirst) {
            sizer->add_child(&bar, gui_align_left, 0, false);
            Settle();
        }
        auto* top = static_cast<gui_gtk_window*>(window->get_native_widget());
        GtkAllocation client;
        GtkAllocation whole;
        GtkAllocation strip;
        auto measure = [&] {
            gtk_widget_get_allocation(top->fixed(), &client);
            gtk_widget_get_allocation(top->outer(), &whole);
            gtk_widget_get_allocation(static_cast<GtkWidget*>(bar.get_menu_handle()), &strip);
        };
        measure();
        EXPECT_GT(strip.height, 10);
        EXPECT_EQ(client.width, 300);
        EXPECT_EQ(client.height, 200);
        EXPECT_EQ(whole.height, 200 + strip.height);
        EXPECT_EQ(window->get_current_size(), gui_size(300, 200));
        window->resize(320, 260, true);
        Settle();
        measure();
        EXPECT_EQ(client.width, 320);
        EXPECT_EQ(client.height, 260);
        EXPECT_EQ(window->get_current_size(), gui_size(320, 260));
        // The smallest size the user may give the window leaves the client area its smallest size.
        window->set_size_keep(250, 150);
        // Nothing inside holds the window: only its smallest size does.
        sizer->resize(10, 10, true);
        gtk_window_resize(GTK_WINDOW(top->outer()), 1, 1);
        Settle();
        measure();
        EXPECT_EQ(client.width, 250);
        EXPECT_EQ(client.height, 150);
        sizer->remove_child(&bar);
        sizer->remove_child(&button);
    }
}
