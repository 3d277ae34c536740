// What every owner-drawn implementation shares: the front, the inner surface it draws on, the caption and
// the interaction state.
#pragma once

#include "Toolkit/Canvas.h"

#include <memory>
#include <string>

namespace Toolkit {

class gui_event_handler;
class gui_native_window;

// Interaction states of owner-drawn widgets.
enum gui_skin_state : int32_t {
    gui_skin_normal = 0,
    gui_skin_disabled = 1,
    gui_skin_hot = 2,
    gui_skin_pressed = 3,
};

class gui_skin_widget {
public:
    gui_canvas* get_surface() const { return m_surface.get(); }
    int32_t get_state() const { return m_state; }

    // The forwarder every owner-drawn class connects to its surfaces.
    static gui_event_handler& forwarder();

protected:
    gui_skin_widget() = default;
    ~gui_skin_widget();
    gui_skin_widget(const gui_skin_widget&) = delete;
    gui_skin_widget& operator=(const gui_skin_widget&) = delete;

    // Makes the surface under the front: the forwarder first and the class's handler second, so the
    // handler runs first. Answers the surface's window, which the front takes as its own.
    gui_native_window* create_surface(gui_widget* front, gui_event_handler& handler, void* self);
    // The surface goes; its window stays with the front, which owns it from create on.
    void destroy_surface();
    void set_state(int32_t state);
    void refresh();
    // Stores the caption and repaints.
    void set_caption_text(const std::string& text);
    // Flips the checked flag, repaints and raises on_toggle on the front.
    void toggle(bool& checked);

    gui_widget* m_front = nullptr;
    std::unique_ptr<gui_canvas> m_surface;
    std::string m_caption;
    int32_t m_state = gui_skin_normal;
};

} // namespace Toolkit
