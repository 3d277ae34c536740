// Raising a window's own events: the runnable-handler check, frozen windows, the trace line, the handler (native or
// script) on the window's own engine, and the linked handler.
#include "API/GUI/EventRaising.h"
#include "API/GUI/GUIPlugin.h"
#include "API/GUI/Window.h"

#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Engine/Engine.h"

namespace GUI {

namespace {

// Runs one window event, picked by its index, and reports whether it was cancelled.
// RaiseWindowEvent pairs the event's cached node with the window's script holder, runs that
// handler and then the linked script's, both through RunHandler. Handlers ask for a cancellation
// through the shared flag Root::SystemInfo::CancelEvent. Only the three indexes below can give a
// true result.
constexpr int kShown = 2;
constexpr int kHidden = 3;
constexpr int kClosed = 4;

using PlainFunction = void (*)(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control>);

QEN::StrongPtr<Root::APINode> WindowEventNode(int index)
{
    // One weak slot per event, shared by all windows. The index is used unchecked here, so the
    // caller must have checked its range.
    static QEN::WeakPtr<Root::APINode> nodes[Window::kWindowEventCount];
    return FindEventNode(nodes[index], "GUI.Window.", Window::kWindowEventNames[index]);
}

void RunHandler(const QEN::StrongPtr<Root::Script>& script, Window& window, const QEN::StrongPtr<Root::APINode>& node)
{
    const auto callNative = [&](void* function) {
        reinterpret_cast<PlainFunction>(function)(
            window.OwnerInstance.lock(), QEN::StaticCast<Control>(window.GetThis().lock()));
    };
    RunEventHandler(script, window, window.GetOwnerEngine(), window.ScriptEngine, node, callNative);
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
    // A frozen window reports these three events as cancelled without running a handler; the other
    // events still go on to theirs.
    if (cancellable && window->IsFrozen())
        return true;
    if (node)
        LogEventTrace(*node, *window);
    // The flag is shared, so a cancellation left by an earlier event would otherwise count for
    // this one.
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
