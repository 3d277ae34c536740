// GUI::ControlEventHandler: turns a control widget's input into the control's script events.
#pragma once

#include "Toolkit/EventHandler.h"

#include <cstdint>

namespace GUI {

class ControlEventHandler : public Toolkit::gui_event_handler {
public:
    // Kinds: 0 Clicked, 1 DoubleClicked, 2 MousePressed, 3 MouseReleased, 4 and 5 MouseMoved, 6 MouseEntered,
    // 7 MouseLeft.
    static void RaiseMouseEvent(int32_t kind, Toolkit::gui_mouse_event& record, void* userData);
    // Kinds: 8 KeyPressed, 9 KeyReleased.
    static void RaiseKeyEvent(int32_t kind, Toolkit::gui_key_event& record, void* userData);

    void on_mouse_down(Toolkit::gui_mouse_event& e, void* u) override { RaiseMouseEvent(2, e, u); }
    void on_mouse_up(Toolkit::gui_mouse_event& e, void* u) override { RaiseMouseEvent(3, e, u); }
    void on_mouse_drag(Toolkit::gui_mouse_event& e, void* u) override { RaiseMouseEvent(4, e, u); }
    void on_mouse_move(Toolkit::gui_mouse_event& e, void* u) override { RaiseMouseEvent(5, e, u); }
    void on_mouse_enter(Toolkit::gui_mouse_event& e, void* u) override { RaiseMouseEvent(6, e, u); }
    void on_mouse_leave(Toolkit::gui_mouse_event& e, void* u) override { RaiseMouseEvent(7, e, u); }
    void on_click(Toolkit::gui_mouse_event& e, void* u) override { RaiseMouseEvent(0, e, u); }
    void on_double_click(Toolkit::gui_mouse_event& e, void* u) override { RaiseMouseEvent(1, e, u); }
    void on_size(Toolkit::gui_size_event& e, void* u) override;
    void on_key_down(Toolkit::gui_key_event& e, void* u) override { RaiseKeyEvent(8, e, u); }
    void on_char(Toolkit::gui_char_event& e, void* u) override;
    void on_key_up(Toolkit::gui_key_event& e, void* u) override { RaiseKeyEvent(9, e, u); }
    void on_wheel(Toolkit::gui_wheel_event& e, void* u) override;
    void on_focus_in(Toolkit::gui_event& e, void* u) override;
    void on_focus_out(Toolkit::gui_event& e, void* u) override;
};

} // namespace GUI
