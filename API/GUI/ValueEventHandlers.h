// The handlers that turn a value control's toolkit change into its Changed event: one static object per class, each
// connected by the class's Func_Create with the control's weak self as user data. They keep no state.
#pragma once

#include "API/GUI/EventRaising.h"
#include "Toolkit/EventHandler.h"

namespace GUI {

class TextboxEventHandler : public Toolkit::gui_event_handler {
public:
    static void RaiseChanged(Toolkit::gui_event& record, void* userData);
    void on_change(Toolkit::gui_event& e, void* u) override { RaiseChanged(e, u); }
};

class ToggleEventHandler : public Toolkit::gui_event_handler {
public:
    static void RaiseChanged(Toolkit::gui_event& record, void* userData);
    void on_toggle(Toolkit::gui_event& e, void* u) override { RaiseChanged(e, u); }
};

class SliderEventHandler : public Toolkit::gui_event_handler {
public:
    static void RaiseChanged(Toolkit::gui_event& record, void* userData);
    void on_change(Toolkit::gui_event& e, void* u) override { RaiseChanged(e, u); }
};

class ScrollbarEventHandler : public Toolkit::gui_event_handler {
public:
    static void RaiseChanged(Toolkit::gui_event& record, void* userData);
    void on_change(Toolkit::gui_event& e, void* u) override { RaiseChanged(e, u); }
};

// The one object of each handler class.
Toolkit::gui_event_handler& TextboxEventHandlerInstance();
Toolkit::gui_event_handler& ToggleEventHandlerInstance();
Toolkit::gui_event_handler& SliderEventHandlerInstance();
Toolkit::gui_event_handler& ScrollbarEventHandlerInstance();

} // namespace GUI
