// Raising a window's own events: the runnable-handler check, frozen windows, the trace line, the handler (native or
// script) on the window's own engine, and the linked handler.
#include "API/GUI/GUIPlugin.h"
#include "API/GUI/Window.h"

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

constexpr int kShown = 2;
constexpr int kHidden = 3;
constexpr int kClosed = 4;

using PlainFunction = void (*)(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control>);

QEN::StrongPtr<Root::APINode> WindowEventNode(int index)
{
    static QEN::WeakPtr<Root::APINode> nodes[Window::kWindowEventCount];
    QEN::StrongPtr<Root::APINode> node = nodes[index].lock();
    if (!node && QEN::gAPI) {
        node = QEN::gAPI->Find(String("GUI.Window.") + Window::kWindowEventNames[index]);
        nodes[index] = node;
    }
    return node;
}

void LogWindowEvent(const Root::APINode& node, const Window& window)
{
    if (!Root::gSystemLogOptions.LogEvents)
        return;
    const int32_t flags = node.EditorFlags;
    if (flags & int32_t(Root::Enum_APINodeEditorFlags::E_Event_Silent))
        return;
    QEN::StrongPtr<Root::Instance> owner = window.OwnerInstance.lock();
    const bool quiet = flags & int32_t(Root::Enum_APINodeEditorFlags::E_Event_Quiet);
    if (quiet && (!owner || Root::SystemInfo::LastEvent.Ptr() == &node))
        return;
    Root::SystemInfo::LastEvent = node.Self();
    QEN::LogTrace(node.Name + ": " + (owner ? owner->Name : String("???")) + "." + window.Name);
}

void RunHandler(const QEN::StrongPtr<Root::Script>& script, Window& window, const QEN::StrongPtr<Root::APINode>& node)
{
    if (script && script->Language == int32_t(Root::Enum_ScriptLanguage::E_Internal) && script->m_InternalFunction) {
        QEN::Engine* saved = QEN::gEngine;
        if (window.ScriptEngine)
            QEN::gEngine = window.ScriptEngine;
        reinterpret_cast<PlainFunction>(script->m_InternalFunction)(
            window.OwnerInstance.lock(), QEN::StaticCast<Control>(window.GetThis().lock()));
        QEN::gEngine = saved;
        return;
    }
    QEN::StrongPtr<Root::Resource> resource = window.Get_OwnerResource();
    QEN::StrongPtr<Root::ObjectResource> objectResource;
    if (dynamic_cast<Root::ObjectResource*>(resource.Ptr()))
        objectResource = QEN::StaticCast<Root::ObjectResource>(resource);
    QEN::StrongPtr<Root::APINode> classNode = objectResource ? objectResource->Get_ClassNode() : nullptr;
    const bool hadEngine = QEN::gEngine != nullptr;
    // With its resource, the window's named controls are the handler's locals.
    QEN::ScriptContext context = QEN::ScriptContext::Create(window.GetOwnerEngine(), classNode, window.GetThis(), node,
        script, window.OwnerInstance.lock(), objectResource);
    context.mEngine->RunScript(script, context);
    if (!hadEngine)
        context.ReleaseEngine();
}

} // namespace

bool RaiseWindowEvent(const QEN::StrongPtr<Window>& window, int index)
{
    if (!window || index < 0 || index >= Window::kWindowEventCount || ScriptEventsHeld())
        return false;
    QEN::WeakPtr<Window> weak = window;
    QEN::StrongPtr<Root::APINode> node = WindowEventNode(index);
    QEN::StrongPtr<Root::Script> script = window->WindowEventHolder(index);
    if (!QEN::HasEventScript(node, window.Ptr(), script))
        return false;
    const bool cancellable = index == kShown || index == kHidden || index == kClosed;
    if (cancellable && window->IsFrozen())
        return true;
    if (node)
        LogWindowEvent(*node, *window);
    Root::SystemInfo::CancelEvent = false;
    RunHandler(script, *window, node);
    // A handler that released the window's last outside handle leaves only ours.
    auto handled = [&] { return cancellable && (Root::SystemInfo::CancelEvent || window.UseCount() <= 1); };
    if (handled())
        return true;
    if (script && script->LinkedScript && QEN::HasEventScript(nullptr, nullptr, script->LinkedScript))
        RunHandler(script->LinkedScript, *window, node);
    return handled();
}

} // namespace GUI
