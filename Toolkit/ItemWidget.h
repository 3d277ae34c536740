// The base of the widgets that show a list of text items, with optional sorting by a comparison function.
#pragma once

#include "Toolkit/Widget.h"

#include <vector>

namespace Toolkit {

// Negative when a sorts before b.
using gui_comparator = int32_t (*)(const std::string& a, const std::string& b);

int32_t compare_ascending(const std::string& a, const std::string& b);
int32_t compare_descending(const std::string& a, const std::string& b);
int32_t compare_nocase_ascending(const std::string& a, const std::string& b);
int32_t compare_nocase_descending(const std::string& a, const std::string& b);
int32_t compare_natural_ascending(const std::string& a, const std::string& b);
int32_t compare_natural_descending(const std::string& a, const std::string& b);
int32_t compare_natural_nocase_ascending(const std::string& a, const std::string& b);
int32_t compare_natural_nocase_descending(const std::string& a, const std::string& b);

// Style bits of the item widgets besides bit 31.
enum gui_item_flag : uint32_t {
    gui_listbox_multiple = 0x1,
    gui_combobox_list_only = 0x1,
    gui_item_always_scroll_bar = 0x4,
};

// Indices are zero-based; -1 means none. An index out of range has no effect.
class gui_item_widget : public gui_widget {
public:
    virtual void insert_item(const std::string& text, int32_t index) { }
    virtual std::string get_item_text(int32_t index) const { return {}; }
    virtual void set_item_text(const std::string& text, int32_t index) { }
    virtual void select_all() { }
    virtual void deselect_all() { }
    virtual void select(int32_t index) { }
    virtual void deselect(int32_t index) { }
    virtual void remove_item(int32_t index) { }
    virtual int32_t get_selection() const { return -1; }
    virtual std::string get_selected_text() const { return {}; }
    virtual int32_t get_count() const { return m_count; }
    virtual bool is_selected(int32_t index) const { return false; }
    virtual int32_t get_selected_indices(std::vector<int32_t>& indices) const { return 0; }
    // Null switches sorting off; the items present are sorted (stably) by a new function.
    virtual void set_comparator(gui_comparator comparator);
    virtual gui_comparator get_comparator() const { return m_comparator; }
    virtual int32_t find_item(const std::string& text) const { return 0; }
    virtual void set_items(const std::vector<std::string>& items) { }
    virtual void clear() { }
    virtual int32_t item_at(int32_t y) const { return 0; }

    void append_item(const std::string& text) { insert_item(text, -1); }
    void prepend_item(const std::string& text) { insert_item(text, 0); }
    // Before the first item that does not sort before the text; -1 (append) past the end.
    int32_t find_insert_position(const std::string& text) const;
    // Sorts the list in place, then uses it.
    void set_items_sorted(std::vector<std::string>& items);
    // Sorts and uses a copy.
    void set_items_sorted(const std::vector<std::string>& items);

protected:
    gui_item_widget() = default;
    // The index an inserted item goes to: the given one, or its sorted place when sorting is on.
    int32_t insert_position(const std::string& text, int32_t index) const;
    void sort(std::vector<std::string>& items) const;
    void mark_items_changed() { m_stateBits |= gui_state_items_changed; }

    int32_t m_count = 0;
    gui_comparator m_comparator = nullptr;
};

} // namespace Toolkit
