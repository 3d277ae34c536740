// The list box: text items, one or several of them selected.
#pragma once

#include "Toolkit/ItemList.h"

#include <memory>

namespace Toolkit {

class gui_listbox_impl;

class gui_listbox : public gui_item_list {
public:
    // Style bit 0x1 allows several selected items, 0x4 always shows the scroll bar; negative: owner-drawn.
    explicit gui_listbox(int32_t style);
    ~gui_listbox() override;

    const char* get_type_name() const override { return "gui_listbox"; }
    int32_t get_kind() const override { return gui_kind_listbox; }
    bool has_focus() const override;

    void select_all() override;
    void deselect_all() override;

    gui_listbox_impl* get_impl() const { return m_impl.get(); }

protected:
    // The font (null: none) is set before the implementation makes the window.
    gui_listbox(std::unique_ptr<gui_listbox_impl> impl, int32_t style, gui_font* font);

    std::unique_ptr<gui_listbox_impl> m_impl;
    bool m_ownerDrawn = false;

private:
    gui_item_list_impl* item_impl() const override;
};

} // namespace Toolkit
