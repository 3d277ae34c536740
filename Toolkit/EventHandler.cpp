// Handler dispatch by slot number.
#include "Toolkit/EventHandler.h"

namespace Toolkit {

void gui_event_handler::dispatch(gui_slot slot, gui_event& e, void* u)
{
    auto& mouse = static_cast<gui_mouse_event&>(e);
    auto& key = static_cast<gui_key_event&>(e);
    switch (slot) {
    case gui_slot::on_mouse_down:
        return on_mouse_down(mouse, u);
    case gui_slot::on_mouse_up:
        return on_mouse_up(mouse, u);
    case gui_slot::on_mouse_drag:
        return on_mouse_drag(mouse, u);
    case gui_slot::on_mouse_move:
        return on_mouse_move(mouse, u);
    case gui_slot::on_mouse_enter:
        return on_mouse_enter(mouse, u);
    case gui_slot::on_mouse_leave:
        return on_mouse_leave(mouse, u);
    case gui_slot::on_click:
        return on_click(mouse, u);
    case gui_slot::on_double_click:
        return on_double_click(mouse, u);
    case gui_slot::on_size:
        return on_size(static_cast<gui_size_event&>(e), u);
    case gui_slot::on_key_down:
        return on_key_down(key, u);
    case gui_slot::on_char:
        return on_char(static_cast<gui_char_event&>(e), u);
    case gui_slot::on_key_up:
        return on_key_up(key, u);
    case gui_slot::on_modifier_key:
        return on_modifier_key(key, u);
    case gui_slot::on_wheel:
        return on_wheel(static_cast<gui_wheel_event&>(e), u);
    case gui_slot::on_paint:
        return on_paint(static_cast<gui_paint_event&>(e), u);
    case gui_slot::on_tab_close:
        return on_tab_close(static_cast<gui_index_event&>(e), u);
    case gui_slot::on_item_draw:
        return on_item_draw(e, u);
    case gui_slot::on_focus_in:
        return on_focus_in(e, u);
    case gui_slot::on_focus_out:
        return on_focus_out(e, u);
    case gui_slot::on_close:
        return on_close(e, u);
    case gui_slot::on_destroy:
        return on_destroy(e, u);
    case gui_slot::on_reserved_22:
        return on_reserved_22(e, u);
    case gui_slot::on_show:
        return on_show(e, u);
    case gui_slot::on_hide:
        return on_hide(e, u);
    case gui_slot::on_reserved_25:
        return on_reserved_25(e, u);
    case gui_slot::on_toggle:
        return on_toggle(e, u);
    case gui_slot::on_select:
        return on_select(e, u);
    case gui_slot::on_check_select:
        return on_check_select(e, u);
    case gui_slot::on_change:
        return on_change(e, u);
    case gui_slot::on_reserved_30:
        return on_reserved_30(e, u);
    case gui_slot::on_idle:
        return on_idle(e, u);
    case gui_slot::on_tool_click:
        return on_tool_click(static_cast<gui_tool_event&>(e), u);
    case gui_slot::on_move:
        return on_move(e, u);
    }
}

} // namespace Toolkit
