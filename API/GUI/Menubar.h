// GUI::Menubar: turns a tree of menus into toolkit menus, as a window's menu bar or as a pop-up context menu, and
// raises its MenuClicked and then the chosen menu's Clicked when an entry is chosen.
#pragma once

#include "API/GUI/Control.h"
#include "API/GUI/IconStyle.h"
#include "API/GUI/Menu.h"

#include <utility>
#include <vector>

namespace GUI {

class Window;

class Menubar : public Control, public IconStyle<Menubar> {
    QEN_OBJECT(Menubar)

public:
    using MenuHandle = QEN::StrongPtr<Menu>;

    ~Menubar() override;

    static QEN::StrongPtr<Menubar> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Func_Create() override;
    void Func_Destroy() override;

    bool Get_Popup() const { return Popup; }
    void Set_Popup(bool popup);

    QEN::Array<MenuHandle>& Get_Menus() { return Menus; }
    // Takes the array; a created bar drops its earlier items and builds the new tree.
    void Set_Menus(const QEN::Array<MenuHandle>& menus);
    void Func__Add_Menus(const MenuHandle& menu);
    void Func__InsertAt_Menus(int32_t index, const MenuHandle& menu) { Menus.InsertAt(index, menu); }
    void Func__Insert_Menus(const MenuHandle& existing, const MenuHandle& menu);
    void Func__SetAt_Menus(int32_t index, const MenuHandle& menu);
    void Func__SetBackAt_Menus(int32_t index, const MenuHandle& menu);
    void Func__RemoveAt_Menus(int32_t index) { Menus.RemoveAt(index); }
    void Func__Remove_Menus(const MenuHandle& menu);
    void Func__Clear_Menus() { Menus.clear(); }
    MenuHandle& Func__GetAt_Menus(int32_t index) { return Menus.at(index); }
    MenuHandle& Func__GetBackAt_Menus(int32_t index) { return Menus.at(Func__Size_Menus() - 1 - index); }
    int32_t Func__Size_Menus() const { return int32_t(Menus.size()); }

    // A pop-up bar only: opens at the position (logical units), or at the pointer for (0, 0), and returns once the
    // menu is closed.
    void Func_Show(const QEN::StrongPtr<Window>& window = nullptr, const Root::Vector2& position = Root::Vector2());

    // The top entries, then each one's entries below it, depth first.
    QEN::Array<MenuHandle> CollectMenus() const;

    // A created menubar builds its menus again, their icons in the tint and scale as they are now.
    void RenderIconsAgain();

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    bool operator==(const Menubar& other) const;

    bool Popup = false;
    QEN::Array<MenuHandle> Menus;
    QEN::StrongPtr<Root::Script> evt_MenuClicked;

protected:
    Menubar() = default;
    Menubar(const Menubar& other) = default;
    Menubar& operator=(const Menubar& other) = default;

private:
    // The items of the whole tree, down to the depth the toolkit's menus nest.
    void BuildMenuItems();
    void BuildMenuItem(const MenuHandle& entry, Menu* parent);
    // The items of the tree this bar built go before the bar's toolkit menu does.
    void ReleaseItems();
    // Whether this bar said it is not shown for its theme; said once while the theme stays.
    bool m_hiddenReported = false;
    // The items this bar built, with their entries; a copy of the bar starts without any.
    struct BuiltItems {
        std::vector<std::pair<QEN::WeakPtr<Menu>, Toolkit::gui_menu*>> items;
        BuiltItems() = default;
        BuiltItems(const BuiltItems&) { }
        BuiltItems& operator=(const BuiltItems&) { return *this; }
    };
    BuiltItems m_built;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Menubar, "class GUI::Menubar")
