// Event injection for the GTK back-end tests.
#include "Toolkit/Gtk/GtkSupport.h"

#include "Toolkit/Gtk/GtkWindow.h"

#include <chrono>
#include <thread>

// GTK, GLib, fontconfig and the GL driver keep caches for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this function by its C name and reads one pattern per line. A leak is
    // dropped when a frame of its allocation stack matches, so a block that toolkit code allocates
    // through one of these libraries goes unreported too.
    return "leak:libgtk-3\nleak:libgdk-3\nleak:libglib-2\nleak:libgobject-2\nleak:libfontconfig\n"
           "leak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libX11\nleak:libgio-2\nleak:libdbus\n"
           "leak:libatk\nleak:libepoxy\nleak:libgdk_pixbuf\n"
           "leak:swrast_dri\nleak:libgallium\nleak:libLLVM\nleak:libGLX\nleak:libEGL\n";
}

namespace Toolkit::Testing {

// The sync waits until the X server has worked through the requests sent so far, and the sleep
// gives answers time to arrive. Five rounds therefore take at least 50 ms. The loop after the
// rounds dispatches what came in during the last sleep.
void Settle(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        while (g_main_context_iteration(nullptr, FALSE)) { }
        gdk_display_sync(gdk_display_get_default());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    while (g_main_context_iteration(nullptr, FALSE)) { }
}

void ParkPointer()
{
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    GdkScreen* screen = gdk_display_get_default_screen(display);
    GdkWindow* root = gdk_screen_get_root_window(screen);
    // Pixels count from 0, so on a 1280 by 720 screen the corner is 1279, 719.
    gdk_device_warp(pointer, screen, gdk_window_get_width(root) - 1, gdk_window_get_height(root) - 1);
    Settle(1);
}

void PointerInto(gui_widget& widget)
{
    // The GDK window is null until the top-level is realized; the pointer then stays where it is.
    GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(EventWidget(widget)));
    if (!window)
        return;
    // A button state left by an earlier case would turn the crossing into a click.
    gui_gtk_window::reset_pressed_mask();
    int x = 0;
    int y = 0;
    // The origin is in root coordinates, as the warp needs: a window at 300, 10 of 100 by 100 puts
    // the pointer at 350, 60.
    gdk_window_get_origin(window, &x, &y);
    GdkDisplay* display = gdk_display_get_default();
    gdk_device_warp(gdk_seat_get_pointer(gdk_display_get_default_seat(display)),
        gdk_display_get_default_screen(display), x + gdk_window_get_width(window) / 2,
        y + gdk_window_get_height(window) / 2);
    // The focus change the move causes arrives after the server's answer.
    Settle();
}

// Null when the widget has no native window. The Send functions use their target unchecked, so
// they need a widget that has one.
GtkWidget* EventWidget(gui_widget& widget)
{
    auto* native = static_cast<gui_gtk_window*>(widget.get_native_widget());
    return native ? native->events() : nullptr;
}

namespace {

// The query and its answer, passed through the single data pointer of gtk_container_forall. The
// point stays in the coordinates of origin at every depth.
struct Search {
    GtkWidget* origin;
    int x;
    int y;
    GtkWidget* found;
};

// Visits a child before its own children and overwrites found on each match, so the deepest match
// wins, and among overlapping siblings the one visited last. A child that is hidden or does not
// contain the point ends the search of its whole subtree.
void SearchChild(GtkWidget* child, gpointer data)
{
    auto* search = static_cast<Search*>(data);
    if (!gtk_widget_get_visible(child))
        return;
    int x = 0;
    int y = 0;
    // Translation fails when either widget is unrealized or they share no ancestor.
    if (!gtk_widget_translate_coordinates(search->origin, child, search->x, search->y, &x, &y))
        return;
    GtkAllocation area;
    gtk_widget_get_allocation(child, &area);
    // The far edges are outside: a child 60 wide takes x from 0 to 59.
    if (x < 0 || y < 0 || x >= area.width || y >= area.height)
        return;
    // Plain GTK widgets with no toolkit window are not recorded, but the search still goes through
    // them.
    if (gui_gtk_window::from(child))
        search->found = child;
    if (GTK_IS_CONTAINER(child))
        gtk_container_forall(GTK_CONTAINER(child), SearchChild, data);
}

} // namespace

