// Tool clicks: the tool's Clicked, then the toolbar's Selected with the tool's values. The shared raising of the
// events of tools, menus and their bars.
#include "API/GUI/ToolbarEventHandler.h"

#include "API/GUI/EventRaising.h"
#include "API/GUI/GUIPlugin.h"
#include "API/GUI/Toolbar.h"
#include "API/GUI/ToolbarTool.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "GUI/GUIHandles.gen.h"
#include "Toolkit/Event.h"

namespace GUI {

namespace {

// Turns a toolkit click into script events. RaiseSelected finds the tool behind the clicked
// toolkit tool, raises Clicked on it and then, unless that was cancelled, Selected on the toolbar.
// Both pass through RaiseItemEvent, which checks for something runnable and has RunItemHandler
// call the handler and its linked one. Handlers may drop the objects they are called for, so
// strong handles are held and the state is tested again after each call. The static
// SystemInfo::CancelEvent carries a handler's veto back.
ToolbarEventHandler g_toolbarHandler;

void RunItemHandler(const QEN::StrongPtr<Root::Script>& script, Root::Instance& sender, QEN::Engine* engine,
    const QEN::StrongPtr<Root::APINode>& node, const ItemEventValues* values)
{
    const auto callNative = [&](void* function) {
        QEN::StrongPtr<Root::Instance> owner = sender.OwnerInstance.lock();
        QEN::StrongPtr<Root::Instance> self = QEN::StaticCast<Root::Instance>(sender.GetThis().lock());
        // The presence of values picks the function signature, so it must match what the native
        // handler was declared with: Clicked passes null and gets two arguments, Selected passes
        // values and gets five.
        if (values)
            reinterpret_cast<ItemValuesFunction>(function)(owner, self, values->id, values->text, values->data);
        else
            reinterpret_cast<ItemPlainFunction>(function)(owner, self);
    };
    const auto fillLocals = [values](QEN::ScriptContext& context) {
        if (!values)
            return;
        context.Local("ID") = Root::Variant(values->id);
        context.Local("Text") = Root::Variant(values->text);
        context.Local("Data") = Root::Variant(values->data);
    };
    RunEventHandler(script, sender, engine, engine, node, callNative, fillLocals);
}

// What a tool is called in the trace line of a click that no Clicked handler takes.
String DescribeTool(const ToolbarTool& tool)
{
    // The first of these that says something names the tool.
    for (const String* text : { &tool.Name, &tool.Text, &tool.TooltipText }) {
        // Name comes before Text and Text before TooltipText: an unnamed tool with the text "Save"
        // is traced as Save.
        if (!text->empty())
            return *text;
    }
    if (tool.Data) {
        QEN::StrongPtr<Root::APINode> type = Root::NodeOf(tool.Data->GetType(false));
        QEN::StrongPtr<Root::APINode> nodeType = Root::NodeOf(Root::APINode::sType);
        QEN::StrongPtr<Root::APINode> resourceType = Root::NodeOf(Root::Resource::sType);
        // Only API nodes and resources are named by their URI; other data falls through to the
        // number, which is -1 when ToolID was left at that.
        if (type && ((nodeType && type->Func_IsA(nodeType)) || (resourceType && type->Func_IsA(resourceType))))
            return tool.Data->GetURI();
    }
    return String(std::to_string(tool.ToolID));
}

} // namespace

ItemRaise RaiseItemEvent(Root::Instance& sender, QEN::Engine* engine, const char* eventURI,
    const QEN::StrongPtr<Root::Script>& script, const ItemEventValues* values, const std::function<bool()>& gone)
{
    // Held events are answered like a missing handler, so a caller cannot tell the two apart by
    // the result.
    if (ScriptEventsHeld())
        return ItemRaise::NoHandler;
    QEN::StrongPtr<Root::APINode> node = FindEventNode(eventURI);
    if (!QEN::HasEventScript(node, &sender, script))
        return ItemRaise::NoHandler;
    if (node)
        LogEventTrace(*node, sender);
    // The handler may drop the last other handle of its script.
    const QEN::StrongPtr<Root::Script> held = script;
    // The flag is static, so a veto left from an earlier event would cancel this one if it were
    // not cleared.
    Root::SystemInfo::CancelEvent = false;
    if (held)
        RunItemHandler(held, sender, engine, node, values);
    if (Root::SystemInfo::CancelEvent || gone())
        return ItemRaise::Cancelled;
    // The linked script is checked for itself, as it may have nothing to run. Only this one link
    // is followed, not a link of the linked script.
    if (held && held->LinkedScript && QEN::HasEventScript(nullptr, nullptr, held->LinkedScript)) {
        RunItemHandler(held->LinkedScript, sender, engine, node, values);
        if (Root::SystemInfo::CancelEvent || gone())
            return ItemRaise::Cancelled;
    }
    return ItemRaise::Ran;
}

void ToolbarEventHandler::RaiseSelected(Toolkit::gui_tool_event& record, void* userData)
{
    auto* weak = static_cast<QEN::WeakPtr<Control>*>(userData);
    // This strong handle keeps the toolbar alive for the whole call, and with it the weak pointer
    // that userData points to, which toolbarGone reads again later.
    QEN::StrongPtr<Control> control = weak ? weak->lock() : nullptr;
    if (!control)
        return;
    QEN::StrongPtr<Toolbar> toolbar = QEN::StaticCast<Toolbar>(control);
    QEN::StrongPtr<ToolbarTool> tool;
    for (const Toolbar::ToolHandle& candidate : toolbar->Tools) {
        if (candidate && candidate->GetNativeTool() == record.tool) {
            tool = candidate;
            break;
        }
    }
    // The toolkit tool no longer belongs to a tool in the array, so the click is dropped without
    // an event.
    if (!tool)
        return;
    Toolkit::gui_widget* widget = toolbar->Handle;
    // The widget is noted before any handler runs; a different Handle afterwards shows that a
    // handler destroyed or recreated it.
    auto toolbarGone = [&] { return !weak->lock() || toolbar->Handle != widget || toolbar.UseCount() <= 1; };
    // A use count of one means that only the local handle is left, so the handler has removed the
    // tool everywhere else.
    const ItemRaise clicked = RaiseItemEvent(*tool, tool->GetOwnerEngine(), "GUI.ToolbarTool.Clicked",
        tool->evt_Clicked, nullptr, [&] { return tool.UseCount() <= 1; });
    if (clicked == ItemRaise::Cancelled) {
        record.set_handled();
        return;
    }
    // For owner Main, toolbar Bar and a tool described as Open this logs "Selected: Main.Bar
    // {Open}".
    if (clicked == ItemRaise::NoHandler) {
        QEN::StrongPtr<Root::Instance> owner = toolbar->OwnerInstance.lock();
        QEN::LogTrace("Selected: " + (owner ? owner->Name : String("???")) + "." + toolbar->Name + " {"
            + DescribeTool(*tool) + "}");
    }
    // The test passed with Clicked looks at the tool alone, so the toolbar needs its own before
    // Selected is raised.
    if (toolbarGone())
        return;
    QEN::StrongPtr<Root::APINode> node = QEN::gAPI ? g_event_GUI_Toolbar_Selected : nullptr;
    if (ScriptEventsHeld() || !HandlerRuns(record, node, *toolbar, toolbar->evt_Selected))
        return;
    // Read after Clicked has run, so changes its handler made to the tool reach the Selected
    // handler.
    const ItemEventValues values { tool->ToolID, tool->Get_Text(), tool->Data };
    if (RaiseItemEvent(
            *toolbar, toolbar->GetOwnerEngine(), "GUI.Toolbar.Selected", toolbar->evt_Selected, &values, toolbarGone)
        == ItemRaise::Cancelled)
        record.set_handled();
}

Toolkit::gui_event_handler& ToolbarEventHandlerInstance()
{
    return g_toolbarHandler;
}

} // namespace GUI
