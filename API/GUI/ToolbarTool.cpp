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

// Keeps a tool's values in members and mirrors them through m_built to a toolkit tool while one is
// linked. The toolbar makes that link with SetNativeTool; from then on getters read back and
// setters pass on. Set_Icon waits for the image and RefreshIcon renders it with the toolbar's tint
// and scale. The toolbar is reached through a weak reference, so a tool without one has no engine
// or resource and is not frozen.
constexpr const char* kToolIconSource = "api/gui/gui/toolbartool/property_icon";
constexpr int32_t kToolIconLine = 13;

} // namespace

// Equality runs from cheap to costly: the same object, or two nulls, is equal at once, and one
// null is unequal. Different types are unequal too. After that the type's own equality function
// decides if it has one, otherwise the entries are matched.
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

ToolbarTool::ToolbarTool() = default;

// m_built is not copied, so the copy starts without a toolkit tool and cannot write to the
// original's.
ToolbarTool::ToolbarTool(const ToolbarTool& other)
    : Root::Instance(other)
{
    CopyValues(other);
}

ToolbarTool::~ToolbarTool() = default;

// Copies handles, not the objects behind them: icon, data and script stay shared until CopyEvents
// clones the script. The toolbar reference comes along too, and Func__Add_Tools replaces it when
// the copy joins another bar.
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
    // The rendered icon is kept beside the tool because the toolkit tool is given a pointer into
    // its pixels.
    m_built.Set(tool, icon);
}

// ---- Values that reach the toolkit tool ----

bool ToolbarTool::Get_Checked()
{
    // Asks the toolkit tool when there is one, since a click can change its state without going
    // through Set_Checked.
    return m_built.ReadBack(Checked, &Toolkit::gui_tool::get_state);
}

void ToolbarTool::Set_Checked(bool checked)
{
    m_built.PassOn(Checked, checked, &Toolkit::gui_tool::set_state);
}

bool ToolbarTool::Get_Enabled()
{
    return m_built.ReadBack(Enabled, &Toolkit::gui_tool::is_enabled);
}

void ToolbarTool::Set_Enabled(bool enabled)
{
    m_built.PassOn(Enabled, enabled, &Toolkit::gui_tool::enable);
}

String ToolbarTool::Get_Text()
{
    return m_built.ReadBack(Text, &Toolkit::gui_tool::get_text);
}

void ToolbarTool::Set_Text(const String& text)
{
    m_built.PassOn(Text, text, &Toolkit::gui_tool::set_text);
}

String ToolbarTool::Get_TooltipText()
{
    return m_built.ReadBack(TooltipText, &Toolkit::gui_tool::get_tooltip);
}

void ToolbarTool::Set_TooltipText(const String& text)
{
    m_built.PassOn(TooltipText, text, &Toolkit::gui_tool::set_tooltip);
}

void ToolbarTool::Set_Icon(const QEN::WeakPtr<Root::Image>& icon)
{
    Icon = icon;
    if (Toolkit::gui_tool* native = m_built.Get()) {
        // The toolkit lets go of the pixels before m_built drops the copy that owns them; the
        // other order could leave it pointing at freed pixels.
        native->set_icon(nullptr);
        m_built.SetIcon(nullptr);
    }
    // May rewrite Icon itself when it named a placeholder, so the wait below starts from the image
    // that was found.
    PrepareIconImage(Icon);
    QEN::WeakPtr<ToolbarTool> self = GetThis();
    WhenIconReady(kToolIconSource, kToolIconLine, Icon, [self](const QEN::StrongPtr<Root::Image>&) {
        // Ignores the image it is handed and renders whatever Icon names by then, so a late
        // callback for a replaced icon cannot bring the old one back.
        if (QEN::StrongPtr<ToolbarTool> tool = self.lock())
            tool->RefreshIcon();
    });
}

// The tool's current icon, rendered with its toolbar's tint and scale.
void ToolbarTool::RefreshIcon()
{
    QEN::StrongPtr<GUI::Toolbar> toolbar = Toolbar.lock();
    Toolkit::gui_tool* native = m_built.Get();
    // Without a toolkit tool there is nothing to show, and without a toolbar no tint or scale.
    // BuildTool renders the icon itself when the tool is built.
    if (!native || !toolbar)
        return;
    QEN::StrongPtr<Root::Image> image = PrepareIconImage(Icon);
    QEN::StrongPtr<Root::Image> rendered
        = RenderIcon(image, IconParameters(toolbar->IconTintColor, toolbar->IconScale));
    // An image that is not ready leaves the present icon untouched.
    if (!rendered)
        return;
    m_built.SetIcon(rendered);
    native->set_icon(IconPixels(rendered));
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
    // Writing takes the live value from the toolkit; reading starts from the stored one, so that
    // the comparison below calls the setter only on a change. Text, tooltip and the enabled flag
    // follow the same pattern.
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
    // A resource that is not an image is stored as no icon. Going through Set_Icon starts the
    // loading and the later refresh.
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
    // Another type, or the tool itself, leaves everything as it was. Otherwise the values are
    // replaced while m_built stays, so the tool keeps its own toolkit tool.
    if (!source || source == this)
        return;
    Root::Instance::operator=(*source);
    CopyValues(*source);
}

void ToolbarTool::CopyEvents()
{
    Root::Instance::CopyEvents();
    // Ends the sharing left by CopyValues, so the copy's Clicked script is separate from the
    // original's.
    if (evt_Clicked)
        evt_Clicked = QEN::StaticCast<Root::Script>(evt_Clicked->AbstractClone());
}

bool ToolbarTool::operator==(const ToolbarTool& other) const
{
    // The linked toolkit tool counts as well: two tools with equal values built on different bars
    // are unequal, while two unbuilt ones can be equal. The Clicked script and the toolbar
    // reference are left out.
    return Root::Instance::operator==(other) && Style == other.Style && Checked == other.Checked
        && m_built.Get() == other.m_built.Get() && Text == other.Text && TooltipText == other.TooltipText
        && Icon.lock().Ptr() == other.Icon.lock().Ptr() && ToolID == other.ToolID && SameItemData(Data, other.Data)
        && Enabled == other.Enabled;
}

} // namespace GUI
