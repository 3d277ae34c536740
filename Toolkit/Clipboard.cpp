// The clipboard text over the desktop's clipboard selection.
#include "Toolkit/Clipboard.h"

#include "Toolkit/App.h"

#include <gtk/gtk.h>

#include <cstring>

namespace Toolkit {

namespace {

GtkClipboard* Clipboard()
{
    GdkDisplay* display = gdk_display_get_default();
    return display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
}

} // namespace

void gui_clipboard_copy(const std::string& text)
{
    GtkClipboard* clipboard = Clipboard();
    if (!clipboard) {
        gui_app::report_error("Clipboard copy failed: no display.");
        return;
    }
    size_t length = strnlen(text.c_str(), text.size());
    gtk_clipboard_set_text(clipboard, text.c_str(), gint(length));
    // Other programs may ask for it after this process has gone.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
}

std::string gui_clipboard_paste()
{
    GtkClipboard* clipboard = Clipboard();
    if (!clipboard) {
        gui_app::report_error("Clipboard paste failed: no display.");
        return {};
    }
    gchar* text = gtk_clipboard_wait_for_text(clipboard);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

} // namespace Toolkit
