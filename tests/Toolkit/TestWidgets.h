// Leaf widgets over the recording back-end's windows, standing in for real controls.
#pragma once

#include "Toolkit/Container.h"
#include "Toolkit/FakeBackend.h"

#include <string>

namespace Toolkit::Testing {

// A widget with a window and a chosen kind and natural size.
class TestWidget : public gui_widget {
public:
    TestWidget(FakeBackend& backend, std::string name, int32_t kind = gui_kind_button, gui_size natural = { 0, 0 })
        : m_kind(kind)
        , m_natural(natural)
    {
        // Uses the name before the next line moves it away; in the other order the widget could
        // end up nameless.
        set_name(name);
        m_native = backend.make_window(std::move(name));
        // Follows the assignment of m_native, since the call is given no window itself.
        subclass_window(true);
    }

    int32_t get_kind() const override { return m_kind; }
    // A requested size can raise the answer above the natural size but not lower it.
    gui_size get_natural_size() override { return m_natural.max(m_requestedSize); }
    // Gives tests the recorded window, where the position set by a layout can be read.
    FakeWindow* window() const { return Fake(m_native); }
    // Changes only the stored value; a layout that should see it has to be started by the caller.
    void set_natural(gui_size size) { m_natural = size; }

private:
    int32_t m_kind;
    gui_size m_natural;
};

// A plain container with a window.
class TestContainer : public gui_container {
public:
    TestContainer(FakeBackend& backend, std::string name)
    {
        set_name(name);
        m_native = backend.make_window(std::move(name));
        subclass_window(true);
    }
    FakeWindow* window() const { return Fake(m_native); }
};

// Records the events it receives as "<handler name> <user data>".
class RecordingHandler : public gui_event_handler {
public:
    // The log is held by reference and must outlive the handler. Several handlers can share one
    // log, which then shows the order in which they were called.
    explicit RecordingHandler(std::vector<std::string>& log, std::string name, bool handles = false)
        : m_log(log)
        , m_name(std::move(name))
        , m_handles(handles)
    {
    }

    void on_click(gui_mouse_event& e, void* u) override { record("click", e, u); }
    void on_mouse_down(gui_mouse_event& e, void* u) override { record("down", e, u); }
    void on_mouse_up(gui_mouse_event& e, void* u) override { record("up", e, u); }
    void on_mouse_drag(gui_mouse_event& e, void* u) override { record("drag", e, u); }
    void on_mouse_move(gui_mouse_event& e, void* u) override { record("move", e, u); }
    void on_size(gui_size_event& e, void* u) override
    {
        record("size " + std::to_string(e.size.width) + "x" + std::to_string(e.size.height), e, u);
    }
    void on_change(gui_event& e, void* u) override { record("change", e, u); }
    void on_key_down(gui_key_event& e, void* u) override
    {
        // Adds the sender's name, which need not be the handler's; key 13 from a widget named
        // "edit" gives "key 13 @edit". The sender must not be null.
        record("key " + std::to_string(e.key) + " @" + e.sender->get_name(), e, u);
    }
    void on_char(gui_char_event& e, void* u) override
    {
        // The character is written as its number, so a capital A appears as 65.
        record("char " + std::to_string(e.character) + " @" + e.sender->get_name(), e, u);
    }
    void on_idle(gui_event& e, void* u) override { record("idle", e, u); }
    void on_show(gui_event& e, void* u) override { record("show", e, u); }
    void on_wheel(gui_wheel_event& e, void* u) override { record("wheel", e, u); }
    void on_paint(gui_paint_event& e, void* u) override { record("paint", e, u); }

private:
    // Appends the handler's name, a space and the event text, so "h" on a click gives "h click".
    // Without m_handles the event is left as it came and can go on to further handlers.
    void record(const std::string& what, gui_event& e, void* u)
    {
        m_log.push_back(m_name + " " + what);
        if (m_handles)
            e.set_handled();
    }

    std::vector<std::string>& m_log;
    std::string m_name;
    bool m_handles;
};

} // namespace Toolkit::Testing
