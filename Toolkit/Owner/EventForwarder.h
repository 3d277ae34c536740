// Re-raises the events of an owner-drawn widget's inner surface on the front widget, so that the front's
// listeners see them as the widget's own.
#pragma once

#include "Toolkit/EventHandler.h"

namespace Toolkit {

// Connected with the front as user data. A record the front's listeners handle is handled on the surface too.
// Wheel, paint, destroy, move and the notifications stay with the surface.
class gui_event_forwarder : public gui_event_handler {
public:
    void on_mouse_down(gui_mouse_event& e, void* front) override { forward(e, front, gui_slot::on_mouse_down); }
    void on_mouse_up(gui_mouse_event& e, void* front) override { forward(e, front, gui_slot::on_mouse_up); }
    void on_mouse_drag(gui_mouse_event& e, void* front) override { forward(e, front, gui_slot::on_mouse_drag); }
    void on_mouse_move(gui_mouse_event& e, void* front) override { forward(e, front, gui_slot::on_mouse_move); }
    void on_mouse_enter(gui_mouse_event& e, void* front) override { forward(e, front, gui_slot::on_mouse_enter); }
    void on_mouse_leave(gui_mouse_event& e, void* front) override { forward(e, front, gui_slot::on_mouse_leave); }
    void on_click(gui_mouse_event& e, void* front) override { forward(e, front, gui_slot::on_click); }
    void on_double_click(gui_mouse_event& e, void* front) override { forward(e, front, gui_slot::on_double_click); }
    void on_size(gui_size_event& e, void* front) override { forward(e, front, gui_slot::on_size); }
    void on_key_down(gui_key_event& e, void* front) override { forward(e, front, gui_slot::on_key_down); }
    void on_char(gui_char_event& e, void* front) override { forward(e, front, gui_slot::on_char); }
    void on_key_up(gui_key_event& e, void* front) override { forward(e, front, gui_slot::on_key_up); }
    void on_modifier_key(gui_key_event& e, void* front) override { forward(e, front, gui_slot::on_modifier_key); }
    void on_focus_in(gui_event& e, void* front) override { forward(e, front, gui_slot::on_focus_in); }
    void on_focus_out(gui_event& e, void* front) override { forward(e, front, gui_slot::on_focus_out); }
    void on_close(gui_event& e, void* front) override { forward(e, front, gui_slot::on_close); }
    void on_reserved_22(gui_event& e, void* front) override { forward(e, front, gui_slot::on_reserved_22); }
    void on_show(gui_event& e, void* front) override { forward(e, front, gui_slot::on_show); }
    void on_hide(gui_event& e, void* front) override { forward(e, front, gui_slot::on_hide); }

private:
    template <typename Record> static void forward(Record& original, void* front, gui_slot slot)
    {
        if (!front)
            return;
        Record record = original;
        record.handled = false;
        record.sender = static_cast<gui_object*>(front);
        if (gui_object::raise_event(record, slot))
            original.set_handled();
    }
};

} // namespace Toolkit
