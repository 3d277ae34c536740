// The handler interface: one slot per kind of event, each doing nothing until overridden.
#pragma once

#include "Toolkit/Event.h"

namespace Toolkit {

// Handler slots in table order; raise_event picks the handler operation by this number.
enum class gui_slot : int32_t {
    on_mouse_down = 1,
    on_mouse_up = 2,
    on_mouse_drag = 3,
    on_mouse_move = 4,
    on_mouse_enter = 5,
    on_mouse_leave = 6,
    on_click = 7,
    on_double_click = 8,
    on_size = 9,
    on_key_down = 10,
    on_char = 11,
    on_key_up = 12,
    on_modifier_key = 13,
    on_wheel = 14,
    on_paint = 15,
    on_tab_close = 16,
    on_item_draw = 17,
    on_focus_in = 18,
    on_focus_out = 19,
    on_close = 20,
    on_destroy = 21,
    on_reserved_22 = 22,
    on_show = 23,
    on_hide = 24,
    on_reserved_25 = 25,
    on_toggle = 26,
    on_select = 27,
    on_check_select = 28,
    on_change = 29,
    on_reserved_30 = 30,
    on_idle = 31,
    on_tool_click = 32,
    on_move = 33,
};

class gui_event_handler {
public:
    virtual ~gui_event_handler() = default;

    virtual void on_mouse_down(gui_mouse_event&, void*) { }
    virtual void on_mouse_up(gui_mouse_event&, void*) { }
    virtual void on_mouse_drag(gui_mouse_event&, void*) { }
    virtual void on_mouse_move(gui_mouse_event&, void*) { }
    virtual void on_mouse_enter(gui_mouse_event&, void*) { }
    virtual void on_mouse_leave(gui_mouse_event&, void*) { }
    virtual void on_click(gui_mouse_event&, void*) { }
    virtual void on_double_click(gui_mouse_event&, void*) { }
    virtual void on_size(gui_size_event&, void*) { }
    virtual void on_key_down(gui_key_event&, void*) { }
    virtual void on_char(gui_char_event&, void*) { }
    virtual void on_key_up(gui_key_event&, void*) { }
    virtual void on_modifier_key(gui_key_event&, void*) { }
    virtual void on_wheel(gui_wheel_event&, void*) { }
    virtual void on_paint(gui_paint_event&, void*) { }
    virtual void on_tab_close(gui_index_event&, void*) { }
    // The record is a gui_item_event or one of the self-drawn lists' own records.
    virtual void on_item_draw(gui_event&, void*) { }
    virtual void on_focus_in(gui_event&, void*) { }
    virtual void on_focus_out(gui_event&, void*) { }
    virtual void on_close(gui_event&, void*) { }
    virtual void on_destroy(gui_event&, void*) { }
    virtual void on_reserved_22(gui_event&, void*) { }
    virtual void on_show(gui_event&, void*) { }
    virtual void on_hide(gui_event&, void*) { }
    virtual void on_reserved_25(gui_event&, void*) { }
    virtual void on_toggle(gui_event&, void*) { }
    virtual void on_select(gui_event&, void*) { }
    virtual void on_check_select(gui_event&, void*) { }
    virtual void on_change(gui_event&, void*) { }
    virtual void on_reserved_30(gui_event&, void*) { }
    virtual void on_idle(gui_event&, void*) { }
    virtual void on_tool_click(gui_tool_event&, void*) { }
    virtual void on_move(gui_event&, void*) { }

    // Calls the operation of the slot; the record must be of the type that slot takes.
    void dispatch(gui_slot slot, gui_event& record, void* userData);
};

} // namespace Toolkit