gui_widget* InnerWidgetAt(gui_widget& widget, int x, int y)
{
    auto* native = static_cast<gui_gtk_window*>(widget.get_native_widget());
    if (!native)
        return &widget;
    Search search { native->events(), x, y, nullptr };
    if (GTK_IS_CONTAINER(native->outer()))
        gtk_container_forall(GTK_CONTAINER(native->outer()), SearchChild, &search);
    // A simple owner-drawn control's window is its surface's, attached to the surface.
    gui_gtk_window* inner = search.found ? gui_gtk_window::from(search.found) : native;
    return inner && inner->get_widget() ? inner->get_widget() : &widget;
}

namespace {

// Realizing the target first ensures it has a GDK window to name. The event must hold its own
// reference to that window, because gdk_event_free releases one.
GdkEvent* NewEvent(GtkWidget* target, GdkEventType type)
{
    GdkEvent* event = gdk_event_new(type);
    gtk_widget_realize(target);
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(target)));
    event->any.send_event = TRUE;
    return event;
}

// Takes ownership of the event. It goes straight to the target, past the GDK queue, so the
// handlers have run by the time this returns, and GTK does not pass it on to parent widgets.
void Deliver(GtkWidget* target, GdkEvent* event, bool keyboard)
{
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    gdk_event_set_device(event, keyboard ? gdk_seat_get_keyboard(seat) : gdk_seat_get_pointer(seat));
    gtk_widget_event(target, event);
    gdk_event_free(event);
}

} // namespace

// GDK derives double clicks only from queued events, so a test has to send GDK_2BUTTON_PRESS
// itself, after the second plain press.
void SendButton(GtkWidget* target, GdkEventType type, int button, double x, double y, uint32_t time)
{
    GdkEvent* event = NewEvent(target, type);
    event->button.button = guint(button);
    event->button.x = x;
    event->button.y = y;
    event->button.time = time;
    Deliver(target, event, false);
}

void SendMotion(GtkWidget* target, double x, double y, guint state)
{
    GdkEvent* event = NewEvent(target, GDK_MOTION_NOTIFY);
    event->motion.x = x;
    event->motion.y = y;
    event->motion.state = state;
    Deliver(target, event, false);
}

// The deltas matter for GDK_SCROLL_SMOOTH; the other directions count as a step by themselves.
void SendScroll(GtkWidget* target, GdkScrollDirection direction, double dx, double dy)
{
    GdkEvent* event = NewEvent(target, GDK_SCROLL);
    event->scroll.direction = direction;
    event->scroll.delta_x = dx;
    event->scroll.delta_y = dy;
    event->scroll.x_root = 100;
    event->scroll.y_root = 200;
    Deliver(target, event, false);
}

// Delivers the event itself instead of through Deliver, because the caller needs to know whether
// it was handled.
bool SendKey(GtkWidget* target, bool press, guint keyval, guint state)
{
    GdkEvent* event = NewEvent(target, press ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
    event->key.keyval = keyval;
    event->key.state = state;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    // The first key that yields the value is taken. A value on no key keeps hardware code 0 and is
    // still sent, so characters outside the layout can be typed.
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count)
        && count > 0)
        event->key.hardware_keycode = guint16(keys[0].keycode);
    g_free(keys);
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
    gboolean handled = gtk_widget_event(target, event);
    gdk_event_free(event);
    return handled;
}

// Searching backwards from position 0 can match only at the start of a line. The lines keep their
// order of arrival, and an empty prefix returns them all.
std::vector<std::string> EventLog::with(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

} // namespace Toolkit::Testing
