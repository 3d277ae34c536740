// The event-raising procedure the module's handlers share.
#include "API/GUI/EventRaising.h"

#include "API/GUI/Control.h"
#include "API/GUI/GUIPlugin.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "Root/RootEnums.gen.h"
#include "Toolkit/Event.h"

namespace GUI {

namespace {

using PlainFunction = void (*)(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control>);

} // namespace

// Nothing is kept here: each call searches the API again by the full URI.
QEN::StrongPtr<Root::APINode> FindEventNode(const char* uri)
{
    return QEN::gAPI ? QEN::gAPI->Find(uri) : nullptr;
}

QEN::StrongPtr<Root::APINode> FindEventNode(QEN::WeakPtr<Root::APINode>& kept, const char* prefix, const char* name)
{
    // The slot is weak, so it does not keep the node alive. When the node has expired, or an
    // earlier search found nothing, the lock gives null and the search is repeated.
    QEN::StrongPtr<Root::APINode> node = kept.lock();
    if (!node && QEN::gAPI) {
        // The two parts are joined without a separator, so the prefix must end in its own dot:
        // "GUI." and "Tick" give "GUI.Tick".
        node = QEN::gAPI->Find(String(prefix) + name);
        kept = node;
    }
    return node;
}

bool HandlerRuns(Toolkit::gui_event& record, const QEN::StrongPtr<Root::APINode>& node, Control& control,
    const QEN::StrongPtr<Root::Script>& script)
{
    // This check stands before the frozen one so that a frozen control with nothing to run leaves
    // the toolkit event untouched. Both refusals return false; the caller can tell them apart by
    // the record alone.
    if (!QEN::HasEventScript(node, &control, script))
        return false;
    if (control.IsFrozen()) {
        record.set_handled();
        return false;
    }
    return true;
}

void LogEventTrace(const Root::APINode& node, const Root::Instance& sender)
{
    if (!Root::gSystemLogOptions.LogEvents)
        return;
    const int32_t flags = node.EditorFlags;
    if (flags & int32_t(Root::Enum_APINodeEditorFlags::E_Event_Silent))
        return;
    QEN::StrongPtr<Root::Instance> owner = sender.OwnerInstance.lock();
    // A quiet event is logged when it has an owner and differs from the last event logged. Raised
    // three times in a row it gives one line; with another logged event in between it gives a new
    // one.
    const bool quiet = flags & int32_t(Root::Enum_APINodeEditorFlags::E_Event_Quiet);
    if (quiet && (!owner || Root::SystemInfo::LastEvent.Ptr() == &node))
        return;
    // Reached just when a line is written, so silent and suppressed events do not count as the
    // last event.
    Root::SystemInfo::LastEvent = node.Self();
    QEN::LogTrace(node.Name + ": " + (owner ? owner->Name : String("???")) + "." + sender.Name);
}

void RunEventHandler(const QEN::StrongPtr<Root::Script>& script, Root::Instance& sender, QEN::Engine* engine,
    QEN::Engine* nativeEngine, const QEN::StrongPtr<Root::APINode>& node,
    const std::function<void(void* function)>& callNative,
    const std::function<void(QEN::ScriptContext& context)>& fillLocals,
    const std::function<void(QEN::ScriptContext& context)>& readLocals)
{
    // An Internal script without a function does not count as native and takes the script path
    // below.
    if (script && script->Language == int32_t(Root::Enum_ScriptLanguage::E_Internal) && script->m_InternalFunction) {
        // The current engine is put back after the call even when none was given to switch to,
        // which also undoes a change the native function made itself.
        QEN::Engine* saved = QEN::gEngine;
        if (nativeEngine)
            QEN::gEngine = nativeEngine;
        callNative(reinterpret_cast<void*>(script->m_InternalFunction));
        QEN::gEngine = saved;
        return;
    }
    QEN::StrongPtr<Root::Resource> resource = sender.Get_OwnerResource();
    QEN::StrongPtr<Root::ObjectResource> objectResource;
    // For a resource of another kind the pointer stays null, and the context is then made without
    // a class node and without a resource.
    if (dynamic_cast<Root::ObjectResource*>(resource.Ptr()))
        objectResource = QEN::StaticCast<Root::ObjectResource>(resource);
    QEN::StrongPtr<Root::APINode> classNode = objectResource ? objectResource->Get_ClassNode() : nullptr;
    // Must be read before the context is made: the last step uses it to tell a run that began
    // without a current engine, which releases the context's engine, from one nested in a running
    // engine, which leaves it alone.
    const bool hadEngine = QEN::gEngine != nullptr;
    QEN::StrongPtr<QEN::Abstract> owner = sender.OwnerInstance.lock();
    // With its resource, the window's named controls are the handler's locals.
    QEN::ScriptContext context
        = QEN::ScriptContext::Create(engine, classNode, sender.GetThis(), node, script, owner, objectResource);
    if (fillLocals)
        fillLocals(context);
    context.mEngine->RunScript(script, context);
    // The values are taken back before the engine can be released, while the context still has it.
    if (readLocals)
        readLocals(context);
    if (!hadEngine)
        context.ReleaseEngine();
}

RaiseResult RaiseControlEvent(Toolkit::gui_event& record, void* userData, const QEN::StrongPtr<Root::APINode>& node,
    const std::function<QEN::StrongPtr<Root::Script>(Control&)>& scriptOf, const EventValues& values)
{
    // The user data must point to a weak handle of the control, and that handle must outlive this
    // call, since it is locked again after each handler.
    auto* weak = static_cast<QEN::WeakPtr<Control>*>(userData);
    QEN::StrongPtr<Control> control = weak ? weak->lock() : nullptr;
    if (!control)
        return RaiseResult::Gone;
    // Held while the open windows are destroyed at the end of the run. The event stays unhandled,
    // so the toolkit goes on with it as if no script were set.
    if (ScriptEventsHeld())
        return RaiseResult::NoHandler;
    // Remembered before any script runs, to be compared afterwards with the control's widget.
    Toolkit::gui_widget* widget = control->Handle;
    // This handle keeps the script alive during its own run, even if the handler replaces the
    // script on the control, so its linked script can still be read afterwards.
    QEN::StrongPtr<Root::Script> script = scriptOf(*control);
    if (!QEN::HasEventScript(node, control.Ptr(), script))
        return RaiseResult::NoHandler;
    if (control->IsFrozen()) {
        record.set_handled();
        return RaiseResult::Frozen;
    }
    if (node)
        LogEventTrace(*node, *control);
    // The owner is locked anew for each native call, so the linked handler sees the owner as the
    // first one left it. Without a callNative the function must have exactly the plain signature,
    // as the cast checks nothing.
    const auto callNative = [&](void* function) {
        QEN::StrongPtr<Root::Instance> owner = control->OwnerInstance.lock();
        QEN::StrongPtr<Control> self = QEN::StaticCast<Control>(control->GetThis().lock());
        if (values.callNative)
            values.callNative(function, owner, self);
        else
            reinterpret_cast<PlainFunction>(function)(owner, self);
    };
    auto run = [&](const QEN::StrongPtr<Root::Script>& handler, bool linked) {
        // A linked native handler gets no engine to switch to and runs under whichever is current.
        RunEventHandler(handler, *control, control->GetOwnerEngine(), linked ? nullptr : control->GetOwnerEngine(),
            node, callNative, values.fillLocals, values.readLocals);
    };
    // One flag serves all events: a cancel left over from an earlier one would end this one after
    // its first handler. It is not cleared again before the linked handler.
    Root::SystemInfo::CancelEvent = false;
    run(script, false);
    // A control destroyed by its own script has lost its widget, or its last outside handle.
    auto gone = [&] { return !weak->lock() || control->Handle != widget || control.UseCount() <= 1; };
    // The local handle counts as one, so a use count of 1 means nobody else holds the control.
    if (Root::SystemInfo::CancelEvent || gone()) {
        record.set_handled();
        return RaiseResult::Cancelled;
    }
    // One link is followed: a script linked to the linked one is not run from here.
    if (script && script->LinkedScript && QEN::HasEventScript(nullptr, nullptr, script->LinkedScript))
        run(script->LinkedScript, true);
    if (Root::SystemInfo::CancelEvent || gone()) {
        record.set_handled();
        return RaiseResult::Cancelled;
    }
    return RaiseResult::Ran;
}

RaiseResult RaiseControlEvent(Toolkit::gui_event& record, void* userData, const char* eventURI,
    QEN::StrongPtr<Root::Script>& (*holder)(Control&), const EventValues& values)
{
    // The holder returns a reference, but the wrapped function returns a handle by value, so the
    // script raised is the one held at that moment.
    return RaiseControlEvent(record, userData, FindEventNode(eventURI), holder, values);
}

} // namespace GUI
