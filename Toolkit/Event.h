// Event records: every record starts with the handled flag and the sender.
#pragma once

#include "Toolkit/Rect.h"

#include <cstdint>

namespace Toolkit {

class gui_object;
class gui_tool;

struct gui_event {
    bool handled = false;
    // The widget that raised the event; the application object for the idle event.
    gui_object* sender = nullptr;

    gui_event() = default;
    explicit gui_event(gui_object* from)
        : sender(from)
    {
    }

    bool is_handled() const { return handled; }
    void set_handled(bool value = true) { handled = value; }
};

struct gui_mouse_event : gui_event {
    gui_point position; // client coordinates of the sender
    int32_t button = 0; // 0 none, 1 left, 2 middle, 3 right
};

struct gui_wheel_event : gui_event {
    gui_point position; // screen coordinates
    double dx = 0;
    double dy = 0; // one wheel notch is 1.0
};

struct gui_size_event : gui_event {
    gui_size size;
};

// Modifier bits of gui_key_event::modifiers.
enum gui_modifier : int32_t {
    gui_modifier_shift = 0x1,
    gui_modifier_control = 0x2,
    gui_modifier_alt = 0x4,
};

struct gui_key_event : gui_event {
    int32_t native_key = 0;
    uint16_t key = 0;
    int32_t modifiers = 0;
};

struct gui_char_event : gui_event {
    char32_t character = 0; // one Unicode character, also one outside the 16-bit range
};

struct gui_index_event : gui_event {
    int32_t index = 0;
};

struct gui_tool_event : gui_event {
    gui_tool* tool = nullptr;
    int32_t identifier = 0;
};

struct gui_paint_event : gui_event {
    // Null when the painter is to begin and end painting of the sender's window itself.
    void* device_context = nullptr;
    gui_rect update_area;
};

// Exactly one of the two records is set.
struct gui_item_event : gui_event {
    void* draw_item = nullptr;
    void* measure_item = nullptr;
};

} // namespace Toolkit
