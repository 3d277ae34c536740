// Notebooks: the tabs handed to the toolkit notebook as pages, adding, removing and destroying tabs, the selection
// by index, text and data, and the stored form.
#include "API/GUI/Notebook.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/ListEventHandlers.h"
#include "API/GUI/RFFont.h"
#include "API/Root/resources/Font.h"
#include "API/Root/resources/Image.h"
#include "API/Root/script/Script.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"
#include "Root/RootEnums.gen.h"
#include "Toolkit/Notebook.h"

#include <algorithm>
#include <memory>

namespace GUI {

namespace {

// The cast is unchecked, so callers must make sure that the widget exists and is this notebook's
// own.
Toolkit::gui_notebook* Pages(Toolkit::gui_widget* widget)
{
    return static_cast<Toolkit::gui_notebook*>(widget);
}

// A colour without alpha is no colour for a control: the widget keeps its own, as it would draw nothing with it.
void SetNotebookColor(Toolkit::gui_color& slot, const Root::Color& color)
{
    if (color.Alpha != 0)
        slot = ToToolkitColor(color);
}

// The close box has no colour member of its own and follows ArrowColor. A colour with alpha 0
// leaves the value the config was constructed with.
void SetNotebookColors(Toolkit::gui_notebook_config& config, const Notebook& notebook)
{
    SetNotebookColor(config.background, notebook.BackgroundColor);
    SetNotebookColor(config.text, notebook.TextColor);
    SetNotebookColor(config.selected_text, notebook.SelectedTextColor);
    SetNotebookColor(config.arrow, notebook.ArrowColor);
    SetNotebookColor(config.close, notebook.ArrowColor);
    SetNotebookColor(config.light, notebook.BorderLightColor);
    SetNotebookColor(config.dark, notebook.BorderDarkColor);
}

} // namespace

QEN::StrongPtr<Notebook> Notebook::Func__New()
{
    QEN::StrongPtr<Notebook> notebook = QEN::NewPtr<Notebook>();
    notebook->Constructor();
    notebook->PostInit();
    return notebook;
}

bool Notebook::HoldsThis(const Control* control) const
{
    return IsSelfOrAncestor(GetThis().lock(), control);
}

// Adds a page for each tab even when its control is refused or cannot be created; the page is then
// null. This keeps toolkit page numbers equal to positions in Tabs: if the second of three tabs
// fails, the third is still index 2.
void Notebook::AddPage(NotebookTab& tab)
{
    Toolkit::gui_widget* page = nullptr;
    // The notebook or a control that holds it cannot be its own page: creating it would never end.
    if (tab.Control && HoldsThis(tab.Control.Ptr())) {
        QEN::LogError("A notebook's page cannot be the notebook or a control that holds it: " + tab.Control->Name);
    } else if (tab.Control && CreateChildWidget(*tab.Control)) {
        page = tab.Control->Handle;
    }
    Toolkit::gui_image* icon = nullptr;
    if (tab.Icon.lock()) {
        // The toolkit gets a bare pointer, so the raster is kept in mIcons for as long as the
        // widget may draw it.
        RFImage::Raster raster = ImageRaster(tab.Icon);
        icon = raster.get();
        if (raster)
            mIcons.push_back(std::move(raster));
    }
    Pages(Handle)->add_page(page, tab.Text, icon, tab.CloseButton);
}

void Notebook::Func_Create()
{
    if (ReplaceWidget())
        return;
    Toolkit::gui_notebook_config config;
    config.page_margin = Toolkit::gui_size(1, 1);
    config.close_size = Toolkit::gui_size(ScaleToDevice(7), ScaleToDevice(7));
    SetNotebookColors(config, *this);
    // Stored in the member before its bare pointer enters the config; a local handle would let the
    // font go while the widget still uses it.
    mSelectedNativeFont = RFFont::NativeFontOf(SelectedFont.Get_Font());
    config.selected_font = mSelectedNativeFont.get();
    int32_t side = Toolkit::gui_notebook_top;
    // Only 0, 2 and 3 have a case: 0 puts the tabs on the left, 2 on the right, 3 at the bottom.
    // So 1 lands at the top, and so would 7.
    switch (TabDirection) {
    case 0:
        side = Toolkit::gui_notebook_left;
        break;
    case 2:
        side = Toolkit::gui_notebook_right;
        break;
    case 3:
        side = Toolkit::gui_notebook_bottom;
        break;
    default:
        // Up, and any value outside the four directions.
        side = Toolkit::gui_notebook_top;
        break;
    }
    Handle = new Toolkit::gui_notebook(config, side, 0);
    // AddPage fills this list again, with icons for the new widget only.
    mIcons.clear();
    // When the first tab has no control, tabs and children are paired by position. With three tabs
    // and two children, the first two tabs get a control and the third keeps what it has.
    if (!Tabs.empty() && !Tabs[0].Control) {
        const size_t count = std::min(Tabs.size(), Children.size());
        for (size_t i = 0; i < count; ++i)
            Tabs[i].Control = Children[i];
    }
    // A page's creation may run scripts that change Tabs: walk by index.
    for (size_t i = 0; i < Tabs.size() && Handle; ++i) {
        // A copy, because a script that changes Tabs during the page's creation could leave a
        // reference into the array dangling.
        NotebookTab tab = Tabs[i];
        AddPage(tab);
    }
    // A script run by a page may have destroyed the notebook, and then there is nothing left to
    // connect.
    if (!Handle)
        return;
    mEventSelf = GetThis();
    // Connected only after the pages are in, so nothing the widget reports while they are added
    // reaches the event handler.
    Handle->connect(&NotebookEventHandlerInstance(), &mEventSelf, false, false);
    CreateBase();
}

// Recolours the live widget without creating it again. Needs Handle, and only the colour fields of
// this config are filled in.
void Notebook::ApplyStyle()
{
    Toolkit::gui_notebook_config config;
    SetNotebookColors(config, *this);
    Pages(Handle)->set_colors(config);
}

// Records the tab, makes its control a child and, if the notebook is created, adds the page. A
// refused control costs only the page: the tab still appears with its text, icon and data.
void Notebook::Func_AddTab(const QEN::StrongPtr<Control>& control, const String& text,
    const QEN::StrongPtr<Root::Image>& icon, const QEN::StrongPtr<QEN::Abstract>& data, bool closeButton)
{
    NotebookTab tab;
    // A page that holds the notebook would also keep it alive for ever: the tab goes without it.
    bool refused = control && HoldsThis(control.Ptr());
    if (refused)
        QEN::LogError("A notebook's page cannot be the notebook or a control that holds it: " + control->Name);
    else if (control)
        refused = RefuseCycle(*control);
    tab.Control = refused ? nullptr : control;
    tab.Text = text;
    tab.Icon = icon;
    tab.Data = data;
    tab.CloseButton = closeButton;
    tab.Notebook = QEN::StaticCast<Notebook>(GetThis().lock());
    // Stored before AddPage so that the new page and the new tab get the same index.
    Tabs.push_back(tab);
    if (control && !refused) {
        // A control that is a child already is the tab's page where it stands: listed twice, every walk of the
        // children would meet it twice.
        if (std::find(Children.begin(), Children.end(), control) == Children.end())
            Children.push_back(control);
        // Linked even if it was in Children already; a control that has an owner keeps it.
        LinkChild(*control);
        if (!control->OwnerInstance.lock())
            control->OwnerInstance = OwnerInstance.lock();
    }
    if (Handle)
        AddPage(tab);
}

// Destroys the tab's control and drops the record, but leaves the toolkit page alone;
// Func_RemoveTab takes that out first.
void Notebook::Func_DestroyTab(int32_t index)
{
    // An index outside the array, such as -1, is left to RemoveAt's own handling, and no control
    // is destroyed.
    if (index < 0 || size_t(index) >= Tabs.size()) {
        Tabs.RemoveAt(index);
        return;
    }
    // This handle keeps the control alive through its own destruction, even if a script drops the
    // tab meanwhile.
    QEN::StrongPtr<Control> control = Tabs[size_t(index)].Control;
    if (control && Handle)
        control->Func_Destroy();
    // The page's own destruction may have changed the tabs.
    if (size_t(index) < Tabs.size())
        Tabs.RemoveAt(index);
}

void Notebook::Func_RemoveTab(int32_t index)
{
    if (Handle) {
        // The toolkit reports an index it does not have and removes nothing.
        Pages(Handle)->remove_page(index);
    }
    // The page has left the widget by now, so the toolkit no longer shows the control when it is
    // destroyed.
    Func_DestroyTab(index);
}

// Tabs may come from another notebook, so each one's back link is pointed at this one. Like the
// three methods below, this changes the records only and adds no toolkit pages.
void Notebook::Set_Tabs(const QEN::Array<NotebookTab>& tabs)
{
    Tabs = tabs;
    QEN::WeakPtr<Notebook> self = QEN::StaticCast<Notebook>(GetThis().lock());
    for (NotebookTab& tab : Tabs)
        tab.Notebook = self;
}

void Notebook::Func__Add_Tabs(const NotebookTab& tab)
{
    Tabs.push_back(tab);
    Tabs.back().Notebook = QEN::StaticCast<Notebook>(GetThis().lock());
}

void Notebook::Func__InsertAt_Tabs(int32_t index, const NotebookTab& tab)
{
    // InsertAt returns the stored element, so the link is set on the copy in the array and not on
    // the caller's tab.
    Tabs.InsertAt(index, tab).Notebook = QEN::StaticCast<Notebook>(GetThis().lock());
}

void Notebook::Func__SetAt_Tabs(int32_t index, const NotebookTab& tab)
{
    NotebookTab& slot = Tabs.at(index);
    slot = tab;
    // Must follow the assignment, which brings along the link of the source tab.
    slot.Notebook = QEN::StaticCast<Notebook>(GetThis().lock());
}

// ---- Selection ----

int32_t Notebook::Get_SelectedTabIndex()
{
    // A click on a tab changes the widget's selection, so the member is refreshed from it on
    // reading. Without a widget the last stored value counts.
    if (Handle)
        SelectedTabIndex = Pages(Handle)->get_selected();
    return SelectedTabIndex;
}

void Notebook::SelectTab(int32_t index)
{
    // The index is stored unchecked; with a live widget, the next Get_SelectedTabIndex replaces it
    // with what the toolkit really selected.
    SelectedTabIndex = index;
    if (Handle)
        Pages(Handle)->select_page(index);
}

void Notebook::Set_SelectedTabIndex(int32_t index)
{
    SelectTab(index);
}

String Notebook::Get_SelectedTabText()
{
    const int32_t index = Get_SelectedTabIndex();
    // An index below zero or past the last tab gives an empty string. The sign is tested first
    // because -1 cast to size_t would be a huge number.
    return index >= 0 && size_t(index) < Tabs.size() ? Tabs[size_t(index)].Text : String();
}

// The first tab with this text wins when several share it; if none has it, the selection stays.
void Notebook::Set_SelectedTabText(const String& text)
{
    for (size_t i = 0; i < Tabs.size(); ++i) {
        if (Tabs[i].Text == text) {
            SelectTab(int32_t(i));
            return;
        }
    }
}

QEN::StrongPtr<QEN::Abstract> Notebook::Get_SelectedTabData()
{
    const int32_t index = Get_SelectedTabIndex();
    return index >= 0 && size_t(index) < Tabs.size() ? Tabs[size_t(index)].Data : nullptr;
}

void Notebook::Set_SelectedTabData(const QEN::StrongPtr<QEN::Abstract>& data)
{
    for (size_t i = 0; i < Tabs.size(); ++i) {
        // Compares objects, not contents. Null data selects the first tab that has none.
        if (Tabs[i].Data.Ptr() == data.Ptr()) {
            SelectTab(int32_t(i));
            return;
        }
    }
}

// ---- Copies and the stored form ----

void Notebook::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const bool writing = serial->IsWriting();
    serial->Serialize("TabDirection", Root::EnumNames_Direction4, &TabDirection, 0);
    {
        // The notebook itself is the domain while its tabs are serialized, and the earlier domain
        // is put back for the members that follow.
        QEN::StrongPtr<QEN::Abstract> domain = serial->GetDomain();
        serial->SetDomain(GetThis().lock());
        serial->SerializeConnection("Tabs", &Tabs);
        serial->SetDomain(domain);
    }
    serial->Serialize("CloseButtons", &CloseButtons, false);
    bool restyle = SerializeStyleMember(*serial, "TabColor", TabColor, m__Override_TabColor);
    // With |= each call runs even when restyle is already true; a short-circuiting || would leave
    // the later colours unread.
    restyle |= SerializeStyleMember(*serial, "SelectedTabColor", SelectedTabColor, m__Override_SelectedTabColor);
    restyle |= SerializeStyleMember(*serial, "SelectedTextColor", SelectedTextColor, m__Override_SelectedTextColor);
    restyle |= SerializeStyleMember(*serial, "ArrowColor", ArrowColor, m__Override_ArrowColor);
    restyle |= SerializeStyleMember(*serial, "BorderLightColor", BorderLightColor, m__Override_BorderLightColor);
    restyle |= SerializeStyleMember(*serial, "BorderDarkColor", BorderDarkColor, m__Override_BorderDarkColor);
    const Root::FontParameters defaultFont;
    serial->SerializeMember("SelectedFont", &SelectedFont, &defaultFont);
    // Writing asks the widget for the current selection. Reading starts from the stored index, so
    // only a different value in the data selects a tab, and the tabs have been read by then.
    int32_t selected = writing ? Get_SelectedTabIndex() : SelectedTabIndex;
    serial->Serialize("SelectedTabIndex", &selected, 0);
    if (!writing && selected != SelectedTabIndex)
        Set_SelectedTabIndex(selected);
    serial->SerializePointer("Event_Changed", &evt_Changed, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    serial->SerializePointer("Event_Removed", &evt_Removed, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    Control::Serialize(serial);
    // Comes after Control::Serialize, which handles the inherited colours, so one restyle covers
    // them as well.
    if (restyle)
        Restyle();
}

void Notebook::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Notebook*>(QEN::CheckPointer(other));
    if (source && source != this) {
        // The widget and its icons stay this notebook's own.
        std::vector<RFImage::Raster> icons = mIcons;
        *this = *source;
        mIcons = icons;
    } else {
        Control::Overwrite(other);
    }
}

// After a copy both notebooks point to the same scripts; cloning them separates the two.
void Notebook::CopyEvents()
{
    Control::CopyEvents();
    if (evt_Changed)
        evt_Changed = QEN::StaticCast<Root::Script>(evt_Changed->AbstractClone());
    if (evt_Removed)
        evt_Removed = QEN::StaticCast<Root::Script>(evt_Removed->AbstractClone());
}

bool Notebook::operator==(const Notebook& other) const
{
    // The override flags count too, so equal colours with different flags make the notebooks
    // unequal. The last selected data is compared by identity, with expired data equal to null.
    // Event scripts, icons and the native font are left out.
    return Control::operator==(other) && TabDirection == other.TabDirection && Tabs == other.Tabs
        && CloseButtons == other.CloseButtons && TabColor == other.TabColor
        && m__Override_TabColor == other.m__Override_TabColor && SelectedTabColor == other.SelectedTabColor
        && m__Override_SelectedTabColor == other.m__Override_SelectedTabColor
        && SelectedTextColor == other.SelectedTextColor
        && m__Override_SelectedTextColor == other.m__Override_SelectedTextColor && ArrowColor == other.ArrowColor
        && m__Override_ArrowColor == other.m__Override_ArrowColor && BorderLightColor == other.BorderLightColor
        && m__Override_BorderLightColor == other.m__Override_BorderLightColor
        && BorderDarkColor == other.BorderDarkColor && m__Override_BorderDarkColor == other.m__Override_BorderDarkColor
        && SelectedFont == other.SelectedFont && SelectedTabIndex == other.SelectedTabIndex
        && LastSelectedTabIndex == other.LastSelectedTabIndex && LastSelectedTabText == other.LastSelectedTabText
        && LastSelectedTabData.lock().Ptr() == other.LastSelectedTabData.lock().Ptr();
}

} // namespace GUI
