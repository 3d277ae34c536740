// Raising the Changed events of text boxes, toggles, sliders and scroll bars: the runnable-handler check, frozen
// controls, the trace line, the handler (native or script) and its linked handler, and the consumed mark.
#include "API/GUI/ValueEventHandlers.h"

#include "API/GUI/Control.h"
#include "API/GUI/GUIPlugin.h"
#include "API/GUI/Scrollbar.h"
#include "API/GUI/Slider.h"
#include "API/GUI/Textbox.h"
#include "API/GUI/Toggle.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/ScriptContext.h"
#include "Root/RootEnums.gen.h"

namespace GUI {

namespace {

using PlainFunction = void (*)(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control>);

TextboxEventHandler g_textboxHandler;
ToggleEventHandler g_toggleHandler;
SliderEventHandler g_sliderHandler;
ScrollbarEventHandler g_scrollbarHandler;

QEN::StrongPtr<Root::APINode> FindEventNode(const char* uri)
{
    return QEN::gAPI ? QEN::gAPI->Find(uri) : nullptr;
}

} // namespace

void LogControlEvent(const Root::APINode& node, const Control& control)
{
    if (!Root::gSystemLogOptions.LogEvents)
        return;
    const int32_t flags = node.EditorFlags;
    if (flags & int32_t(Root::Enum_APINodeEditorFlags::E_Event_Silent))
        return;
    QEN::StrongPtr<Root::Instance> owner = control.OwnerInstance.lock();
    const bool quiet = flags & int32_t(Root::Enum_APINodeEditorFlags::E_Event_Quiet);
    if (quiet && (!owner || Root::SystemInfo::LastEvent.Ptr() == &node))
        return;
    Root::SystemInfo::LastEvent = node.Self();
    QEN::LogTrace(node.Name + ": " + (owner ? owner->Name : String("???")) + "." + control.Name);
}

namespace {

void RunHandler(const QEN::StrongPtr<Root::Script>& script, Control& control, const QEN::StrongPtr<Root::APINode>& node,
    bool linked)
{
    if (script && script->Language == int32_t(Root::Enum_ScriptLanguage::E_Internal) && script->m_InternalFunction) {
        QEN::Engine* saved = QEN::gEngine;
        if (!linked && control.GetOwnerEngine())
            QEN::gEngine = control.GetOwnerEngine();
        reinterpret_cast<PlainFunction>(script->m_InternalFunction)(
            control.OwnerInstance.lock(), QEN::StaticCast<Control>(control.GetThis().lock()));
        QEN::gEngine = saved;
        return;
    }
    QEN::StrongPtr<Root::Resource> resource = control.Get_OwnerResource();
    QEN::StrongPtr<Root::ObjectResource> objectResource;
    if (dynamic_cast<Root::ObjectResource*>(resource.Ptr()))
        objectResource = QEN::StaticCast<Root::ObjectResource>(resource);
    QEN::StrongPtr<Root::APINode> classNode = objectResource ? objectResource->Get_ClassNode() : nullptr;
    const bool hadEngine = QEN::gEngine != nullptr;
    QEN::StrongPtr<QEN::Abstract> owner = control.OwnerInstance.lock();
    // With its resource, the window's named controls are the handler's locals.
    QEN::ScriptContext context = QEN::ScriptContext::Create(
        control.GetOwnerEngine(), classNode, control.GetThis(), node, script, owner, objectResource);
    context.mEngine->RunScript(script, context);
    if (!hadEngine)
        context.ReleaseEngine();
}

template <class T> QEN::StrongPtr<Root::Script>& ChangedHolder(Control& control)
{
    return static_cast<T&>(control).evt_Changed;
}

} // namespace

RaiseResult RaiseControlEvent(
    Toolkit::gui_event& record, void* userData, const char* eventURI, QEN::StrongPtr<Root::Script>& (*holder)(Control&))
{
    auto* weak = static_cast<QEN::WeakPtr<Control>*>(userData);
    QEN::StrongPtr<Control> control = weak ? weak->lock() : nullptr;
    if (!control)
        return RaiseResult::Gone;
    if (ScriptEventsHeld())
        return RaiseResult::NoHandler;
    Toolkit::gui_widget* widget = control->Handle;
    QEN::StrongPtr<Root::APINode> node = FindEventNode(eventURI);
    QEN::StrongPtr<Root::Script> script = holder(*control);
    if (!QEN::HasEventScript(node, control.Ptr(), script))
        return RaiseResult::NoHandler;
    if (control->IsFrozen()) {
        record.set_handled();
        return RaiseResult::Frozen;
    }
    if (node)
        LogControlEvent(*node, *control);
    Root::SystemInfo::CancelEvent = false;
    RunHandler(script, *control, node, false);
    // A control destroyed by its own script has lost its widget, or its last outside handle.
    auto gone = [&] { return !weak->lock() || control->Handle != widget || control.UseCount() <= 1; };
    if (Root::SystemInfo::CancelEvent || gone()) {
        record.set_handled();
        return RaiseResult::Cancelled;
    }
    if (script && script->LinkedScript && QEN::HasEventScript(nullptr, nullptr, script->LinkedScript))
        RunHandler(script->LinkedScript, *control, node, true);
    if (Root::SystemInfo::CancelEvent || gone()) {
        record.set_handled();
        return RaiseResult::Cancelled;
    }
    return RaiseResult::Ran;
}

void TextboxEventHandler::RaiseChanged(Toolkit::gui_event& record, void* userData)
{
    const RaiseResult result = RaiseControlEvent(record, userData, "GUI.Textbox.Changed", &ChangedHolder<Textbox>);
    if (result != RaiseResult::Ran && result != RaiseResult::NoHandler)
        return;
    auto* weak = static_cast<QEN::WeakPtr<Control>*>(userData);
    if (QEN::StrongPtr<Control> control = weak->lock())
        static_cast<Textbox&>(*control).HasChanged = true;
}

void ToggleEventHandler::RaiseChanged(Toolkit::gui_event& record, void* userData)
{
    RaiseControlEvent(record, userData, "GUI.Toggle.Changed", &ChangedHolder<Toggle>);
}

void SliderEventHandler::RaiseChanged(Toolkit::gui_event& record, void* userData)
{
    RaiseControlEvent(record, userData, "GUI.Slider.Changed", &ChangedHolder<Slider>);
}

void ScrollbarEventHandler::RaiseChanged(Toolkit::gui_event& record, void* userData)
{
    RaiseControlEvent(record, userData, "GUI.Scrollbar.Changed", &ChangedHolder<Scrollbar>);
}

Toolkit::gui_event_handler& TextboxEventHandlerInstance()
{
    return g_textboxHandler;
}

Toolkit::gui_event_handler& ToggleEventHandlerInstance()
{
    return g_toggleHandler;
}

Toolkit::gui_event_handler& SliderEventHandlerInstance()
{
    return g_sliderHandler;
}

Toolkit::gui_event_handler& ScrollbarEventHandlerInstance()
{
    return g_scrollbarHandler;
}

} // namespace GUI
