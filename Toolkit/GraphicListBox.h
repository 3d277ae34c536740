// The graphic list box: an owner-drawn list of keyed items that may form a tree, with headings and flowing rows.
#pragma once

#include "Toolkit/Color.h"
#include "Toolkit/Event.h"
#include "Toolkit/ScrollSizer.h"
#include "Toolkit/SystemColor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Toolkit {

class gui_image;

class gui_painter;

struct gui_graphic_listbox_config {
    bool multi_select = false;
    // With multi_select, a newly added selection must share its parent with an already selected item.
    bool siblings_only = false;
    bool compare_reverse = false;
    // Items with children at this depth or shallower are drawn as heading rows.
    int32_t heading_depth = 0;
    int32_t indentation = 6;
    // A heading shows the part of its key after the last occurrence of the separator.
    std::string heading_separator;
    gui_size padding { 5, 5 };
    gui_size expander_size { 16, 16 };
    // Kept for the owner's drawing of hovered and selected items; the widget does not use them.
    gui_color hover_border = gui_color::from_system(gui_system_highlight);
    gui_color hover_background = gui_color::from_system(gui_system_highlight);
    gui_color selected_border = gui_color::from_system(gui_system_highlight);
    gui_color selected_background = gui_color::from_system(gui_system_highlight);
    gui_color heading_background = gui_color::from_system(gui_system_button_face);
    // Equal to heading_background turns heading rows off.
    gui_color heading_text = gui_color::from_system(gui_system_button_text);
    gui_color heading_border = gui_color::from_system(gui_system_button_text);
    // Not owned.
    gui_image* expanded_image = nullptr;
    gui_image* collapsed_image = nullptr;
    gui_image* background_image = nullptr;
};

struct gui_graphic_listbox_item {
    // The owner's variable that receives the item's index when it is added and at every rebuild.
    int32_t* index_handle = nullptr;
    std::string key;
    // The owner's value identifying the item for parent_data look-ups; 0 = none. Pointer-sized so
    // that it can hold an object's identity.
    intptr_t data = 0;
    // 0 on an axis means automatic.
    gui_size size { 0, 0 };
    // Where the item was laid out at the last layout, in view co-ordinates; zero when not shown.
    gui_rect area;
    std::string parent_key;
    intptr_t parent_data = 0;
    // Indices into the item list, so that they never outlive the items they name; -1 = none.
    int32_t parent = -1;
    std::vector<int32_t> children;
    bool expanded = false;
    bool visible = true;
    // The whole heading row of a heading item; a click inside it toggles expanded.
    gui_rect expander_area;
    int32_t depth = 0;
    bool hovered = false;
    bool selected = false;
    bool line_break = false;
};

// Raised through on_item_draw for each item the owner must draw.
struct gui_graphic_item_event : gui_event {
    gui_painter* painter = nullptr;
    gui_graphic_listbox_item* item = nullptr;
};

class gui_graphic_listbox : public gui_scroll_sizer {
public:
    using sort_function = std::function<bool(const gui_graphic_listbox_item&, const gui_graphic_listbox_item&)>;

    explicit gui_graphic_listbox(const gui_graphic_listbox_config& config);
    ~gui_graphic_listbox() override;

    const char* get_type_name() const override { return "gui_graphic_listbox"; }
    int32_t get_kind() const override { return gui_kind_graphic_listbox; }
    gui_size get_natural_size() override { return { 0, 0 }; }
    void set_background_color(gui_color color) override;
    void set_foreground_color(gui_color color) override;
    void set_focus() override;
    bool has_focus() const override;
    void set_tooltip(const std::string& text) override;
    std::string get_tooltip() const override;
    void draw_content(gui_paint_event& event, int32_t x, int32_t y) override;

