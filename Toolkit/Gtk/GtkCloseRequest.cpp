// The close request of the last window, read from the X connection between a script's instructions.
#include "Toolkit/Gtk/GtkCloseRequest.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <mutex>

namespace Toolkit {

namespace {

// What the event predicate compares against. The atoms are looked up beforehand because Xlib runs
// the predicate with the display locked, where it must not call Xlib itself.
struct CloseOf {
    Window window;
    Atom protocols;
    Atom deleteWindow;
};

Bool IsCloseOf(Display*, XEvent* event, XPointer data)
{
    const auto* close = reinterpret_cast<const CloseOf*>(data);
    // Format 32 means the data is read as longs. WM_PROTOCOLS messages carry other protocols too,
    // such as WM_TAKE_FOCUS, so the first long must also match.
    return event->type == ClientMessage && event->xclient.window == close->window
        && event->xclient.message_type == close->protocols && event->xclient.format == 32
        && Atom(event->xclient.data.l[0]) == close->deleteWindow;
}

// The GDK window of the one top-level window that shows, or null when none or several do.
GdkWindow* OnlyShownWindow()
{
    GdkWindow* only = nullptr;
    int shown = 0;
    GList* windows = gtk_window_list_toplevels();
    for (GList* at = windows; at; at = at->next) {
        GtkWindow* window = GTK_WINDOW(at->data);
        // Menus, tooltips and other popup windows do not count, nor do hidden top-levels.
        if (gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL || !gtk_widget_get_visible(GTK_WIDGET(window)))
            continue;
        ++shown;
        only = gtk_widget_get_window(GTK_WIDGET(window));
    }
    // Frees the list alone; the windows in it belong to GTK.
    g_list_free(windows);
    // With two windows showing, only holds the later one but shown is 2, so the result is null.
    return shown == 1 ? only : nullptr;
}

// What gui_gtk_note_close_target saw, for the thread that asks elsewhere.
std::mutex g_noteLock;
// Null means no target is noted, whatever g_noted still holds; g_noteLock guards both.
Display* g_notedConnection = nullptr;
CloseOf g_noted {};

} // namespace

bool gui_gtk_close_requested()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return false;
    GdkWindow* only = OnlyShownWindow();
    if (!only || !GDK_IS_X11_WINDOW(only))
        return false;
    CloseOf close { gdk_x11_window_get_xid(only), gdk_x11_get_xatom_by_name_for_display(display, "WM_PROTOCOLS"),
        gdk_x11_get_xatom_by_name_for_display(display, "WM_DELETE_WINDOW") };
    Display* connection = GDK_DISPLAY_XDISPLAY(display);
    XEventsQueued(connection, QueuedAfterReading);
    XEvent event;
    // A match is removed from the queue, so one request yields true once and the caller must act
    // on it.
    return XCheckIfEvent(connection, &event, IsCloseOf, reinterpret_cast<XPointer>(&close));
}

void gui_gtk_note_close_target()
{
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* only = display && GDK_IS_X11_DISPLAY(display) ? OnlyShownWindow() : nullptr;
    const std::lock_guard<std::mutex> lock(g_noteLock);
    // Cleared first, so the early return below also drops an earlier target.
    g_notedConnection = nullptr;
    if (!only || !GDK_IS_X11_WINDOW(only))
        return;
    g_noted = { gdk_x11_window_get_xid(only), gdk_x11_get_xatom_by_name_for_display(display, "WM_PROTOCOLS"),
        gdk_x11_get_xatom_by_name_for_display(display, "WM_DELETE_WINDOW") };
    g_notedConnection = GDK_DISPLAY_XDISPLAY(display);
}

bool gui_gtk_close_requested_elsewhere()
{
    Display* connection = nullptr;
    CloseOf close {};
    {
        // Copies under the lock and releases it before the X calls, so noting a new target never
        // waits for them.
        const std::lock_guard<std::mutex> lock(g_noteLock);
        connection = g_notedConnection;
        close = g_noted;
    }
    if (!connection)
        return false;
    XEventsQueued(connection, QueuedAfterReading);
    XEvent event;
    return XCheckIfEvent(connection, &event, IsCloseOf, reinterpret_cast<XPointer>(&close));
}

} // namespace Toolkit
