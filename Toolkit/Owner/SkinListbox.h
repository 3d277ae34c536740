// The owner-drawn list box: items with a selection of one or many, drawn as rows with hover highlight.
#pragma once

#include "Toolkit/ControlImpl.h"
#include "Toolkit/Owner/SkinItemList.h"

#include <functional>
#include <set>

namespace Toolkit {

class gui_skin_listbox : public gui_listbox_impl, public gui_skin_item_list {
public:
    gui_native_window* create(gui_item_widget* front, int32_t style) override;
    gui_size measure() override { return get_best_size(); }
    std::string get_item_text(int32_t index) const override { return get_item(index); }
    void set_item_text(const std::string& text, int32_t index) override { set_item(text, index); }
    void deselect_all() override { clear_selection(); }
    int32_t get_selection() const override { return get_selected_index(); }
    int32_t get_selected_indices(std::vector<int32_t>& indices) const override;
    void set_flags(uint32_t flags) override { set_style(flags); }
    void clear() override { clear_items(); }
    int32_t item_at(int32_t y) const override { return row_at(y); }
    int32_t get_count() const override { return count(); }
    gui_size measure_content() override { return get_best_size(); }
    void apply_style() override { gui_skin_item_list::apply_style(); }
    bool needs_subclassing() const override { return false; }

    // Style bits: 0 multiple selection, 9 hover highlight.
    gui_native_window* create(gui_widget* front, uint32_t style);
    gui_size get_best_size() const { return get_row_size(); }
    // index < 0 appends; selected indices at and above it move up, so the same items stay selected.
    void insert_item(const std::string& text, int32_t index) override;
    std::string get_item(int32_t index) const;
    void set_item(const std::string& text, int32_t index);
    // Multiple selection only; no event.
    void select_all() override;
    void clear_selection();
    // Both raise on_select on the front: select only when something changed, deselect always.
    void select(int32_t index) override;
    void deselect(int32_t index) override;
    void remove_item(int32_t index) override;
    int32_t get_selected_index() const;
    std::string get_selected_text() const override;
    bool is_selected(int32_t index) const override { return m_selection.count(index) != 0; }
    int32_t get_selection(std::vector<int32_t>& indices) const;
    void set_style(uint32_t flags);
    int32_t find_item(const std::string& text) const override;
    void set_items(const std::vector<std::string>& texts) override;
    void clear_items();
    int32_t row_at(int32_t y) const override;
    bool has_focus() const override;
    bool is_native() const { return false; }

    // A sorted list's order: negative when the first text sorts before the second.
    std::function<int(const std::string&, const std::string&)> compare;
    int32_t get_last_selected() const { return m_lastSelected; }

private:
    bool multiple() const { return (m_styleFlags & 0x1) != 0; }
    void remove_index(int32_t index);
    void press_row(int32_t row) override;
    void key(uint16_t key) override;
    void paint(gui_paint_event& event) override;

    std::set<int32_t> m_selection;
    int32_t m_lastSelected = -1;
};

} // namespace Toolkit
