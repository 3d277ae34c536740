// Toolbars: the tools array kept in step with the toolkit toolbar, the tools built with their tinted, scaled icons,
// the stored form and copies.
#include "API/GUI/Toolbar.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/ToolbarEventHandler.h"
#include "API/GUI/ToolbarIcons.h"
#include "API/Root/resources/Image.h"
#include "API/Root/script/Script.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"
#include "Root/RootEnums.gen.h"
#include "Toolkit/Tool.h"
#include "Toolkit/Toolbar.h"

#include <memory>

namespace GUI {

namespace {

// Keeps the Tools array and the toolkit toolbar behind Handle in step. Without a widget only the
// array and the tools' back-references change; Func_Create later sends the array through
// Set_Tools, which builds each tool. BuildTool renders the icon and hands a new toolkit tool to
// the bar, and WaitForIcon fills in an icon that is still loading. Reading a stored form with
// other tools or another icon style ends in the same rebuild.
constexpr const char* kToolsSource = "api/gui/gui/toolbar/property_tools";
constexpr int32_t kToolsLine = 75;
constexpr const char* kNullTool = "Cannot add a null tool to a toolbar.";
// Top bit of the 32-bit style word, unsigned because int32_t cannot hold 0x80000000. Func_Create
// sets it for the custom theme and BuildTool reads it back from the bar, so bar and tools agree.
constexpr uint32_t kOwnerDrawnBit = 0x80000000u;

// A style without a case of its own becomes a plain button. That covers a number outside the enum
// too, which ToolbarTool::Serialize could cast into Style.
int32_t ToolkitToolKind(ToolbarTool::Enum_ToolbarToolStyle style)
{
    switch (style) {
    case ToolbarTool::Enum_ToolbarToolStyle::E_Checkbox:
        return Toolkit::GUI_TOOL_TOGGLEBUTTON;
    case ToolbarTool::Enum_ToolbarToolStyle::E_RadioGroup:
        return Toolkit::GUI_TOOL_RADIOBUTTON;
    case ToolbarTool::Enum_ToolbarToolStyle::E_Separator:
        return Toolkit::GUI_TOOL_SEPARATOR;
    default:
        return Toolkit::GUI_TOOL_BUTTON;
    }
}

// The cast is unchecked: it holds because Func_Create adopts a gui_toolbar as Handle. The pointer
// must not be null when a member is called on it.
Toolkit::gui_toolbar* NativeToolbar(Toolkit::gui_widget* widget)
{
    return static_cast<Toolkit::gui_toolbar*>(widget);
}

} // namespace

QEN::StrongPtr<Toolbar> Toolbar::Func__New()
{
    QEN::StrongPtr<Toolbar> toolbar = QEN::NewPtr<Toolbar>();
    toolbar->Constructor();
    toolbar->PostInit();
    return toolbar;
}

Toolbar::~Toolbar()
{
    DetachTools();
}

// ---- Creation ----

void Toolbar::Func_Create()
{
    if (ReplaceWidget())
        return;
    const uint32_t bits = CurrentTheme == Enum_ControlTheme::E_Custom ? kOwnerDrawnBit : 0u;
    // release() gives up ownership, so from here the widget belongs to the control that adopts it.
    AdoptWidget(std::make_unique<Toolkit::gui_toolbar>(int32_t(bits)).release(), bits);
    Set_Font(Font);
    // Tools added before creation get their toolkit tools here. The array is copied because
    // Set_Tools assigns its argument to Tools, which would otherwise be source and target at once.
    Set_Tools(QEN::Array<ToolHandle>(Tools));
    // The toolkit receives the address of this member, not a copy, and RaiseSelected locks it at
    // each click. It must be set before connect, or a click would find no toolbar.
    mEventSelf = GetThis();
    Handle->connect(&ToolbarEventHandlerInstance(), &mEventSelf, false, true);
    CreateBase();
}

void Toolbar::Func_Destroy()
{
    // Runs before the base class destroys the widget, because DetachTools compares against Handle
    // and returns at once when it is null.
    DetachTools();
    Control::Func_Destroy();
}

void Toolbar::DetachTools()
{
    if (!Handle)
        return;
    for (const ToolHandle& tool : Tools) {
        if (!tool || !tool->GetNativeTool())
            continue;
        // A tool whose toolkit tool now sits on another toolbar keeps its link; the ones still on
        // this bar are cut loose.
        if (tool->GetNativeTool()->get_toolbar() == Handle)
            tool->SetNativeTool(nullptr);
    }
}

QEN::StrongPtr<Root::Image> Toolbar::BuildTool(ToolbarTool& tool, const Root::ImageParameters& parameters)
{
    QEN::StrongPtr<Root::Image> image = PrepareIconImage(tool.Icon);
    QEN::StrongPtr<Root::Image> rendered = RenderIcon(image, parameters);
    // An owner-drawn strip lays out and paints only owner-drawn tools: a toolkit tool of the other kind would stay
    // blank on it and never be clicked.
    const int32_t toolStyle = int32_t(Handle->get_style_flags() & kOwnerDrawnBit);
    // The pixel pointer points into the rendered copy, so that copy must stay alive. It is handed
    // to the tool below, together with the toolkit tool.
    auto native
        = std::make_unique<Toolkit::gui_tool>(ToolkitToolKind(tool.Style), tool.Text, IconPixels(rendered), toolStyle);
    if (tool.Style != ToolbarTool::Enum_ToolbarToolStyle::E_Separator)
        native->set_tooltip(tool.TooltipText);
    // With no toolkit tool linked, the two getters below answer from the stored values instead of
    // asking a tool that may already have been taken off the bar.
    tool.SetNativeTool(nullptr);
    const bool checked = tool.Get_Checked();
    const bool enabled = tool.Get_Enabled();
    Toolkit::gui_tool* added = native.release();
    // The bar takes over the released pointer. The tool is linked only after this, so it never
    // refers to a toolkit tool that no bar owns.
    NativeToolbar(Handle)->add_tool(added, 0, 0);
    tool.SetNativeTool(added, rendered);
    tool.OwnerInstance = OwnerInstance;
    // A new toolkit tool is taken to be unchecked and enabled, so only values that differ from
    // that are applied.
    if (checked)
        added->set_state(true);
    if (!enabled)
        added->enable(false);
    return image && !image->Get_Finished() ? image : nullptr;
}

void Toolbar::WaitForIcon(
    const QEN::StrongPtr<Root::Image>& image, const Root::ImageParameters& parameters, Toolkit::gui_tool* native)
{
    // Weak, so a pending wait does not keep a dropped toolbar alive.
    QEN::WeakPtr<Toolbar> self = GetThis();
    WhenIconReady(
        kToolsSource, kToolsLine, image, [self, parameters, native](const QEN::StrongPtr<Root::Image>& ready) {
            QEN::StrongPtr<Toolbar> toolbar = self.lock();
            if (!toolbar || !toolbar->Handle)
                return;
            // The tool may have been built again, or have left the toolbar, since.
            for (const ToolHandle& tool : toolbar->Tools) {
                // The captured pointer serves as an identity first: it is compared with the tools'
                // current links and used only after a match, since the toolkit tool may be gone by
                // now.
                if (!tool || tool->GetNativeTool() != native)
                    continue;
                if (QEN::StrongPtr<Root::Image> rendered = RenderIcon(ready, parameters)) {
                    tool->SetRenderedIcon(rendered);
                    native->set_icon(IconPixels(rendered));
                }
                return;
            }
        });
}

// ---- Tools ----

void Toolbar::Set_Tools(const QEN::Array<ToolHandle>& tools)
{
    Tools = tools;
    QEN::WeakPtr<Toolbar> self = GetThis();
    for (const ToolHandle& tool : Tools) {
        // Set even without a widget, because a tool finds its engine, its frozen state and its
        // icon tint through this reference.
        if (tool)
            tool->Toolbar = self;
    }
    if (!Handle)
        return;
    Toolkit::gui_toolbar* toolbar = NativeToolbar(Handle);
    // Runs from the end so that a removal does not shift the positions still to come: three tools
    // go in the order 2, 1, 0.
    for (int32_t index = int32_t(toolbar->get_tools().size()) - 1; index >= 0; --index)
        toolbar->remove_tool_at(index);
    const Root::ImageParameters parameters = IconParameters(IconTintColor, IconScale);
    // A handler may change the array while icons render: the walk keeps its own handles.
    const QEN::Array<ToolHandle> built = Tools;
    for (const ToolHandle& tool : built) {
        // An empty handle keeps its place in Tools but gets no toolkit tool, so positions can
        // differ: A, empty, B gives two toolkit tools, with B at 1 instead of 2.
        if (!tool)
            continue;
        // BuildTool has linked the new toolkit tool by the time GetNativeTool is read, so the wait
        // is tied to this build and not to an earlier one.
        if (QEN::StrongPtr<Root::Image> loading = BuildTool(*tool, parameters))
            WaitForIcon(loading, parameters, tool->GetNativeTool());
    }
}

void Toolbar::Func__Add_Tools(const ToolHandle& tool)
{
    // A script's empty handle would stop the player further on: it is refused here.
    if (!tool) {
        QEN::LogError(kNullTool);
        return;
    }
    Tools.push_back(tool);
    tool->Toolbar = GetThis();
    if (!Handle)
        return;
    BuildTool(*tool, IconParameters(IconTintColor, IconScale));
    Handle->refresh();
}

void Toolbar::Func__InsertAt_Tools(int32_t index, const ToolHandle& tool)
{
    Tools.InsertAt(index, tool);
}

void Toolbar::Func__Insert_Tools(const ToolHandle& existing, const ToolHandle& tool)
{
    // Tools are matched by identity, not by content. The new tool goes in at the index of the
    // first match; without a match the array stays as it is.
    for (int32_t index = 0; index < Func__Size_Tools(); ++index) {
        if (Func__GetAt_Tools(index).Ptr() == existing.Ptr()) {
            Func__InsertAt_Tools(index, tool);
            return;
        }
    }
}

void Toolbar::Func__SetAt_Tools(int32_t index, const ToolHandle& tool)
{
    Tools.at(index) = tool;
}

void Toolbar::Func__SetBackAt_Tools(int32_t index, const ToolHandle& tool)
{
    // Counts from the end: with three tools, index 0 becomes 3 - 1 - 0 = 2, the last one.
    Func__SetAt_Tools(Func__Size_Tools() - 1 - index, tool);
}

void Toolbar::Func__RemoveAt_Tools(int32_t index)
{
    // A bad index is left to the array's own RemoveAt, so that at() below is reached only with a
    // valid one.
    if (index < 0 || index >= Func__Size_Tools()) {
        Tools.RemoveAt(index);
        return;
    }
    // Held by value, so the tool survives its removal from the array until this method ends.
    const ToolHandle tool = Tools.at(index);
    Toolkit::gui_tool* native = tool ? tool->GetNativeTool() : nullptr;
    Tools.RemoveAt(index);
    if (!Handle || !native)
        return;
    // Removed by pointer because the index in Tools need not be the index on the bar, for instance
    // after an empty handle or an insertion not yet built.
    NativeToolbar(Handle)->remove_tool(native);
    Handle->refresh();
}

void Toolbar::Func__Remove_Tools(const ToolHandle& tool)
{
    for (int32_t index = 0; index < Func__Size_Tools(); ++index) {
        // Stops at the first match, so a tool listed twice loses one entry per call. Returning
        // also ends the walk before its indices shift.
        if (Func__GetAt_Tools(index).Ptr() == tool.Ptr()) {
            Func__RemoveAt_Tools(index);
            return;
        }
    }
}

void Toolbar::Func__Clear_Tools()
{
    // Each tool goes through Func__RemoveAt_Tools, since clearing the array alone would leave the
    // toolkit tools on the bar. Going backwards keeps the remaining indices valid.
    for (int32_t index = Func__Size_Tools() - 1; index >= 0; --index)
        Func__RemoveAt_Tools(index);
}

void Toolbar::RenderIconsAgain()
{
    if (!Handle)
        return;
    Set_Tools(QEN::Array<ToolHandle>(Tools));
    Func_UpdateSize();
}

// ---- Stored form and copies ----

void Toolbar::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    if (serial->IsWriting()) {
        serial->SerializeChildren("Tools", &Tools, Root::NodeOf(ToolbarTool::sType), &ToolbarTool::NewAbstract);
    } else {
        // Reading works on a copy, so Set_Tools can compare old with new here and the bar is
        // rebuilt only when a handle or the count differs.
        QEN::Array<ToolHandle> read = Tools;
        serial->SerializeChildren("Tools", &read, Root::NodeOf(ToolbarTool::sType), &ToolbarTool::NewAbstract);
        bool changed = read.size() != Tools.size();
        for (size_t i = 0; !changed && i < read.size(); ++i)
            changed = read[i].Ptr() != Tools[i].Ptr();
        if (changed)
            Set_Tools(read);
    }
    const bool iconsChanged = SerializeIconStyle(*serial);
    serial->SerializePointer(
        "Event_Selected", &evt_Selected, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    Control::Serialize(serial);
    // Left until the base class has read its part, because the rebuild ends with a size update.
    if (iconsChanged)
        RenderIconsAgain();
}

QEN::StrongPtr<QEN::Abstract> Toolbar::AbstractClone() const
{
    QEN::StrongPtr<Toolbar> copy = QEN::StaticCast<Toolbar>(CloneControl(*this));
    // The copied array still holds the original's tools. Sharing them would let Func__Add_Tools
    // point their back-reference at the copy, so each is cloned instead. Empty handles are
    // dropped: A, empty, B becomes two tools.
    copy->Tools.clear();
    for (const ToolHandle& tool : Tools) {
        if (tool)
            copy->Func__Add_Tools(QEN::StaticCast<ToolbarTool>(tool->AbstractClone()));
    }
    return copy;
}

void Toolbar::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Toolbar*>(QEN::CheckPointer(other));
    if (source && source != this)
        *this = *source;
    else
        Control::Overwrite(other);
}

void Toolbar::CopyEvents()
{
    Control::CopyEvents();
    // Gives the copy a script of its own; until then both toolbars share one handler object.
    if (evt_Selected)
        evt_Selected = QEN::StaticCast<Root::Script>(evt_Selected->AbstractClone());
}

bool Toolbar::operator==(const Toolbar& other) const
{
    if (!Control::operator==(other) || Tools.size() != other.Tools.size())
        return false;
    // Tools are compared in order and by content, so the same tools in another order make the
    // toolbars unequal. The Selected handler takes no part.
    for (size_t i = 0; i < Tools.size(); ++i) {
        if (!SameItemData(Tools[i], other.Tools[i]))
            return false;
    }
    return IconStyleMembers::operator==(other);
}

} // namespace GUI
