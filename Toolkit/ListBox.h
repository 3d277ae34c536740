// The list box: text items, one or several of them selected.
#pragma once

#include "Toolkit/ItemWidget.h"

#include <memory>

namespace Toolkit {

class gui_listbox_impl;

class gui_listbox : public gui_item_widget {
public:
    // Style bit 0x1 allows several selected items, 0x4 always shows the scroll bar; negative: owner-drawn.
    explicit gui_listbox(int32_t style);
    ~gui_listbox() override;

    void set_style(const gui_style& style) override;
    gui_size get_natural_size() override;
    void set_style_flags(uint32_t flags) override;
    const char* get_type_name() const override { return "gui_listbox"; }
    int32_t get_kind() const override { return gui_kind_listbox; }
    bool has_focus() const override;

    void insert_item(const std::string& text, int32_t index) override;
    std::string get_item_text(int32_t index) const override;
    void set_item_text(const std::string& text, int32_t index) override;
    void select_all() override;
    void deselect_all() override;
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

    gui_listbox_impl* get_impl() const { return m_impl.get(); }

protected:
    // The font (null: none) is set before the implementation makes the window.
    gui_listbox(std::unique_ptr<gui_listbox_impl> impl, int32_t style, gui_font* font);

    std::unique_ptr<gui_listbox_impl> m_impl;
    bool m_ownerDrawn = false;
};

} // namespace Toolkit
