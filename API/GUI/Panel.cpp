// Panels: the scrolling widget with its bar colours, the content taken from the children, and EditorDraw on paint.
#include "API/GUI/Panel.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/EventRaising.h"
#include "API/GUI/RenderContext.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/Rect.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "GUI/GUIHandles.gen.h"
#include "Toolkit/Painter.h"
#include "Toolkit/Panel.h"
#include "Toolkit/Style.h"

#include <memory>

namespace GUI {

namespace {

// The scroll-bar style: the panel builds both of its bars.
constexpr uint32_t kPanelBars = 2;

// PanelEventHandler adds no state, so one object serves each panel; which panel a paint belongs to
// comes from the user data given to connect.
PanelEventHandler g_panelHandler;

using DrawFunction
    = void (*)(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control>, QEN::StrongPtr<QEN::Abstract>, Root::Rect*);

// Runs one EditorDraw script, either the panel's own or the one linked to it. A native handler
// receives a pointer to area itself, so what it writes there is what the linked script's run
// starts from.
void RunDrawHandler(const QEN::StrongPtr<Root::Script>& script, Panel& panel, const QEN::StrongPtr<Root::APINode>& node,
    Root::Rect& area, bool linked)
{
    // Both lambdas capture by reference, so they must not be kept beyond this call.
    const auto callNative = [&](void* function) {
        reinterpret_cast<DrawFunction>(function)(
            panel.OwnerInstance.lock(), QEN::StaticCast<Control>(panel.GetThis().lock()), panel.RenderContext, &area);
    };
    const auto fillLocals = [&](QEN::ScriptContext& context) {
        context.Local("RenderContext") = Root::Variant(panel.RenderContext);
        context.Local("Area") = RectVariant(area);
    };
    // The linked run differs from the first in one argument: it passes null where the panel's own
    // script passes the engine again.
    RunEventHandler(
        script, panel, panel.GetOwnerEngine(), linked ? nullptr : panel.GetOwnerEngine(), node, callNative, fillLocals);
}

} // namespace

QEN::StrongPtr<Panel> Panel::Func__New()
{
    QEN::StrongPtr<Panel> panel = QEN::NewPtr<Panel>();
    panel->Constructor();
    panel->PostInit();
    return panel;
}

void Panel::Func_Create()
{
    if (ReplaceWidget())
        return;
    // The unique_ptr gives up ownership at once; from here the raw pointer in Handle is what
    // refers to the widget.
    auto* panel = std::make_unique<Toolkit::gui_panel>(kPanelBars | StyleBits()).release();
    panel->set_style(ScrollbarStyleMap(*this));
    Handle = panel;
    // Each created child replaces the content before it: the last one is what the panel scrolls. A null element
    // a script put into the array is skipped.
    for (const QEN::StrongPtr<Control>& child : QEN::Array<QEN::StrongPtr<Control>>(Children)) {
        if (!child)
            continue;
        // A child that already has a widget keeps it. Creation may still leave Handle null, hence
        // the second test. With children A, null, B the content is first A, then B, and B stays.
        if (!child->Handle)
            CreateChildWidget(*child);
        if (child->Handle)
            panel->set_content(child->Handle, ControlAlignmentToVuka(child->Alignment));
    }
    if (!Children.empty())
        panel->layout();
    // connect takes the address of mEventSelf and RaiseEditorDraw reads it back as a weak pointer,
    // so it has to be filled first. Being weak, it does not keep the panel alive.
    mEventSelf = GetThis();
    panel->connect(&g_panelHandler, &mEventSelf, false, false);
    CreateBase();
}

void Panel::ApplyStyle()
{
    // Needs a created widget, as Handle is used without a test.
    Handle->set_style(ScrollbarStyleMap(*this));
}

void PanelEventHandler::RaiseEditorDraw(Toolkit::gui_paint_event& record, void* userData)
{
    auto* weak = static_cast<QEN::WeakPtr<Control>*>(userData);
    // This strong pointer holds the panel, and with it the mEventSelf that userData points to,
    // until the method returns, even if a handler drops the other references.
    QEN::StrongPtr<Control> control = weak ? weak->lock() : nullptr;
    auto* panel = dynamic_cast<Panel*>(control.Ptr());
    if (!panel)
        return;
    QEN::StrongPtr<Root::Script> script = panel->evt_EditorDraw;
    // Tested before CancelEvent is touched, so a panel without a handler leaves that flag and the
    // paint record as they were.
    if (!QEN::HasEventScript(nullptr, nullptr, script))
        return;
    // The panel never makes a render context of its own: without one the handler has nothing to draw through.
    if (!panel->RenderContext)
        return;
    QEN::StrongPtr<Root::APINode> node = QEN::gAPI ? g_event_GUI_Panel_EditorDraw : nullptr;
    if (node)
        LogEventTrace(*node, *panel);
    // The flag is static and shared by events; without this reset a cancel left from an earlier
    // one would stop the linked script.
    Root::SystemInfo::CancelEvent = false;
    const Toolkit::gui_rect& update = record.update_area;
    Root::Rect area(Root::SystemInfo::Func_UnscaleDpi(float(update.x)),
        Root::SystemInfo::Func_UnscaleDpi(float(update.y)), Root::SystemInfo::Func_UnscaleDpi(float(update.width)),
        Root::SystemInfo::Func_UnscaleDpi(float(update.height)));
    // The handlers draw through the panel's context while this paint lasts.
    QEN::StrongPtr<RenderContext> context = panel->Get_RenderContext();
    if (!context)
        return;
    Toolkit::gui_painter painter(record);
    // Locals are destroyed in reverse order, so the binding goes before the painter it was built
    // on.
    PainterBinding binding(context, painter);
    RunDrawHandler(script, *panel, node, area, false);
    // A cancel marks the paint as handled and skips the linked script.
    if (Root::SystemInfo::CancelEvent || !weak->lock()) {
        record.set_handled();
        return;
    }
    if (script->LinkedScript && QEN::HasEventScript(nullptr, nullptr, script->LinkedScript))
        RunDrawHandler(script->LinkedScript, *panel, node, area, true);
    if (Root::SystemInfo::CancelEvent || !weak->lock())
        record.set_handled();
}

void Panel::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    // The colours are read ahead of the base part, but the restyle waits until Control has been
    // read as well.
    const bool restyle = SerializeScrollbarColors(*serial);
    Control::Serialize(serial);
    if (restyle)
        Restyle();
}

void Panel::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Panel*>(QEN::CheckPointer(other));
    // Plain assignment shares the EditorDraw script with the source; CopyEvents is what gives a
    // panel a script of its own.
    if (source && source != this)
        *this = *source;
    else
        Control::Overwrite(other);
}

void Panel::CopyEvents()
{
    Control::CopyEvents();
    if (evt_EditorDraw)
        evt_EditorDraw = QEN::StaticCast<Root::Script>(evt_EditorDraw->AbstractClone());
}

bool Panel::operator==(const Panel& other) const
{
    return Control::operator==(other) && ScrollbarColorMembers::operator==(other);
}

} // namespace GUI
