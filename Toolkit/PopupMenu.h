// The context menu: entries shown at a screen position until the user picks one or closes it.
#pragma once

#include "Toolkit/Container.h"

#include <memory>

namespace Toolkit {

class gui_menu;
class gui_popupmenu_impl;

class gui_popupmenu : public gui_container {
public:
    // (x, y) in screen coordinates; width and height are not used. There is no owner-drawn popup menu.
    gui_popupmenu(int32_t x, int32_t y, int32_t width, int32_t height, int32_t style);
    ~gui_popupmenu() override;

    gui_size get_natural_size() override;
    const char* get_type_name() const override { return "gui_popupmenu"; }
    int32_t get_kind() const override { return gui_kind_popupmenu; }

    // Returns once the menu is closed; false does nothing. Owner null: the active window.
    virtual void open(bool open, gui_widget* owner);
    // Opens just below the anchor; without an owner the anchor's window owns the menu.
    virtual void open_below(bool open, gui_widget* anchor, gui_widget* owner);

    void add_entry(gui_menu* entry, gui_menu* parent);

private:
    std::unique_ptr<gui_popupmenu_impl> m_impl;
};

} // namespace Toolkit
