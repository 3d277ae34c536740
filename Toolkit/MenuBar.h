// The menu bar of a window. It has no window of its own: the window that takes it shows it.
#pragma once

#include "Toolkit/Widget.h"

#include <memory>

namespace Toolkit {

class gui_menu;
class gui_menubar_impl;

class gui_menubar : public gui_widget {
public:
    explicit gui_menubar(int32_t style);
    ~gui_menubar() override;

    gui_size get_natural_size() override;
    const char* get_type_name() const override { return "gui_menubar"; }
    int32_t get_kind() const override { return gui_kind_menubar; }

    // The entry goes into the parent entry's sub-menu, or into the bar itself when parent is null.
    void add_entry(gui_menu* entry, gui_menu* parent);
    // The bar's native menu; null for a bar that the system cannot show.
    void* get_menu_handle() const { return m_menu; }
    gui_menubar_impl* get_impl() const { return m_impl.get(); }

    // Every menu bar in the subtree of the widget becomes the menu of the nearest window at or above
    // the container it was attached to.
    static void attach_in(gui_widget* subtree, gui_widget* container);

private:
    std::unique_ptr<gui_menubar_impl> m_impl;
    void* m_menu = nullptr;
};

} // namespace Toolkit
