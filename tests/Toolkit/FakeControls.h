// Plain in-memory implementations of the item widgets, menu entries and tools for headless front tests.
#pragma once

#include "FakeBackend.h"

#include <algorithm>

namespace Toolkit::Testing {

// A single- or multiple-selection list of strings, as the owner-drawn lists keep it.
class FakeListImpl : public gui_listbox_impl, public gui_combobox_impl {
public:
    bool needs_subclassing() const override { return false; }
    // Each base has its own create signature, so both are overridden and share init. It returns
    // null, so these lists have no window record and leave nothing in the back-end's log.
    gui_native_window* create(gui_item_widget*, int32_t style) override { return init(style); }
    gui_native_window* create(gui_combobox*, int32_t style) override { return init(style); }
    gui_size measure() override { return { 0, 0 }; }
    void insert_item(const std::string& text, int32_t index) override
    {
        // A negative or too large index means append: with three items, -1 and 9 both become 3. An
        // index equal to the count is already the end.
        if (index < 0 || index > get_count())
            index = get_count();
        items.insert(items.begin() + index, text);
    }
    // A bad index yields an empty string, which get_selected_text relies on when nothing is
    // selected and current is -1.
    std::string get_item_text(int32_t index) const override { return valid(index) ? items[size_t(index)] : ""; }
    void set_item_text(const std::string& text, int32_t index) override
    {
        if (valid(index))
            items[size_t(index)] = text;
    }
    void select_all() override { }
    void deselect_all() override { current = -1; }
    void select(int32_t index) override
    {
        // A bad index is ignored and keeps the present selection. A good one replaces it, since a
        // single index is stored.
        if (valid(index))
            current = index;
    }
    void deselect(int32_t index) override
    {
        if (index == current)
            current = -1;
    }
    void remove_item(int32_t index) override
    {
        if (valid(index))
            items.erase(items.begin() + index);
    }
    int32_t get_selection() const override { return current; }
    std::string get_selected_text() const override { return get_item_text(current); }
    // The range check matters when nothing is selected: current is then -1, and asking about -1
    // would otherwise compare equal and answer true.
    bool is_selected(int32_t index) const override { return index == current && valid(index); }
    int32_t get_selected_indices(std::vector<int32_t>& indices) const override
    {
        if (current < 0)
            return 0;
        // The index is appended and the vector is not cleared, so the return value counts what was
        // added and not the vector's size.
        indices.push_back(current);
        return 1;
    }
    void set_flags(uint32_t) override { }
    int32_t find_item(const std::string& text) const override
    {
        // The match is exact and case-sensitive, and the first of several equal items wins:
        // looking for "b" in a, b, b gives 1. A missing text gives -1.
        auto it = std::find(items.begin(), items.end(), text);
        return it == items.end() ? -1 : int32_t(it - items.begin());
    }
    void set_items(const std::vector<std::string>& list) override { items = list; }
    void clear() override { items.clear(); }
    // The fake has no row geometry, so a hit test finds no item whatever the coordinate.
    int32_t item_at(int32_t) const override { return -1; }
    int32_t get_count() const override { return int32_t(items.size()); }
    gui_size measure_content() override { return { 0, 0 }; }
    // The edit text is independent of the items: setting it neither selects nor searches, and
    // selecting an item does not change it.
    std::string get_text() const override { return edit; }
    void set_text(const std::string& text) override { edit = text; }

    // Public so that a test can look at the stored state without going through the front.
    std::vector<std::string> items;
    int32_t current = -1;
    std::string edit;

private:
    gui_native_window* init(int32_t) { return nullptr; }
    // The upper bound is exclusive, so an empty list has no valid index, and neither -1 nor the
    // count passes.
    bool valid(int32_t index) const { return index >= 0 && index < get_count(); }
};

class FakeMenuImpl : public gui_menu_impl {
public:
    bool needs_subclassing() const override { return true; }
    gui_native_window* create(gui_menu*, int32_t, const std::string&, int32_t) override { return nullptr; }
    void set_checked(bool value) override { checked = value; }
    bool is_checked() const override { return checked; }
    // Enabling is not modelled: the setter drops its value and this getter answers false
    // throughout. Checked and visible are the states that are kept.
    bool is_enabled() const override { return false; }
    void set_enabled(bool) override { }
    bool is_visible() const override { return visible; }
    void set_visible(bool value) override { visible = value; }

    bool checked = false;
    bool visible = true;
};

class FakeToolImpl : public gui_tool_impl {
public:
    bool needs_subclassing() const override { return false; }
    gui_native_window* create(gui_tool*, int32_t toolKind, const std::string& text, gui_image*) override
    {
        // Kind and text are kept for the getters, the image is dropped, and null is returned
        // because a fake tool has no window.
        kind = toolKind;
        label = text;
        return nullptr;
    }
    void set_label(const std::string& text) override { label = text; }
    void set_tooltip(const std::string& text) override { tooltip = text; }
    gui_size measure() override { return { 0, 0 }; }
    std::string get_label() const override { return label; }
    std::string get_tooltip() const override { return tooltip; }
    int32_t get_tool_kind() const override { return kind; }
    void set_icon(gui_image*) override { }
    gui_image* get_icon() const override { return nullptr; }
    bool is_checked() const override { return checked; }
    void set_checked(bool value) override { checked = value; }
    void set_enabled(bool) override { }
    bool is_enabled() const override { return false; }

    int32_t kind = 0;
    std::string label;
    std::string tooltip;
    bool checked = false;
};

// The fake back-end with the in-memory controls.
class FakeControlsBackend : public FakeBackend {
public:
    std::unique_ptr<gui_listbox_impl> make_listbox_impl(bool, bool) override
    {
        // Both flags are ignored, so each list box gets the same single-index list with its own
        // items.
        return std::make_unique<FakeListImpl>();
    }
    // The same class serves here because it implements both interfaces.
    std::unique_ptr<gui_combobox_impl> make_combobox_impl(bool) override { return std::make_unique<FakeListImpl>(); }
    std::unique_ptr<gui_menu_impl> make_menu_impl(bool) override { return std::make_unique<FakeMenuImpl>(); }
    std::unique_ptr<gui_tool_impl> make_tool_impl(bool) override { return std::make_unique<FakeToolImpl>(); }
};

} // namespace Toolkit::Testing
