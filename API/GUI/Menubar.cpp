// Menu bars: the toolkit items of the menu tree with their tinted, scaled icons, the window bar and the pop-up, the
// stored form and copies.
#include "API/GUI/Menubar.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/MenuEventHandler.h"
#include "API/GUI/MenuInternal.h"
#include "API/GUI/ToolbarIcons.h"
#include "API/GUI/ToolbarTool.h"
#include "API/GUI/Window.h"
#include "API/Root/resources/Image.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/RunFunctions.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/NumberCast.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"
#include "Root/RootEnums.gen.h"
#include "Toolkit/Menu.h"
#include "Toolkit/MenuBar.h"
#include "Toolkit/PopupMenu.h"
#include "Toolkit/Sizer.h"

#include <memory>
#include <unordered_set>

namespace GUI {

namespace {

constexpr const char* kMenusSource = "api/gui/gui/menubar/property_menus";
constexpr int32_t kMenusLine = 110;
constexpr const char* kNotPopup
    = "Window menu bar cannot be shown as popup context menu without Popup property set to true.";
constexpr const char* kNullMenu = "Cannot add a null menu to a menu bar.";
// The owner-drawn menu bar has no window: a bar given the Custom theme, also through a rule for every control, would
// be gone without a word.
constexpr const char* kCustomBarHidden = "\" is not shown: a menu bar with the Custom theme draws nothing. Give it "
                                         "the System theme (Theme=\"System\", or a later stylesheet rule "
                                         "GUI.Menubar { Theme: System }).";

// Submenus win over the style: an entry with Style E_Checkbox and one menu below it becomes
// gui_menu_submenu, not gui_menu_check, and loses its check box. A style without a case of its own
// gives a plain command.
int32_t ToolkitEntryKind(const Menu& entry)
{
    if (!entry.Menus.empty())
        return Toolkit::gui_menu_submenu;
    switch (entry.Style) {
    case Menu::Enum_MenuStyle::E_Checkbox:
        return Toolkit::gui_menu_check;
    case Menu::Enum_MenuStyle::E_RadioGroup:
        return Toolkit::gui_menu_radio;
    case Menu::Enum_MenuStyle::E_Separator:
        return Toolkit::gui_menu_separator;
    default:
        return Toolkit::gui_menu_command;
    }
}

// Func_Create and Func_Show both take their flag from here, so the window bar and the pop-up agree
// on what owner-drawn means.
uint32_t MenuStyleBits(bool ownerDrawn)
{
    return ownerDrawn ? 0x80000000u : 0u;
}

} // namespace

QEN::StrongPtr<Menubar> Menubar::Func__New()
{
    QEN::StrongPtr<Menubar> bar = QEN::NewPtr<Menubar>();
    bar->Constructor();
    bar->PostInit();
    return bar;
}

// Scripts may hold the menus longer than the bar, so they must not keep pointers to its toolkit
// items.
Menubar::~Menubar()
{
    ReleaseItems();
}

// ---- Creation ----

void Menubar::Func_Create()
{
    if (ReplaceWidget())
        return;
    // The connect call below gets the address of this member, so it must be filled first.
    mEventSelf = GetThis();
    if (Popup) {
        // A pop-up exists only while shown; a frozen one stands in the tree as an empty placeholder.
        if (!IsFrozen())
            return;
        // The placeholder is a sizer, not a pop-up menu. Code that casts Handle to gui_popupmenu
        // must therefore rule out a frozen pop-up first, as BuildMenuItems and BuildMenuItem do.
        AdoptWidget(std::make_unique<Toolkit::gui_sizer>(1u, 1).release(), 0);
    } else {
        const bool custom = CurrentTheme == Enum_ControlTheme::E_Custom;
        // The warning comes once per stay in the Custom theme: a second creation with Custom is
        // silent, but one creation with another theme, or while frozen, clears the flag and the
        // next Custom creation warns again.
        if (custom && !IsFrozen() && !m_hiddenReported) {
            QEN::StrongPtr<Root::Instance> owner = OwnerInstance.lock();
            const String owned = owner && owner.Ptr() != this ? owner->Name + "." + Name : Name;
            QEN::LogWarning("The menu bar \"" + owned + kCustomBarHidden);
        }
        m_hiddenReported = custom && !IsFrozen();
        const uint32_t bits = MenuStyleBits(IsFrozen() || custom);
        AdoptWidget(std::make_unique<Toolkit::gui_menubar>(int32_t(bits)).release(), bits);
        // Set_Menus assigns its argument to Menus, so it gets a copy rather than a reference to
        // the member itself. It builds only when Handle is set, hence after AdoptWidget.
        Set_Menus(QEN::Array<MenuHandle>(Menus));
    }
    Handle->connect(&MenuEventHandlerInstance(), &mEventSelf, false, true);
    CreateBase();
}

void Menubar::Func_Destroy()
{
    ReleaseItems();
    Control::Func_Destroy();
}

// The window bar and the pop-up are different toolkit widgets, so a live bar is created anew, even
// when the value stays the same. Without a widget only the flag changes.
void Menubar::Set_Popup(bool popup)
{
    Popup = popup;
    if (Handle)
        Func_Recreate();
}

// Runs backwards because a parent is built before its submenus, so the deepest items are let go
// first. An entry that has died is skipped, and so is one that has since received another item: if
// a second bar built the same menu, its newer item stays attached.
void Menubar::ReleaseItems()
{
    for (auto it = m_built.items.rbegin(); it != m_built.items.rend(); ++it) {
        QEN::StrongPtr<Menu> entry = it->first.lock();
        if (entry && entry->GetNativeItem() == it->second)
            entry->SetNativeItem(nullptr);
    }
    m_built.items.clear();
}

// ---- Menus ----

void Menubar::Set_Menus(const QEN::Array<MenuHandle>& menus)
{
    // Without a widget the array is only stored, and Func_Create or Func_Show builds it later.
    Menus = menus;
    if (!Handle)
        return;
    // The earlier tree leaves the toolkit menu before the new one is built.
    ReleaseItems();
    BuildMenuItems();
}

void Menubar::BuildMenuItems()
{
    // A frozen pop-up has only the sizer as its widget, which cannot take entries.
    if (!Handle || (Popup && Frozen))
        return;
    // A menu held in several places gets its item where it is met first.
    WalkMenuTree(QEN::Array<MenuHandle>(Menus), [this](const MenuVisit& visit) {
        // Checked again for each entry, since without the widget there is nothing to add the rest
        // of the tree to.
        if (!Handle)
            return MenuWalk::Stop;
        if (visit.depth > Toolkit::gui_menu::max_depth) {
            QEN::LogError("Cannot build the menu " + ("'" + visit.menu->Name + "'") + " inside '"
                + (visit.parent ? visit.parent->Name : Name) + "': menus nest at most "
                + std::to_string(Toolkit::gui_menu::max_depth) + " deep.");
            // Over skips this entry together with everything below it, while the walk goes on with
            // the entries beside it.
            return MenuWalk::Over;
        }
        BuildMenuItem(visit.menu, visit.parent);
        return MenuWalk::Into;
    });
}

// Makes one toolkit item, adds it under the item of its parent, and records it for ReleaseItems.
// The parent must have been built already, because its native item is looked up here; the walk in
// BuildMenuItems sees to that.
void Menubar::BuildMenuItem(const MenuHandle& entry, Menu* parent)
{
    if (!entry || !Handle || (Popup && Frozen))
        return;
    // The late icon callback below captures these values, so an icon that loads later gets the
    // tint and scale of the build its item belongs to.
    const Root::ImageParameters parameters = IconParameters(IconTintColor, IconScale);
    QEN::StrongPtr<Root::Image> image = PrepareIconImage(entry->Icon);
    QEN::StrongPtr<Root::Image> rendered = RenderIcon(image, parameters);
    auto made = std::make_unique<Toolkit::gui_menu>(ToolkitEntryKind(*entry), entry->Text, IconPixels(rendered), 0);
    // The entry's state is read before SetNativeItem gives it the new item, and is applied to that
    // item further down.
    const bool checked = entry->Get_Checked();
    const bool enabled = entry->Get_Enabled();
    const bool visible = entry->Get_Visible();
    // From here the unique_ptr no longer frees the item; the raw pointer goes to the toolkit menu,
    // the entry and m_built.
    Toolkit::gui_menu* item = made.release();
    // A top entry has no parent and passes null, which puts it at the first level.
    Toolkit::gui_menu* parentItem = parent ? parent->GetNativeItem() : nullptr;
    // Popup decides which type Handle really has, so the flag must not change without the widget
    // being replaced; Set_Popup recreates it for that reason.
    if (Popup)
        static_cast<Toolkit::gui_popupmenu*>(Handle)->add_entry(item, parentItem);
    else
        static_cast<Toolkit::gui_menubar*>(Handle)->add_entry(item, parentItem);
    entry->SetNativeItem(item, rendered);
    m_built.items.emplace_back(entry, item);
    entry->OwnerInstance = OwnerInstance;
    if (!enabled)
        item->enable(false);
    if (!visible)
        item->set_visible(false);
    // Items connect to the same handler as the bar and carry the bar, not the entry, as their
    // event owner.
    mEventSelf = GetThis();
    item->connect(&MenuEventHandlerInstance(), &mEventSelf, false, true);
    if (checked)
        item->set_checked(true);
    // The callback holds weak handles, so a slow image keeps neither the bar nor the menu alive.
    if (image && !image->Get_Finished()) {
        // The item takes its image when the image has loaded, if it is still the entry's item then.
        QEN::WeakPtr<Menubar> self = GetThis();
        QEN::WeakPtr<Menu> weakEntry = entry;
        WhenIconReady(kMenusSource, kMenusLine, image,
            [self, weakEntry, parameters, item](const QEN::StrongPtr<Root::Image>& ready) {
                QEN::StrongPtr<Menubar> bar = self.lock();
                QEN::StrongPtr<Menu> waiting = weakEntry.lock();
                // The captured item pointer may be stale by now, so it is only compared until this
                // test proves that it is still the entry's current item. A rebuild in the meantime
                // gives the entry another item and ends the callback here.
                if (!bar || !bar->Handle || !waiting || waiting->GetNativeItem() != item)
                    return;
                if (QEN::StrongPtr<Root::Image> late = RenderIcon(ready, parameters)) {
                    waiting->SetRenderedIcon(late);
                    item->set_image(IconPixels(late));
                }
            });
    }
}

// Edits the array and the parent links only. A bar that is already created shows the new menu
// after its next build, through Set_Menus or RenderIconsAgain. The other list edits below do not
// touch the toolkit menu either.
void Menubar::Func__Add_Menus(const MenuHandle& menu)
{
    // A script's empty handle would stop the player further on: it is refused here.
    if (!menu) {
        QEN::LogError(kNullMenu);
        return;
    }
    Menus.push_back(menu);
    menu->ParentMenubar = GetThis();
    menu->ParentMenu = nullptr;
}

// The new menu goes before the first entry that is the same object: with A, B and existing B, the
// index is 1 and the result is A, new, B. If the entry is not found, nothing is inserted.
void Menubar::Func__Insert_Menus(const MenuHandle& existing, const MenuHandle& menu)
{
    for (int32_t index = 0; index < Func__Size_Menus(); ++index) {
        if (Menus.at(index).Ptr() == existing.Ptr()) {
            Func__InsertAt_Menus(index, menu);
            return;
        }
    }
}

void Menubar::Func__SetAt_Menus(int32_t index, const MenuHandle& menu)
{
    Menus.at(index) = menu;
}

// Counts from the end: with three menus, index 0 means position 2 and index 2 means position 0.
void Menubar::Func__SetBackAt_Menus(int32_t index, const MenuHandle& menu)
{
    Func__SetAt_Menus(Func__Size_Menus() - 1 - index, menu);
}

// Only the first match goes; a menu listed twice keeps its second place. Returning at once also
// avoids walking on over shifted positions.
void Menubar::Func__Remove_Menus(const MenuHandle& menu)
{
    for (int32_t index = 0; index < Func__Size_Menus(); ++index) {
        if (Menus.at(index).Ptr() == menu.Ptr()) {
            Func__RemoveAt_Menus(index);
            return;
        }
    }
}

QEN::Array<Menubar::MenuHandle> Menubar::CollectMenus() const
{
    // Every menu once, where the search would meet it first: the top entries, then the menus below each in turn.
    QEN::Array<MenuHandle> found;
    // Both passes run over this copy, so they see the same top entries.
    const QEN::Array<MenuHandle> tops = Menus;
    WalkMenuTree(tops, [&](const MenuVisit& visit) {
        found.push_back(visit.menu);
        return MenuWalk::Over;
    });
    // Seeded with the top entries and shared by all the walks below, so a top menu that also hangs
    // under another is not listed again. With tops A and B, where A holds C and B, the result is
    // A, B, C.
    std::unordered_set<const Menu*> met;
    for (const MenuHandle& top : found)
        met.insert(top.Ptr());
    for (const MenuHandle& top : tops) {
        if (!top)
            continue;
        WalkMenuTree(
            top->Menus,
            [&](const MenuVisit& visit) {
                found.push_back(visit.menu);
                return MenuWalk::Into;
            },
            &met);
    }
    return found;
}

// ---- Pop-up ----

void Menubar::Func_Show(const QEN::StrongPtr<Window>& window, const Root::Vector2& position)
{
    if (!Popup) {
        QEN::LogError(kNotPopup);
        return;
    }
    const int32_t width = ScaleToDevice(Size.X);
    const int32_t height = ScaleToDevice(Size.Y);
    int32_t x = 0;
    int32_t y = 0;
    // One non-zero coordinate is enough to count as a given position: (0, 5) opens there, only (0,
    // 0) falls back to the pointer. The pointer's position is used unscaled, unlike the argument,
    // and without any cursor the menu opens at 0, 0.
    if (position.X != 0.0f || position.Y != 0.0f) {
        x = ScaleToDevice(position.X);
        y = ScaleToDevice(position.Y);
    } else if (!Root::Cursors.empty()) {
        const Root::Vector3& at = Root::Cursors[0].Get_Position();
        x = QEN::SaturatingCast<int32_t>(at.X);
        y = QEN::SaturatingCast<int32_t>(at.Y);
    }
    // The bar outlives the run even when a handler drops the last other handle of it.
    QEN::StrongPtr<Menubar> self = GetThis().lock();
    // The pop-up of an earlier Show, or a frozen placeholder, goes first.
    if (Handle)
        Func_Destroy();
    const uint32_t bits = MenuStyleBits(CurrentTheme == Enum_ControlTheme::E_Custom);
    // Func_Create makes no widget for an unfrozen pop-up, so the menu is made here. Handle must be
    // set before Set_Menus, which otherwise only stores the array.
    Handle = std::make_unique<Toolkit::gui_popupmenu>(x, y, width, height, int32_t(bits)).release();
    Set_Menus(QEN::Array<MenuHandle>(Menus));
    Root::SystemInfo::Tick();
    auto* popup = static_cast<Toolkit::gui_popupmenu*>(Handle);
    popup->open(true, window ? window->Handle : nullptr);
    for (Root::Cursor& cursor : Root::Cursors)
        cursor.Set_Polled(0);
    // Nothing can be chosen once the menu has closed: its items and menu go now, not at exit.
    if (Handle == popup) {
        // A handler that ran while the menu was open may have destroyed it or shown another;
        // Handle then differs from popup and this run leaves it alone.
        ReleaseItems();
        Control::Func_Destroy();
    }
}

// Icons are rendered while items are built, so a new tint or scale means building the whole tree
// again. Without a widget nothing is needed, as the next build reads the current values.
void Menubar::RenderIconsAgain()
{
    if (!Handle)
        return;
    Set_Menus(QEN::Array<MenuHandle>(Menus));
    Func_UpdateSize();
}

// ---- Stored form and copies ----

void Menubar::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const bool writing = serial->IsWriting();
    // Read into a local so that a changed value goes through Set_Popup, which replaces a live
    // widget.
    bool popup = Popup;
    serial->Serialize("Popup", &popup, false);
    if (!writing && popup != Popup)
        Set_Popup(popup);
    const bool iconsChanged = SerializeIconStyle(*serial);
    if (writing) {
        serial->SerializeChildren("Menus", &Menus, Root::NodeOf(Menu::sType), &Menu::NewAbstract);
    } else {
        // Reading works on a copy and compares handles by identity, so the toolkit menu is rebuilt
        // only when an entry was added, removed, replaced or moved.
        QEN::Array<MenuHandle> entries = Menus;
        serial->SerializeChildren("Menus", &entries, Root::NodeOf(Menu::sType), &Menu::NewAbstract);
        bool changed = entries.size() != Menus.size();
        for (size_t i = 0; !changed && i < entries.size(); ++i)
            changed = entries[i].Ptr() != Menus[i].Ptr();
        if (changed)
            Set_Menus(entries);
    }
    serial->SerializePointer(
        "Event_MenuClicked", &evt_MenuClicked, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    Control::Serialize(serial);
    // Left to the end, after the base members have been read too, since the size is updated along
    // with the icons.
    if (iconsChanged)
        RenderIconsAgain();
}

QEN::StrongPtr<QEN::Abstract> Menubar::AbstractClone() const
{
    QEN::StrongPtr<Menubar> copy = QEN::StaticCast<Menubar>(CloneControl(*this));
    // CloneControl copies the handles, so the copy would share its menus with this bar. They are
    // dropped and replaced by clones, which Func__Add_Menus links to the copy. Empty entries are
    // left out.
    copy->Menus.clear();
    MenuCloner cloner;
    for (const MenuHandle& entry : Menus) {
        if (entry)
            copy->Func__Add_Menus(cloner.Clone(*entry));
    }
    return copy;
}

void Menubar::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Menubar*>(QEN::CheckPointer(other));
    // Assignment leaves m_built as it is, so this bar can still release the items it built itself.
    if (source && source != this)
        *this = *source;
    else
        Control::Overwrite(other);
}

// A copied member still points to the original's script; cloning it gives this bar one of its own.
void Menubar::CopyEvents()
{
    Control::CopyEvents();
    if (evt_MenuClicked)
        evt_MenuClicked = QEN::StaticCast<Root::Script>(evt_MenuClicked->AbstractClone());
}

bool Menubar::operator==(const Menubar& other) const
{
    // The sizes must match before the loop, which indexes both arrays with the same i. The
    // MenuClicked script takes no part in the comparison.
    if (!Control::operator==(other) || Popup != other.Popup || !IconStyleMembers::operator==(other)
        || Menus.size() != other.Menus.size())
        return false;
    for (size_t i = 0; i < Menus.size(); ++i) {
        if (!SameItemData(Menus[i], other.Menus[i]))
            return false;
    }
    return true;
}

} // namespace GUI
