// Menu entries: values stored and, while a menu bar has built the entry's item, Checked, Visible and Enabled kept
// in step with it; the pop-up context menu; the stored form and copies.
#include "API/GUI/Menu.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/MenuInternal.h"
#include "API/GUI/Menubar.h"
#include "API/GUI/ToolbarTool.h"
#include "API/GUI/Window.h"
#include "API/Root/resources/Image.h"
#include "API/Root/script/Script.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Root/RootEnums.gen.h"
#include "Toolkit/Menu.h"

#include <set>
#include <vector>

namespace GUI {

namespace {

constexpr const char* kNoOwner = "Can't display a pop-up menu without it having an owner.";
constexpr const char* kNullEntry = "Cannot add a null menu to a menu.";

constexpr const char* kRing = ": the menu would contain itself.";

// The bar that shows context menus; each Show replaces it.
QEN::StrongPtr<Menubar>& PopupMenubar()
{
    static QEN::StrongPtr<Menubar> bar;
    return bar;
}

String MenuName(const Menu& menu)
{
    return "'" + menu.Name + "'";
}

// Follows a chain of parent menus one link at a time and tells when it comes back to one it passed (Brent's method),
// so a walk up the links ends even where they were made circular.
class ChainGuard {
public:
    // False when the menu was met before on this chain.
    bool Step(const Menu* at)
    {
        if (m_mark && at == m_mark)
            return false;
        if (++m_length == m_power) {
            m_mark = at;
            m_power *= 2;
            m_length = 0;
        }
        return true;
    }

private:
    const Menu* m_mark = nullptr;
    size_t m_power = 1;
    size_t m_length = 0;
};

// The pairs of entries an outer comparison still has to compare: comparing two menus compares their entries with
// their types' equality, which compares theirs, so the pairs wait here instead of nesting on the stack. A pair met
// again is compared once.
struct EntryPairs {
    std::vector<std::pair<QEN::StrongPtr<QEN::Abstract>, QEN::StrongPtr<QEN::Abstract>>> pending;
    std::set<std::pair<const void*, const void*>> met;
};
thread_local EntryPairs* g_pendingPairs = nullptr;

} // namespace

QEN::StrongPtr<Menu> Menu::Func__New()
{
    QEN::StrongPtr<Menu> menu = QEN::NewPtr<Menu>();
    menu->Constructor();
    menu->PostInit();
    return menu;
}

Menu::Menu() = default;

Menu::Menu(const Menu& other)
    : Root::Instance(other)
{
    CopyValues(other);
}

Menu::~Menu()
{
    // The item goes first, before the entries and theirs.
    m_built.Set(nullptr);
    // The entries this menu holds the last handle of go here, one after another: each gives up its own entries
    // first, so that no destructor runs inside another and a deep chain does not take the stack with it.
    std::vector<MenuHandle> going(Menus.begin(), Menus.end());
    Menus.clear();
    while (!going.empty()) {
        MenuHandle entry = std::move(going.back());
        going.pop_back();
        if (entry && entry.UseCount() == 1) {
            for (MenuHandle& below : entry->Menus)
                going.push_back(std::move(below));
            entry->Menus.clear();
        }
    }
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
    m_built.Set(item, icon);
}

// ---- Values that reach the toolkit item ----

bool Menu::Get_Checked()
{
    return m_built.ReadBack(Checked, &Toolkit::gui_menu::is_checked);
}

void Menu::Set_Checked(bool checked)
{
    m_built.PassOn(Checked, checked, &Toolkit::gui_menu::set_checked);
}

bool Menu::Get_Visible()
{
    return m_built.ReadBack(Visible, &Toolkit::gui_menu::is_visible);
}

void Menu::Set_Visible(bool visible)
{
    m_built.PassOn(Visible, visible, &Toolkit::gui_menu::set_visible);
}

bool Menu::Get_Enabled()
{
    return m_built.ReadBack(Enabled, &Toolkit::gui_menu::is_enabled);
}

void Menu::Set_Enabled(bool enabled)
{
    m_built.PassOn(Enabled, enabled, &Toolkit::gui_menu::enable);
}

// ---- Entries ----

bool Menu::RefuseRing(const Menu& entry) const
{
    bool ring = &entry == this;
    // Down the entries of the entry: this menu must not be one of them.
    if (!ring && m_heldAsEntry) {
        ring = !WalkMenuTree(entry.Menus,
            [this](const MenuVisit& visit) { return visit.menu.Ptr() == this ? MenuWalk::Stop : MenuWalk::Into; });
    }
    if (ring)
        QEN::LogError("Cannot add " + MenuName(entry) + " as an entry of " + MenuName(*this) + kRing);
    return ring;
}

void Menu::Set_Menus(const QEN::Array<MenuHandle>& menus)
{
    // The new list may share elements with the old one: it is taken whole before anything changes.
    QEN::Array<MenuHandle> kept;
    for (const MenuHandle& entry : QEN::Array<MenuHandle>(menus)) {
        if (entry && RefuseRing(*entry))
            continue;
        if (entry)
            entry->m_heldAsEntry = true;
        kept.push_back(entry);
    }
    Menus = kept;
}

void Menu::Func__Add_Menus(const MenuHandle& menu)
{
    // A script's empty handle would stop the player further on: it is refused here.
    if (!menu) {
        QEN::LogError(kNullEntry);
        return;
    }
    if (RefuseRing(*menu))
        return;
    Menus.push_back(menu);
    menu->m_heldAsEntry = true;
    menu->ParentMenubar = nullptr;
    menu->ParentMenu = GetThis();
    m_namedAsParent = true;
}

void Menu::Func__InsertAt_Menus(int32_t index, const MenuHandle& menu)
{
    if (menu && RefuseRing(*menu))
        return;
    Menus.InsertAt(index, menu);
    if (menu)
        menu->m_heldAsEntry = true;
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
    if (menu && RefuseRing(*menu))
        return;
    if (index >= 0 && size_t(index) < Menus.size() && menu)
        menu->m_heldAsEntry = true;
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

// ---- Parent links ----

bool Menu::IsParentOf(const QEN::StrongPtr<Menu>& menu) const
{
    ChainGuard guard;
    for (QEN::StrongPtr<Menu> at = menu; at && guard.Step(at.Ptr()); at = at->ParentMenu.lock()) {
        if (at.Ptr() == this)
            return true;
    }
    return false;
}

void Menu::Set_ParentMenu(const QEN::WeakPtr<Menu>& menu)
{
    QEN::StrongPtr<Menu> target = menu.lock();
    // A parent at or below this menu would close the chain of parents into a ring.
    if (target && (target.Ptr() == this || (m_namedAsParent && IsParentOf(target)))) {
        QEN::LogError("Cannot make " + MenuName(*target) + " the parent of " + MenuName(*this) + kRing);
        return;
    }
    ParentMenu = menu;
    if (target)
        target->m_namedAsParent = true;
}

QEN::StrongPtr<Menubar> Menu::NearestMenubar() const
{
    if (QEN::StrongPtr<Menubar> bar = ParentMenubar.lock())
        return bar;
    ChainGuard guard;
    guard.Step(this);
    for (QEN::StrongPtr<Menu> at = ParentMenu.lock(); at && guard.Step(at.Ptr()); at = at->ParentMenu.lock()) {
        if (QEN::StrongPtr<Menubar> bar = at->ParentMenubar.lock())
            return bar;
    }
    return nullptr;
}

// ---- Context menu ----

void Menu::Func_Show(const QEN::StrongPtr<Window>& window, const Root::Vector2& position)
{
    QEN::StrongPtr<Menubar>& popup = PopupMenubar();
    popup = Menubar::Func__New();
    QEN::StrongPtr<Root::Instance> owner = OwnerInstance.lock();
    if (!owner) {
        if (QEN::StrongPtr<Menubar> bar = NearestMenubar()) {
            owner = bar->OwnerInstance.lock();
            if (!owner)
                owner = QEN::StaticCast<Root::Instance>(bar->Get_Window().lock());
        }
    }
    if (!owner) {
        QEN::LogError(kNoOwner);
        return;
    }
    popup->OwnerInstance = owner;
    popup->Set_Popup(true);
    QEN::Array<MenuHandle> clones;
    MenuCloner cloner;
    for (const MenuHandle& entry : QEN::Array<MenuHandle>(Menus)) {
        // Empty entries cannot be shown; they are left out.
        if (!entry)
            continue;
        MenuHandle clone = cloner.Clone(*entry);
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
    QEN::StrongPtr<Menubar> bar = NearestMenubar();
    return bar ? bar->Get_OwnerResource() : nullptr;
}

QEN::Engine* Menu::GetOwnerEngine() const
{
    QEN::StrongPtr<Menubar> bar = NearestMenubar();
    return bar ? bar->GetOwnerEngine() : nullptr;
}

bool Menu::IsFrozen() const
{
    QEN::StrongPtr<Menubar> bar = NearestMenubar();
    return bar && bar->IsFrozen();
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
        if (QEN::StrongPtr<Menu> parent = ParentMenu.lock())
            parent->m_namedAsParent = true;
    }
    Root::Instance::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> Menu::AbstractClone() const
{
    MenuCloner cloner;
    return cloner.Clone(*this);
}

void Menu::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Menu*>(other.Ptr());
    if (!source || source == this)
        return;
    // Nothing is copied when the other menu's entries would make this one contain itself.
    for (const MenuHandle& entry : source->Menus) {
        if (entry && RefuseRing(*entry))
            return;
    }
    Root::Instance::operator=(*source);
    CopyValues(*source);
    for (const MenuHandle& entry : Menus) {
        if (entry)
            entry->m_heldAsEntry = true;
    }
}

void Menu::CopyEvents()
{
    Root::Instance::CopyEvents();
    if (evt_Clicked)
        evt_Clicked = QEN::StaticCast<Root::Script>(evt_Clicked->AbstractClone());
}

bool Menu::operator==(const Menu& other) const
{
    // The outermost comparison takes the pairs of entries the nested ones leave, until one differs or none is left.
    if (g_pendingPairs)
        return SameFields(other);
    EntryPairs pairs;
    g_pendingPairs = &pairs;
    struct Reset {
        ~Reset() { g_pendingPairs = nullptr; }
    } reset;
    bool same = SameFields(other);
    while (same && !pairs.pending.empty()) {
        const auto [a, b] = pairs.pending.back();
        pairs.pending.pop_back();
        same = SameItemData(a, b);
    }
    return same;
}

bool Menu::SameFields(const Menu& other) const
{
    if (!(Root::Instance::operator==(other) && Style == other.Style && m_built.Get() == other.m_built.Get()
            && Text == other.Text && Icon.lock().Ptr() == other.Icon.lock().Ptr() && MenuID == other.MenuID
            && SameItemData(Data, other.Data) && Checked == other.Checked && Visible == other.Visible
            && Enabled == other.Enabled && Menus.size() == other.Menus.size()))
        return false;
    for (size_t i = 0; i < Menus.size(); ++i) {
        const MenuHandle& a = Menus[i];
        const MenuHandle& b = other.Menus[i];
        if (a.Ptr() == b.Ptr())
            continue;
        if (!a || !b)
            return false;
        if (g_pendingPairs->met.emplace(a.Ptr(), b.Ptr()).second)
            g_pendingPairs->pending.emplace_back(a, b);
    }
    return true;
}

} // namespace GUI
