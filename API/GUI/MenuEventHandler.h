// The handler of menu choices: one static object, connected to every item a menu bar builds with the bar's weak self
// as user data; it keeps no state.
#pragma once

#include "API/GUI/ToolbarEventHandler.h"

namespace GUI {

class MenuEventHandler : public Toolkit::gui_event_handler {
public:
    static void RaiseMenuClicked(Toolkit::gui_mouse_event& record, void* userData);
    void on_click(Toolkit::gui_mouse_event& e, void* u) override { RaiseMenuClicked(e, u); }
};

Toolkit::gui_event_handler& MenuEventHandlerInstance();

} // namespace GUI
