// The event-raising procedure the module's handlers share: the trace line, one run of a handler (native, or a script
// in a context of the sender's resource), and the whole procedure for a control's own events.
#pragma once

#include "Base/Ptr.h"

#include <functional>

namespace Root {
class APINode;
class Instance;
class Script;
} // namespace Root

namespace QEN {
class Engine;
class ScriptContext;
} // namespace QEN

namespace Toolkit {
struct gui_event;
} // namespace Toolkit

namespace GUI {

class Control;

// The event node of the URI; null before the API is built or when there is none.
QEN::StrongPtr<Root::APINode> FindEventNode(const char* uri);
// The same for the URI of the prefix and the name, kept in the caller's slot once found.
QEN::StrongPtr<Root::APINode> FindEventNode(QEN::WeakPtr<Root::APINode>& kept, const char* prefix, const char* name);

// The trace line of an event raised on the sender (a control, a window, a tool or a menu), when events are logged.
void LogEventTrace(const Root::APINode& node, const Root::Instance& sender);

// One run of an event's handler on the sender. A native handler (an Internal script) is called through callNative
// with its function, the script engine switched to nativeEngine while it runs when one is given; a script runs in a
// context of the sender's resource on the engine given, fillLocals putting the event's values in as variables and
// readLocals taking values back after the run.
void RunEventHandler(const QEN::StrongPtr<Root::Script>& script, Root::Instance& sender, QEN::Engine* engine,
    QEN::Engine* nativeEngine, const QEN::StrongPtr<Root::APINode>& node,
    const std::function<void(void* function)>& callNative,
    const std::function<void(QEN::ScriptContext& context)>& fillLocals = {},
    const std::function<void(QEN::ScriptContext& context)>& readLocals = {});

// Whether the control's handler of the event is to run: not without a runnable one, and not for a frozen control,
// which consumes the toolkit event instead.
bool HandlerRuns(Toolkit::gui_event& record, const QEN::StrongPtr<Root::APINode>& node, Control& control,
    const QEN::StrongPtr<Root::Script>& script);

// How one raising of a control's own event ended.
enum class RaiseResult {
    Gone, // the control no longer exists
    NoHandler, // nothing runnable: the toolkit event is left as it is
    Frozen, // a frozen control ran nothing and consumed the event
    Ran, // the handler ran and left the event to the toolkit
    Cancelled, // the handler cancelled the event or the control went away meanwhile
};

// The values of a control's event: a native handler gets the owner and the control and then what callNative passes
// on (none given: the owner and the control alone); a script gets the named values that fillLocals puts into its
// context (after the run, readLocals may take values back from it).
struct EventValues {
    std::function<void(
        void* function, const QEN::StrongPtr<Root::Instance>& owner, const QEN::StrongPtr<Control>& self)>
        callNative;
    std::function<void(QEN::ScriptContext& context)> fillLocals;
    std::function<void(QEN::ScriptContext& context)> readLocals;
};

// The procedure for an event of the control the user data names: the runnable-handler check, frozen controls, the
// trace line, CancelEvent cleared, the handler the control holds, then its linked handler unless cancelled or gone;
// marks the toolkit event handled when frozen, cancelled or gone after a handler.
RaiseResult RaiseControlEvent(Toolkit::gui_event& record, void* userData, const QEN::StrongPtr<Root::APINode>& node,
    const std::function<QEN::StrongPtr<Root::Script>(Control&)>& scriptOf, const EventValues& values = {});
// The same on the event node of the URI.
RaiseResult RaiseControlEvent(Toolkit::gui_event& record, void* userData, const char* eventURI,
    QEN::StrongPtr<Root::Script>& (*holder)(Control&), const EventValues& values = {});

// The handlers of the events that several classes name alike.
template <class T> QEN::StrongPtr<Root::Script>& ChangedHolder(Control& control)
{
    return static_cast<T&>(control).evt_Changed;
}
template <class T> QEN::StrongPtr<Root::Script>& SelectedHolder(Control& control)
{
    return static_cast<T&>(control).evt_Selected;
}
template <class T> QEN::StrongPtr<Root::Script>& DrawItemHolder(Control& control)
{
    return static_cast<T&>(control).evt_DrawItem;
}

} // namespace GUI
