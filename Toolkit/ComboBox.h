// The combo box: a drop-down list of text items, with an edit field unless style bit 0x1 is set.
#pragma once

#include "Toolkit/ItemList.h"

#include <memory>

namespace Toolkit {

class gui_combobox_impl;

class gui_combobox : public gui_item_list {
public:
    explicit gui_combobox(int32_t style);
    ~gui_combobox() override;

    const char* get_type_name() const override { return "gui_combobox"; }
    int32_t get_kind() const override { return gui_kind_combobox; }
    // A text equal to an item selects that item; any other goes into the edit field.
    void set_text(const std::string& text) override;
    std::string get_text() const override;
    // Enables or disables the edit field only; the list still drops down.
    void enable_edit(bool enabled);

private:
    gui_item_list_impl* item_impl() const override;

    std::unique_ptr<gui_combobox_impl> m_impl;
};

} // namespace Toolkit
