// The owner-drawn check list box: items with a check box each, checked by a press on the row.
#pragma once

#include "Toolkit/ControlImpl.h"
#include "Toolkit/Owner/SkinItemList.h"

#include <set>

namespace Toolkit {

class gui_font;

// Behind a check list front, an item is selected exactly when it is checked.
class gui_skin_check_listbox : public gui_listbox_impl, public gui_skin_item_list {
public:
    // The font is the front's, which it has before create.
    gui_native_window* create(gui_item_widget* front, int32_t style) override;
    gui_size measure() override { return compute_best_size(); }
    void insert_item(const std::string& text, int32_t index) override { insert(text, index); }
    void select_all() override { check_all(); }
    void deselect_all() override { uncheck_all(); }
    void select(int32_t index) override { check(index); }
    void deselect(int32_t index) override { uncheck(index); }
    void remove_item(int32_t index) override { remove(index); }
    int32_t get_selection() const override { return get_first_checked(); }
    std::string get_selected_text() const override { return get_checked_text(); }
    bool is_selected(int32_t index) const override { return is_checked(index); }
    int32_t get_selected_indices(std::vector<int32_t>& indices) const override;
    void set_flags(uint32_t flags) override { set_style_flags(flags); }
    int32_t find_item(const std::string& text) const override { return find(text); }
    int32_t item_at(int32_t y) const override { return row_at(y); }
    int32_t get_count() const override { return count(); }
    gui_size measure_content() override { return compute_best_size(); }
    void apply_style() override { gui_skin_item_list::apply_style(); }
    bool needs_subclassing() const override { return false; }

    // Style bit 0: multiple selection (read only by get_checked_text).
    gui_native_window* create(gui_widget* front, uint32_t style, gui_font* font);
    gui_size compute_best_size() const { return get_row_size(); }
    // index < 0 appends; checked marks stay on their indices.
    void insert(const std::string& text, int32_t index);
    std::string get_item_text(int32_t index) const override;
    void set_item_text(const std::string& text, int32_t index) override;
    // Neither raises an event.
    void check_all();
    void uncheck_all();
    // Raise on_select on the front when they change something.
    void check(int32_t index);
    void uncheck(int32_t index);
    void remove(int32_t index);
    // The smallest checked index, -1 when nothing is checked.
    int32_t get_first_checked() const { return m_checked.empty() ? -1 : *m_checked.begin(); }
    std::string get_checked_text() const;
    bool is_checked(int32_t index) const { return m_checked.count(index) != 0; }
    int32_t get_checked(std::vector<int32_t>& indices) const;
    void set_style_flags(uint32_t flags);
    int32_t find(const std::string& text) const;
    void set_items(const std::vector<std::string>& texts) override;
    void clear() override;
    int32_t row_at(int32_t y) const override;
    bool is_native() const { return false; }

private:
    void press_row(int32_t row) override;
    void paint(gui_paint_event& event) override;

    std::set<int32_t> m_checked;
};

} // namespace Toolkit
