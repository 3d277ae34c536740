// Menu entries: values stored and, while a menu bar has built the entry's item, Checked, Visible and Enabled kept
// in step with it; the pop-up context menu; the stored form and copies.
#include "API/GUI/Menu.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/Menubar.h"
#include "API/GUI/ToolbarTool.h"
#include "API/GUI/Window.h"
#include "API/Root/resources/Image.h"
#include "API/Root/script/Script.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Root/RootEnums.gen.h"
#include "Toolkit/Menu.h"

namespace GUI {

namespace {

constexpr const char* kNoOwner = "Can't display a pop-up menu without it having an owner.";
constexpr const char* kNullEntry = "Cannot add a null menu to a menu.";

// The bar that shows context menus; each Show replaces it.
QEN::StrongPtr<Menubar>& PopupMenubar()
{
    static QEN::StrongPtr<Menubar> bar;
    return bar;
}

} // namespace

QEN::StrongPtr<Menu> Menu::Func__New()
{
    QEN::StrongPtr<Menu> menu = QEN::NewPtr<Menu>();
    menu->Constructor();
    menu->PostInit();
    return menu;
}

Menu::Menu(const Menu& other)
    : Root::Instance(other)
{
    CopyValues(other);
}

Menu::~Menu()
{
    SetNativeItem(nullptr);
}

void Menu::CopyValues(const Menu& other)
{
    Style = other.Style;
    Text = other.Text;
    Icon = other.Icon;
    MenuID = other.MenuID;
    Data = other.Data;
    Checked = other.Checked;
    Visible = other.Visible;
    Enabled = other.Enabled;
    Menus = other.Menus;
    ParentMenubar = other.ParentMenubar;
    ParentMenu = other.ParentMenu;
    evt_Clicked = other.evt_Clicked;
}

void Menu::SetNativeItem(Toolkit::gui_menu* item, const QEN::StrongPtr<Root::Image>& icon)
{
    if (m_nativeItem && m_nativeItem != item)
        delete m_nativeItem;
    m_nativeItem = item;
    m_renderedIcon = item ? icon : nullptr;
}

// ---- Values that reach the toolkit item ----

bool Menu::Get_Checked()
{
    if (m_nativeItem)
        Checked = m_nativeItem->is_checked();
    return Checked;
}

void Menu::Set_Checked(bool checked)
{
    Checked = checked;
    if (m_nativeItem)
        m_nativeItem->set_checked(checked);
}

bool Menu::Get_Visible()
{
    if (m_nativeItem)
        Visible = m_nativeItem->is_visible();
    return Visible;
}

void Menu::Set_Visible(bool visible)
{
    Visible = visible;
    if (m_nativeItem)
        m_nativeItem->set_visible(visible);
}

bool Menu::Get_Enabled()
{
    if (m_nativeItem)
        Enabled = m_nativeItem->is_enabled();
    return Enabled;
}

void Menu::Set_Enabled(bool enabled)
{
    Enabled = enabled;
    if (m_nativeItem)
        m_nativeItem->enable(enabled);
}

// ---- Entries ----

void Menu::Func__Add_Menus(const MenuHandle& menu)
{
    // A script's empty handle would stop the player further on: it is refused here.
    if (!menu) {
        QEN::LogError(kNullEntry);
        return;
    }
    Menus.push_back(menu);
    menu->ParentMenubar = nullptr;
    menu->ParentMenu = GetThis();
}

void Menu::Func__Insert_Menus(const MenuHandle& existing, const MenuHandle& menu)
{
    for (int32_t index = 0; index < Func__Size_Menus(); ++index) {
        if (Menus.at(index).Ptr() == existing.Ptr()) {
            Func__InsertAt_Menus(index, menu);
            return;
        }
    }
}

void Menu::Func__SetAt_Menus(int32_t index, const MenuHandle& menu)
{
    Menus.at(index) = menu;
}

void Menu::Func__SetBackAt_Menus(int32_t index, const MenuHandle& menu)
{
    Func__SetAt_Menus(Func__Size_Menus() - 1 - index, menu);
}

void Menu::Func__Remove_Menus(const MenuHandle& menu)
{
    for (int32_t index = 0; index < Func__Size_Menus(); ++index) {
        if (Menus.at(index).Ptr() == menu.Ptr()) {
            Func__RemoveAt_Menus(index);
            return;
        }
    }
}

// ---- Context menu ----

void Menu::Func_Show(const QEN::StrongPtr<Window>& window, const Root::Vector2& position)
{
    QEN::StrongPtr<Menubar>& popup = PopupMenubar();
    popup = Menubar::Func__New();
    QEN::StrongPtr<Root::Instance> owner = OwnerInstance.lock();
    for (QEN::StrongPtr<Menu> menu = GetThis().lock(); !owner && menu; menu = menu->ParentMenu.lock()) {
        if (QEN::StrongPtr<Menubar> bar = menu->ParentMenubar.lock()) {
            owner = bar->OwnerInstance.lock();
            if (!owner)
                owner = QEN::StaticCast<Root::Instance>(bar->Get_Window().lock());
            break;
        }
    }
    if (!owner) {
        QEN::LogError(kNoOwner);
        return;
    }
    popup->OwnerInstance = owner;
    popup->Set_Popup(true);
    QEN::Array<MenuHandle> clones;
    for (const MenuHandle& entry : Menus) {
        // Empty entries cannot be shown; they are left out.
        if (!entry)
            continue;
        MenuHandle clone = QEN::StaticCast<Menu>(entry->AbstractClone());
        clone->OwnerInstance = owner;
        clones.push_back(clone);
    }
    // The bar is held through the run: a handler may show another menu, which replaces the static one.
    QEN::StrongPtr<Menubar> shown = popup;
    shown->Set_Menus(clones);
    shown->Func_Show(window, position);
}

// ---- Owner queries ----

QEN::StrongPtr<Root::Resource> Menu::Get_OwnerResource() const
{
    if (QEN::StrongPtr<Menubar> bar = ParentMenubar.lock())
        return bar->Get_OwnerResource();
    if (QEN::StrongPtr<Menu> parent = ParentMenu.lock())
        return parent->Get_OwnerResource();
    return nullptr;
}

QEN::Engine* Menu::GetOwnerEngine() const
{
    if (QEN::StrongPtr<Menubar> bar = ParentMenubar.lock())
        return bar->GetOwnerEngine();
    if (QEN::StrongPtr<Menu> parent = ParentMenu.lock())
        return parent->GetOwnerEngine();
    return nullptr;
}

bool Menu::IsFrozen() const
{
    if (QEN::StrongPtr<Menubar> bar = ParentMenubar.lock())
        return bar->IsFrozen();
    if (QEN::StrongPtr<Menu> parent = ParentMenu.lock())
        return parent->IsFrozen();
    return false;
}

// ---- Stored form and copies ----

void Menu::Serialize(QEN::Serial* serial)
{
    serial->SetThis(GetThis().lock());
    const bool writing = serial->IsWriting();
    int32_t style = int32_t(Style);
    serial->Serialize("Style", EnumNames_MenuStyle, &style, 0);
    Style = Enum_MenuStyle(style);
    String text = Text;
    serial->Serialize("Text", &text, String());
    if (!writing && text != Text)
        Set_Text(text);
    QEN::WeakPtr<QEN::Abstract> icon = Icon.lock();
    bool flagged = false;
    serial->SerializeResource("Icon", &icon, Root::NodeOf(Root::Image::sType), String(), &flagged, false);
    QEN::StrongPtr<QEN::Abstract> read = icon.lock();
    if (!writing && (read.Ptr() != Icon.lock().Ptr() || flagged))
        Set_Icon(dynamic_cast<Root::Image*>(read.Ptr()) ? QEN::StaticCast<Root::Image>(read) : nullptr);
    serial->Serialize("MenuID", &MenuID, -1);
    bool checked = writing ? Get_Checked() : Checked;
    serial->Serialize("Checked", &checked, false);
    if (!writing && checked != Checked)
        Set_Checked(checked);
    bool visible = writing ? Get_Visible() : Visible;
    serial->Serialize("Visible", &visible, true);
    if (!writing && visible != Visible)
        Set_Visible(visible);
    bool enabled = writing ? Get_Enabled() : Enabled;
    serial->Serialize("Enabled", &enabled, true);
    if (!writing && enabled != Enabled)
        Set_Enabled(enabled);
    serial->SerializePointer("Event_Clicked", &evt_Clicked, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    if (writing) {
        serial->SerializeChildren("Menus", &Menus, Root::NodeOf(Menu::sType), &Menu::NewAbstract);
    } else {
        QEN::Array<MenuHandle> entries = Menus;
        serial->SerializeChildren("Menus", &entries, Root::NodeOf(Menu::sType), &Menu::NewAbstract);
        bool changed = entries.size() != Menus.size();
        for (size_t i = 0; !changed && i < entries.size(); ++i)
            changed = entries[i].Ptr() != Menus[i].Ptr();
        if (changed)
            Set_Menus(entries);
    }
    if (serial->IsParenting()) {
        ParentMenubar = serial->GetParent<Menubar>();
        ParentMenu = serial->GetParent<Menu>();
    }
    Root::Instance::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> Menu::AbstractClone() const
{
    QEN::StrongPtr<Menu> copy = QEN::NewPtr<Menu>(*this);
    copy->Menus.clear();
    for (const MenuHandle& entry : Menus) {
        if (entry)
            copy->Func__Add_Menus(QEN::StaticCast<Menu>(entry->AbstractClone()));
    }
    Root::Instance::CloneFrom(copy.Ptr(), *this);
    copy->Root::Instance::PostInit();
    return copy;
}

void Menu::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Menu*>(other.Ptr());
    if (!source || source == this)
        return;
    Root::Instance::operator=(*source);
    CopyValues(*source);
}

void Menu::CopyEvents()
{
    Root::Instance::CopyEvents();
    if (evt_Clicked)
        evt_Clicked = QEN::StaticCast<Root::Script>(evt_Clicked->AbstractClone());
}

bool Menu::operator==(const Menu& other) const
{
    if (!(Root::Instance::operator==(other) && Style == other.Style && m_nativeItem == other.m_nativeItem
            && Text == other.Text && Icon.lock().Ptr() == other.Icon.lock().Ptr() && MenuID == other.MenuID
            && SameItemData(Data, other.Data) && Checked == other.Checked && Visible == other.Visible
            && Enabled == other.Enabled && Menus.size() == other.Menus.size()))
        return false;
    for (size_t i = 0; i < Menus.size(); ++i) {
        if (!SameItemData(Menus[i], other.Menus[i]))
            return false;
    }
    return true;
}

} // namespace GUI
