// The combo box: a drop-down list of text items, with an edit field unless style bit 0x1 is set.
#pragma once

#include "Toolkit/ItemWidget.h"

#include <memory>

namespace Toolkit {

class gui_combobox_impl;

class gui_combobox : public gui_item_widget {
public:
    explicit gui_combobox(int32_t style);
    ~gui_combobox() override;

    void set_style(const gui_style& style) override;
    gui_size get_natural_size() override;
    void set_style_flags(uint32_t flags) override;
    const char* get_type_name() const override { return "gui_combobox"; }
    int32_t get_kind() const override { return gui_kind_combobox; }
    // A text equal to an item selects that item; any other goes into the edit field.
    void set_text(const std::string& text) override;
    std::string get_text() const override;
    // Enables or disables the edit field only; the list still drops down.
    void enable_edit(bool enabled);

    void insert_item(const std::string& text, int32_t index) override;
    std::string get_item_text(int32_t index) const override;
    void set_item_text(const std::string& text, int32_t index) override;
    void select(int32_t index) override;
    void deselect(int32_t index) override;
    void remove_item(int32_t index) override;
    int32_t get_selection() const override;
    std::string get_selected_text() const override;
    int32_t get_count() const override;
    bool is_selected(int32_t index) const override;
    int32_t get_selected_indices(std::vector<int32_t>& indices) const override;
    int32_t find_item(const std::string& text) const override;
    void set_items(const std::vector<std::string>& items) override;
    void clear() override;
    int32_t item_at(int32_t y) const override;

private:
    std::unique_ptr<gui_combobox_impl> m_impl;
};

} // namespace Toolkit
