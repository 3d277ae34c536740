// The handler of toolbar clicks, and the raising of the events of tools, menus and their bars that it shares with the
// menu handler. One static object, connected with the toolbar's weak self as user data; it keeps no state.
#pragma once

#include "Toolkit/EventHandler.h"

#include "Base/Ptr.h"
#include "Base/String.h"

#include <functional>

namespace Root {
class APINode;
class Instance;
class Script;
} // namespace Root

namespace QEN {
class Abstract;
class Engine;
} // namespace QEN

namespace GUI {

// The three values a toolbar's Selected and a menu bar's MenuClicked hand to their handlers.
struct ItemEventValues {
    int32_t id = -1;
    String text;
    QEN::StrongPtr<QEN::Abstract> data;
};

// Native handlers: (owner, sender) and, with values, (owner, sender, ID, Text, Data).
using ItemPlainFunction = void (*)(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Root::Instance>);
using ItemValuesFunction = void (*)(
    QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Root::Instance>, int32_t, String, QEN::StrongPtr<QEN::Abstract>);

enum class ItemRaise {
    NoHandler, // nothing runnable
    Ran, // the handler and its linked handler ran
    Cancelled, // a handler set CancelEvent, or the sender went away meanwhile
};

// Raises one event on the sender: the runnable-handler check, the trace line, CancelEvent cleared, the handler
// (native, or a script in a context of the sender with the values as variables), then its linked handler unless
// cancelled or gone. The frozen test is the caller's.
ItemRaise RaiseItemEvent(Root::Instance& sender, QEN::Engine* engine, const char* eventURI,
    const QEN::StrongPtr<Root::Script>& script, const ItemEventValues* values, const std::function<bool()>& gone);

class ToolbarEventHandler : public Toolkit::gui_event_handler {
public:
    static void RaiseSelected(Toolkit::gui_tool_event& record, void* userData);
    void on_tool_click(Toolkit::gui_tool_event& e, void* u) override { RaiseSelected(e, u); }
};

Toolkit::gui_event_handler& ToolbarEventHandlerInstance();

} // namespace GUI
