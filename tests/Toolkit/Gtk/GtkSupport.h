// Helpers of the GTK back-end tests: the back-end under Xvfb, injected GDK events and an event log.
#pragma once

#include "Toolkit/EventHandler.h"
#include "Toolkit/Gtk/GtkBackend.h"
#include "Toolkit/Widget.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace Toolkit::Testing {

// The back-end, or a skipped test when there is no display. The pointer starts in the screen's far corner, away from
// every test window: with no window manager, focus and crossing events follow the pointer, and a test before this one
// may have left it anywhere.
#define QEN_START_GTK()                                                                                                \
    do {                                                                                                               \
        if (!gui_gtk_backend::start())                                                                                 \
            GTEST_SKIP() << "no display";                                                                              \
        Toolkit::Testing::ParkPointer();                                                                               \
    } while (0)

// Moves the pointer to the bottom right corner of the screen.
void ParkPointer();
// Moves the pointer into the middle of the widget's top-level window, which then takes the keyboard focus.
void PointerInto(gui_widget& widget);

// Runs the GLib loop until nothing is pending, and a little longer for the X server's answers.
void Settle(int rounds = 5);

// The GTK widget that receives the events of a toolkit widget's window.
GtkWidget* EventWidget(gui_widget& widget);
// The toolkit widget deepest inside the widget's window at a point of that window, or the one attached to the
// window itself: the inner surface of an owner-drawn control.
gui_widget* InnerWidgetAt(gui_widget& widget, int x, int y);

void SendButton(GtkWidget* target, GdkEventType type, int button, double x, double y, uint32_t time);
void SendMotion(GtkWidget* target, double x, double y, guint state);
void SendScroll(GtkWidget* target, GdkScrollDirection direction, double dx = 0, double dy = 0);
// A key press or release of a key value; the hardware code is looked up on the keyboard map.
bool SendKey(GtkWidget* target, bool press, guint keyval, guint state = 0);

// Logs every event it receives as a short line; marks records handled when asked.
class EventLog : public gui_event_handler {
public:
    explicit EventLog(bool handles = false)
        : m_handles(handles)
    {
    }

    std::vector<std::string> lines;

    void on_mouse_down(gui_mouse_event& e, void*) override { mouse("down", e); }
    void on_mouse_up(gui_mouse_event& e, void*) override { mouse("up", e); }
    void on_mouse_drag(gui_mouse_event& e, void*) override { mouse("drag", e); }
    void on_mouse_move(gui_mouse_event& e, void*) override { mouse("move", e); }
    void on_mouse_enter(gui_mouse_event& e, void*) override { mouse("enter", e); }
    void on_mouse_leave(gui_mouse_event& e, void*) override { mouse("leave", e); }
    void on_click(gui_mouse_event& e, void*) override { mouse("click", e); }
    void on_double_click(gui_mouse_event& e, void*) override { mouse("double", e); }
    void on_size(gui_size_event& e, void*) override
    {
        add("size " + std::to_string(e.size.width) + "x" + std::to_string(e.size.height), e);
    }
    void on_key_down(gui_key_event& e, void*) override { key("keydown", e); }
    void on_key_up(gui_key_event& e, void*) override { key("keyup", e); }
    void on_modifier_key(gui_key_event& e, void*) override { key("modifier", e); }
    void on_char(gui_char_event& e, void*) override
    {
        add("char " + std::to_string(e.character) + " @" + e.sender->get_name(), e);
    }
    void on_wheel(gui_wheel_event& e, void*) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "wheel %g %g", e.dx, e.dy);
        add(text, e);
    }
    void on_paint(gui_paint_event& e, void*) override { add("paint", e); }
    void on_focus_in(gui_event& e, void*) override { add("focusin", e); }
    void on_focus_out(gui_event& e, void*) override { add("focusout", e); }
    void on_close(gui_event& e, void*) override { add("close", e); }
    void on_show(gui_event& e, void*) override { add("show", e); }
    void on_hide(gui_event& e, void*) override { add("hide", e); }
    void on_toggle(gui_event& e, void*) override { add("toggle", e); }
    void on_select(gui_event& e, void*) override { add("select", e); }
    void on_change(gui_event& e, void*) override { add("change", e); }
    void on_idle(gui_event& e, void*) override { add("idle", e); }

    // Lines that start with the prefix.
    std::vector<std::string> with(const std::string& prefix) const;

private:
    void add(const std::string& line, gui_event& e)
    {
        lines.push_back(line);
        if (m_handles)
            e.set_handled();
    }
    void mouse(const char* what, gui_mouse_event& e)
    {
        add(std::string(what) + " " + std::to_string(e.position.x) + "," + std::to_string(e.position.y) + " b"
                + std::to_string(e.button),
            e);
    }
    void key(const char* what, gui_key_event& e)
    {
        add(std::string(what) + " " + std::to_string(e.key) + " m" + std::to_string(e.modifiers) + " @"
                + e.sender->get_name(),
            e);
    }

    bool m_handles;
};

} // namespace Toolkit::Testing
