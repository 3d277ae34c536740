// Layout once a window is shown on the GTK back-end: the sizes GTK gives the controls are the laid-out ones.
#include "Toolkit/Backend.h"
#include "Toolkit/Button.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/Gtk/GtkWindow.h"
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