    virtual void add_item(int32_t* indexHandle, const std::string& key, intptr_t data, gui_size size,
        const std::string& parentKey, intptr_t parentData, bool expanded, bool selected, bool lineBreak, bool visible);
    virtual void select_all();
    virtual void deselect_all();
    virtual void select_item(int32_t index, bool quiet);
    virtual void deselect_item(int32_t index, bool quiet);
    virtual void remove_item(int32_t index);
    virtual int32_t get_first_selected() const;
    virtual int32_t get_hovered() const;
    virtual gui_point get_scroll_position() const { return m_scrollOrigin; }
    virtual void set_scroll_position(gui_point position);
    virtual int32_t get_count() const { return int32_t(m_items.size()); }
    virtual bool is_selected(int32_t index) const;
    virtual int32_t get_selected_indices(std::vector<int32_t>& indices) const;
    virtual bool is_expanded(int32_t index) const;
    virtual void set_expanded(int32_t index, bool expanded, bool quiet);
    using gui_scroll_sizer::is_visible;
    virtual bool is_visible(int32_t index) const;
    virtual void set_visible(int32_t index, bool visible, bool quiet);
    virtual void ensure_visible(int32_t index);
    virtual void clear();
    virtual void set_sort_function(sort_function function);

    // Resolves parents, depths and the display order after the item set changed.
    void rebuild();
    // Whether item a goes before item b in the display order.
    bool tree_less(int32_t a, int32_t b) const;
    bool can_select(int32_t index) const;

    // Item indices in display order, brought up to date first.
    const std::vector<int32_t>& get_display_order();
    const gui_graphic_listbox_item& get_item(int32_t index) const { return m_items[size_t(index)]; }
    gui_graphic_listbox_config& get_config() { return m_config; }
    int32_t get_row_height() const { return m_rowHeight; }

    // The layout half of a paint: places every item for a view of the given size and text height,
    // starting at the scroll offset, and brings the scrollbars' ranges in step.
    void layout_content(gui_size view, int32_t textHeight, int32_t x, int32_t y);
    // Fills the target with the canvas's background colour and the visible part of the background image,
    // which sits in the view's bottom-right corner.
    void draw_background(gui_painter& painter, const gui_rect& view, const gui_rect& target);

    // Input, as the widget's own handler receives it from the canvas.
    void handle_mouse_down(const gui_mouse_event& event);
    void handle_double_click();
    void handle_mouse_move(gui_point position);
    void handle_mouse_leave();
    void handle_key_down(const gui_key_event& event);
    void handle_wheel(const gui_wheel_event& event);

private:
    struct Pass;

    // Indices come from owners that may hold stale ones; an index outside the items changes nothing.
    bool is_index(int32_t index) const { return index >= 0 && index < int32_t(m_items.size()); }

    bool is_heading(int32_t index) const;
    int32_t display_position(int32_t index) const;
    int32_t first_selected_position() const;
    void extend_selection(int32_t hit);
    int32_t skip_hidden_descendants(int32_t ancestor, int32_t position);
    void zero_item(gui_graphic_listbox_item& item, bool deselect);
    void run_pass(Pass& pass, int32_t x, int32_t y);
    void paint_heading(int32_t heading, gui_point pen, int32_t viewWidth);
    void paint_group(int32_t from, int32_t to, gui_point start, int32_t bottom, int32_t viewWidth);

    // What the widget needs of its canvas and scrollbars.
    void refresh_all();
    void refresh_area(const gui_rect& area);
    void raise_selection_changed();
    gui_size view_size();

    gui_graphic_listbox_config m_config;
    std::vector<gui_graphic_listbox_item> m_items;
    // Display positions hold item indices.
    std::vector<int32_t> m_order;
    bool m_needsRebuild = true;
    sort_function m_sort;
    int32_t m_textHeight = 0;
    int32_t m_rowHeight = 0;
    int32_t m_headingHeight = 0;
    gui_point m_scrollOrigin;
    // Set only while a paint lays out: without a painter the passes place items and draw nothing.
    gui_painter* m_painter = nullptr;
    // Item changes an owner makes while it draws an item: the paint's passes hold the items, so these wait for its end.
    bool m_clearPending = false;
    std::vector<gui_graphic_listbox_item> m_pendingItems;
    gui_rect m_update;
};

} // namespace Toolkit
