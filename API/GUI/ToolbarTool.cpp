// Toolbar tools: values stored, and forwarded to the toolkit tool while the toolbar has given the tool one.
#include "API/GUI/ToolbarTool.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/Toolbar.h"
#include "API/GUI/ToolbarIcons.h"
#include "API/Root/resources/Image.h"
#include "API/Root/script/Script.h"
#include "API/Root/tree/APINode.h"
#include "Base/Serial.h"
#include "Toolkit/Tool.h"
#include "Toolkit/Toolbar.h"

namespace GUI {

namespace {

constexpr const char* kToolIconSource = "api/gui/gui/toolbartool/property_icon";
constexpr int32_t kToolIconLine = 13;

} // namespace

bool SameItemData(const QEN::StrongPtr<QEN::Abstract>& a, const QEN::StrongPtr<QEN::Abstract>& b)
{
    if (a.Ptr() == b.Ptr())
        return true;
    if (!a || !b)
        return false;
    QEN::StrongPtr<Root::APINode> type = Root::NodeOf(a->GetType(false));
    if (!type || type != Root::NodeOf(b->GetType(false)))
        return false;
    if (type->Get_EqualFunction())
        return type->CompareStructure(a.Ptr(), b.Ptr());
    return a->MatchEntries(*b);
}

QEN::StrongPtr<ToolbarTool> ToolbarTool::Func__New()
{
    QEN::StrongPtr<ToolbarTool> tool = QEN::NewPtr<ToolbarTool>();
    tool->Constructor();
    tool->PostInit();
    return tool;
}

ToolbarTool::ToolbarTool(const ToolbarTool& other)
    : Root::Instance(other)
{
    CopyValues(other);
}

ToolbarTool::~ToolbarTool()
{
    SetNativeTool(nullptr);
}

void ToolbarTool::CopyValues(const ToolbarTool& other)
{
    Style = other.Style;
    Checked = other.Checked;
    Text = other.Text;
    TooltipText = other.TooltipText;
    Icon = other.Icon;
    ToolID = other.ToolID;
    Data = other.Data;
    Enabled = other.Enabled;
    Toolbar = other.Toolbar;
    evt_Clicked = other.evt_Clicked;
}

void ToolbarTool::SetNativeTool(Toolkit::gui_tool* tool, const QEN::StrongPtr<Root::Image>& icon)
{
    // Another toolbar may still list the old tool: the tool leaves it as it goes.
    if (m_nativeTool && m_nativeTool != tool)
        delete m_nativeTool;
    m_nativeTool = tool;
    m_renderedIcon = tool ? icon : nullptr;
}

// ---- Values that reach the toolkit tool ----

bool ToolbarTool::Get_Checked()
{
    if (m_nativeTool)
        Checked = m_nativeTool->get_state();
    return Checked;
}

void ToolbarTool::Set_Checked(bool checked)
{
    Checked = checked;
    if (m_nativeTool)
        m_nativeTool->set_state(checked);
}

bool ToolbarTool::Get_Enabled()
{
    if (m_nativeTool)
        Enabled = m_nativeTool->is_enabled();
    return Enabled;
}

void ToolbarTool::Set_Enabled(bool enabled)
{
    Enabled = enabled;
    if (m_nativeTool)
        m_nativeTool->enable(enabled);
}

String ToolbarTool::Get_Text()
{
    if (m_nativeTool)
        Text = m_nativeTool->get_text();
    return Text;
}

void ToolbarTool::Set_Text(const String& text)
{
    Text = text;
    if (m_nativeTool)
        m_nativeTool->set_text(text);
}

String ToolbarTool::Get_TooltipText()
{
    if (m_nativeTool)
        TooltipText = m_nativeTool->get_tooltip();
    return TooltipText;
}

void ToolbarTool::Set_TooltipText(const String& text)
{
    TooltipText = text;
    if (m_nativeTool)
        m_nativeTool->set_tooltip(text);
}

void ToolbarTool::Set_Icon(const QEN::WeakPtr<Root::Image>& icon)
{
    Icon = icon;
    if (m_nativeTool) {
        m_nativeTool->set_icon(nullptr);
        m_renderedIcon = nullptr;
    }
    PrepareIconImage(Icon);
    QEN::WeakPtr<ToolbarTool> self = GetThis();
    WhenIconReady(kToolIconSource, kToolIconLine, Icon, [self](const QEN::StrongPtr<Root::Image>&) {
        if (QEN::StrongPtr<ToolbarTool> tool = self.lock())
            tool->RefreshIcon();
    });
}

// The tool's current icon, rendered with its toolbar's tint and scale.
void ToolbarTool::RefreshIcon()
{
    QEN::StrongPtr<GUI::Toolbar> toolbar = Toolbar.lock();
    if (!m_nativeTool || !toolbar)
        return;
    QEN::StrongPtr<Root::Image> image = PrepareIconImage(Icon);
    QEN::StrongPtr<Root::Image> rendered
        = RenderIcon(image, IconParameters(toolbar->IconTintColor, toolbar->IconScale));
    if (!rendered)
        return;
    m_renderedIcon = rendered;
    m_nativeTool->set_icon(IconPixels(rendered));
}

// ---- Owner queries ----

QEN::StrongPtr<Root::Resource> ToolbarTool::Get_OwnerResource() const
{
    QEN::StrongPtr<GUI::Toolbar> toolbar = Toolbar.lock();
    return toolbar ? toolbar->Get_OwnerResource() : nullptr;
}

QEN::Engine* ToolbarTool::GetOwnerEngine() const
{
    QEN::StrongPtr<GUI::Toolbar> toolbar = Toolbar.lock();
    return toolbar ? toolbar->GetOwnerEngine() : nullptr;
}

bool ToolbarTool::IsFrozen() const
{
    QEN::StrongPtr<GUI::Toolbar> toolbar = Toolbar.lock();
    return toolbar && toolbar->IsFrozen();
}

// ---- Stored form and copies ----

void ToolbarTool::Serialize(QEN::Serial* serial)
{
    serial->SetThis(GetThis().lock());
    const bool writing = serial->IsWriting();
    int32_t style = int32_t(Style);
    serial->Serialize("Style", EnumNames_ToolbarToolStyle, &style, 0);
    Style = Enum_ToolbarToolStyle(style);
    bool checked = writing ? Get_Checked() : Checked;
    serial->Serialize("Checked", &checked, false);
    if (!writing && checked != Checked)
        Set_Checked(checked);
    String text = writing ? Get_Text() : Text;
    serial->Serialize("Text", &text, String());
    if (!writing && text != Text)
        Set_Text(text);
    String tooltip = writing ? Get_TooltipText() : TooltipText;
    serial->Serialize("TooltipText", &tooltip, String());
    if (!writing && tooltip != TooltipText)
        Set_TooltipText(tooltip);
    QEN::WeakPtr<QEN::Abstract> icon = Icon.lock();
    bool flagged = false;
    serial->SerializeResource("Icon", &icon, Root::NodeOf(Root::Image::sType), String(), &flagged, false);
    QEN::StrongPtr<QEN::Abstract> read = icon.lock();
    if (!writing && (read.Ptr() != Icon.lock().Ptr() || flagged))
        Set_Icon(dynamic_cast<Root::Image*>(read.Ptr()) ? QEN::StaticCast<Root::Image>(read) : nullptr);
    serial->Serialize("ToolID", &ToolID, -1);
    bool enabled = writing ? Get_Enabled() : Enabled;
    serial->Serialize("Enabled", &enabled, true);
    if (!writing && enabled != Enabled)
        Set_Enabled(enabled);
    if (serial->IsParenting())
        Toolbar = serial->GetParent<GUI::Toolbar>();
    serial->SerializePointer("Event_Clicked", &evt_Clicked, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    Root::Instance::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> ToolbarTool::AbstractClone() const
{
    QEN::StrongPtr<ToolbarTool> copy = QEN::NewPtr<ToolbarTool>(*this);
    copy->Root::Instance::PostInit();
    return copy;
}

void ToolbarTool::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const ToolbarTool*>(other.Ptr());
    if (!source || source == this)
        return;
    Root::Instance::operator=(*source);
    CopyValues(*source);
}

void ToolbarTool::CopyEvents()
{
    Root::Instance::CopyEvents();
    if (evt_Clicked)
        evt_Clicked = QEN::StaticCast<Root::Script>(evt_Clicked->AbstractClone());
}

bool ToolbarTool::operator==(const ToolbarTool& other) const
{
    return Root::Instance::operator==(other) && Style == other.Style && Checked == other.Checked
        && m_nativeTool == other.m_nativeTool && Text == other.Text && TooltipText == other.TooltipText
        && Icon.lock().Ptr() == other.Icon.lock().Ptr() && ToolID == other.ToolID && SameItemData(Data, other.Data)
        && Enabled == other.Enabled;
}

} // namespace GUI
