// The handlers that turn a value control's toolkit change into its Changed event: one static object per class, each
// connected by the class's Func_Create with the control's weak self as user data. They keep no state.
#pragma once

#include "Toolkit/EventHandler.h"

#include "Base/Ptr.h"

namespace Root {
class APINode;
class Script;
} // namespace Root

namespace GUI {

class Control;

// How one raising of a control's own event ended.
enum class RaiseResult {
    Gone, // the control no longer exists
    NoHandler, // nothing runnable: the toolkit event is left as it is
    Frozen, // a frozen control ran nothing and consumed the event
    Ran, // the handler ran and left the event to the toolkit
    Cancelled, // the handler cancelled the event or the control went away meanwhile
};

// The trace line of a raised event, when events are logged.
void LogControlEvent(const Root::APINode& node, const Control& control);

// The event-raising procedure of controls for an event without arguments, on the event node of the URI and the
// holder; marks the toolkit event handled when frozen, cancelled or gone after the handler.
RaiseResult RaiseControlEvent(Toolkit::gui_event& record, void* userData, const char* eventURI,
    QEN::StrongPtr<Root::Script>& (*holder)(Control&));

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
