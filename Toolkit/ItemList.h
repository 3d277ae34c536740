// The front of the item widgets whose items live in an implementation (list box, check list box, combo box): the
// item operations go to it, while sorting and the items-changed mark stay here.
#pragma once

#include "Toolkit/ItemWidget.h"

namespace Toolkit {

class gui_item_list_impl;

class gui_item_list : public gui_item_widget {
public:
    void set_style(const gui_style& style) override;
    gui_size get_natural_size() override;
    void set_style_flags(uint32_t flags) override;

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

protected:
    gui_item_list() = default;

    // The widget's implementation; null without a back-end, and then every operation does nothing.
    virtual gui_item_list_impl* item_impl() const = 0;
};

} // namespace Toolkit
