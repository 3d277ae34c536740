// GUI::Menu: one entry of a menu, and a submenu once it has entries of its own. Plain data until a menu bar builds
// its toolkit item; from then on Checked, Visible and Enabled go through to the item and are read back from it.
#pragma once

#include "API/GUI/BuiltItem.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/values/Vector2.h"
#include "GUI/GUIEnums.gen.h"

namespace Toolkit {
class gui_menu;
} // namespace Toolkit

namespace Root {
class Image;
class Script;
} // namespace Root

namespace QEN {
class Engine;
} // namespace QEN

namespace GUI {

class Menubar;
class Window;

class Menu : public Root::Instance, public MenuEnums {
    QEN_OBJECT(Menu)

public:
    using MenuHandle = QEN::StrongPtr<Menu>;

    ~Menu() override;

    static QEN::StrongPtr<Menu> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    void Constructor() { Root::Instance::Constructor(); }
    void PostInit() { Root::Instance::PostInit(); }

    bool Get_Checked();
    void Set_Checked(bool checked);
    bool Get_Visible();
    void Set_Visible(bool visible);
    bool Get_Enabled();
    void Set_Enabled(bool enabled);
    const String& Get_Text() const { return Text; }
    void Set_Text(const String& text) { Text = text; }
    void Set_Icon(const QEN::WeakPtr<Root::Image>& icon) { Icon = icon; }
    void Set_Data(const QEN::StrongPtr<QEN::Abstract>& data) { Data = data; }
    void Set_ParentMenubar(const QEN::WeakPtr<Menubar>& bar) { ParentMenubar = bar; }
    // Refused, with an Error, when the menu is this one or below it: the parent links would close into a ring.
    void Set_ParentMenu(const QEN::WeakPtr<Menu>& menu);

    QEN::Array<MenuHandle>& Get_Menus() { return Menus; }
    // Every entry that would make this menu contain itself is left out, with an Error; so in the operations below.
    void Set_Menus(const QEN::Array<MenuHandle>& menus);
    void Func__Add_Menus(const MenuHandle& menu);
    void Func__InsertAt_Menus(int32_t index, const MenuHandle& menu);
    void Func__Insert_Menus(const MenuHandle& existing, const MenuHandle& menu);
    void Func__SetAt_Menus(int32_t index, const MenuHandle& menu);
    void Func__SetBackAt_Menus(int32_t index, const MenuHandle& menu);
    void Func__RemoveAt_Menus(int32_t index) { Menus.RemoveAt(index); }
    void Func__Remove_Menus(const MenuHandle& menu);
    void Func__Clear_Menus() { Menus.clear(); }
    MenuHandle& Func__GetAt_Menus(int32_t index) { return Menus.at(index); }
    MenuHandle& Func__GetBackAt_Menus(int32_t index) { return Menus.at(Func__Size_Menus() - 1 - index); }
    int32_t Func__Size_Menus() const { return int32_t(Menus.size()); }

    // Shows clones of the entries as a context menu; returns once it is closed.
    void Func_Show(const QEN::StrongPtr<Window>& window = nullptr, const Root::Vector2& position = Root::Vector2());

    // The owner queries go to the menu bar, else the parent menu; without either: none, no engine, not frozen.
    QEN::StrongPtr<Root::Resource> Get_OwnerResource() const override;
    QEN::Engine* GetOwnerEngine() const;
    bool IsFrozen() const;

    // The toolkit item a menu bar built, with the rendered icon it shows; the earlier item is deleted.
    void SetNativeItem(Toolkit::gui_menu* item, const QEN::StrongPtr<Root::Image>& icon = nullptr);
    Toolkit::gui_menu* GetNativeItem() const { return m_built.Get(); }
    void SetRenderedIcon(const QEN::StrongPtr<Root::Image>& icon) { m_built.SetIcon(icon); }

    // True, with an Error, when the entry is this menu or holds it somewhere below: adding it would close a ring.
    bool RefuseRing(const Menu& entry) const;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    // Refused, with an Error, when the other menu's entries hold this one.
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    bool operator==(const Menu& other) const;

    Enum_MenuStyle Style = Enum_MenuStyle::E_Button;
    String Text;
    QEN::WeakPtr<Root::Image> Icon;
    int32_t MenuID = -1;
    QEN::StrongPtr<QEN::Abstract> Data;
    bool Checked = false;
    bool Visible = true;
    bool Enabled = true;
    QEN::Array<MenuHandle> Menus;
    QEN::WeakPtr<Menubar> ParentMenubar;
    QEN::WeakPtr<Menu> ParentMenu;
    QEN::StrongPtr<Root::Script> evt_Clicked;

protected:
    // Out of line, as the destructor: only there is the toolkit item a complete type.
    Menu();
    // Every value but the toolkit item, which stays with its one owner.
    Menu(const Menu& other);
    Menu& operator=(const Menu& other) = delete;

private:
    friend class MenuCloner;

    void CopyValues(const Menu& other);
    bool SameFields(const Menu& other) const;
    // Whether the chain of parent menus from the given one comes to this menu.
    bool IsParentOf(const QEN::StrongPtr<Menu>& menu) const;
    // The nearest live menu bar up the parent menus, this menu's own first.
    QEN::StrongPtr<Menubar> NearestMenubar() const;

    BuiltItem<Toolkit::gui_menu> m_built;
    // Set once another menu holds this one, or names it as parent: until then it can close no ring, and the checks
    // need not walk a deep tree at every entry added to it.
    bool m_heldAsEntry = false;
    bool m_namedAsParent = false;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Menu, "class GUI::Menu")
