// The base of every visible element: its native window, parent, position, sizes, borders, layout
// hints, colours, font, style map and focus.
#pragma once

#include "Toolkit/Object.h"
#include "Toolkit/Style.h"

namespace Toolkit {

class gui_container;
class gui_font;
class gui_native_window;

// Widget kinds, the answers of get_kind.
enum gui_kind : int32_t {
    gui_kind_widget = 0,
    gui_kind_button = 1,
    gui_kind_label = 2,
    gui_kind_checkbox = 3,
    gui_kind_radiobutton = 4,
    gui_kind_togglebutton = 5,
    gui_kind_separator = 6,
    gui_kind_staticimage = 7,
    gui_kind_listbox = 8,
    gui_kind_check_listbox = 9,
    gui_kind_combobox = 10,
    gui_kind_scrollbar = 11,
    gui_kind_toolbar = 12,
    gui_kind_tool = 13,
    gui_kind_spacer = 14,
    gui_kind_sizer = 15,
    gui_kind_container = 16,
    gui_kind_panel = 17,
    gui_kind_frame = 18,
    gui_kind_canvas = 19,
    gui_kind_window = 20,
    gui_kind_textbox = 21,
    gui_kind_notebook = 22,
    gui_kind_popup = 23,
    gui_kind_menubar = 24,
    gui_kind_menu = 25,
    gui_kind_popupmenu = 26,
    gui_kind_slider = 27,
    gui_kind_graphic_listbox = 28,
    gui_kind_dataless_listbox = 29,
};

// Border sides; 0x01 stands for no side.
enum gui_border : uint8_t {
    gui_border_none = 0x01,
    gui_border_top = 0x02,
    gui_border_bottom = 0x04,
    gui_border_left = 0x08,
    gui_border_right = 0x10,
    gui_border_all = 0x1E
};

enum gui_align : uint8_t {
    gui_align_right = 0x01,
    gui_align_left = 0x02,
    gui_align_top = 0x04,
    gui_align_bottom = 0x08,
    gui_align_centre_x = 0x10,
    gui_align_centre_y = 0x20,
    gui_align_expand_x = 0x40,
    gui_align_expand_y = 0x80
};

// Clamp marks set by the sizer layout: the component is held at the best size.
enum gui_clamp : uint8_t { gui_clamp_width = 0x01, gui_clamp_height = 0x02 };

enum gui_state : uint32_t {
    gui_state_pointer_inside = 0x01,
    gui_state_items_changed = 0x02,
    gui_state_space_down = 0x04,
    gui_state_button_down = 0x08,
    gui_state_in_size = 0x40000000
};

enum gui_style_flag : uint32_t {
    gui_style_owner_drawn = 0x80000000,
    gui_style_background_set = 0x40000000,
    gui_style_foreground_set = 0x20000000
};

class gui_widget : public gui_object {
public:
    // Positions and sizes that callers convert from floating point stay within this many device pixels either way:
    // the layout adds many of them up in 32 bits, and text layout counts 1024 units to the pixel in 32 bits.
    static constexpr int32_t max_coordinate = 1 << 20;

    gui_widget() = default;
    ~gui_widget() override;

    virtual void reserved_3() { }
    virtual void subclass_window(bool show);
    virtual void set_style(const gui_style& style);
    virtual gui_style get_style() const { return m_style; }
    virtual void set_outer_position(int32_t x, int32_t y);
    virtual void set_native_position(int32_t x, int32_t y);
    virtual void set_outer_size(int32_t width, int32_t height);
    virtual void set_size(int32_t width, int32_t height);
    virtual gui_size get_size();
    virtual gui_size get_best_size();
    virtual gui_size get_natural_size();
    virtual void show(bool visible);
    virtual bool has_parent() const { return m_parent != nullptr; }
    virtual void set_border(int32_t border) { m_border = border; }
    virtual int32_t get_border() const { return m_border; }
    virtual void set_border_flags(uint8_t flags) { m_borderFlags = flags; }
    virtual uint8_t get_border_flags() const { return m_borderFlags; }
    virtual void set_weight(int32_t weight) { m_weight = weight; }
    virtual int32_t get_weight() const { return m_weight; }
    virtual void set_alignment(uint8_t alignment) { m_alignment = alignment; }
    virtual uint8_t get_alignment() const { return m_alignment; }
    virtual void set_style_flags(uint32_t flags) { m_styleFlags = flags; }
    virtual uint32_t get_style_flags() const { return m_styleFlags; }
    virtual void set_font(gui_font* font);
    virtual gui_font* get_font() const { return m_font; }
    virtual void set_cursor(int32_t cursor) { m_cursor = cursor; }
    virtual gui_widget* get_parent() const { return m_parent; }
    virtual gui_container* get_parent_container() const;
    virtual void set_parent(gui_widget* parent) { m_parent = parent; }
    virtual bool is_container() const { return false; }
    virtual gui_native_window* get_native_widget() const { return m_native; }
    virtual const char* get_type_name() const { return "gui_widget"; }
    virtual int32_t get_kind() const { return gui_kind_widget; }
    virtual void set_background_color(gui_color color);
    virtual void set_foreground_color(gui_color color);
    // Drop the custom colour and its style bit: the widget is drawn in its default colours again.
    virtual void clear_background_color();
    virtual void clear_foreground_color();
    virtual gui_color get_background_color() const { return m_background; }
    virtual gui_color get_foreground_color() const { return m_foreground; }
    // Whether painting starts by filling the widget with its background colour: a colour was set and the sizer
    // the widget sits in does not already show the same one.
    bool erases_background() const;
    virtual void set_text(const std::string&) { }
    virtual std::string get_text() const { return {}; }
    virtual void enable(bool enabled);
    virtual bool is_enabled() const;
    virtual bool is_visible() const;
    virtual bool has_native_widget() const { return m_native != nullptr; }
    // Flags bit 0x2 erases the background; a null area means the whole window.
    virtual void refresh(int32_t flags = 0, const gui_rect* area = nullptr);
    virtual void set_focus();
    virtual bool has_focus() const;
    // Hands the entries whose names begin with the prefix to the target, without the prefix.
    virtual void pass_style(const std::string& prefix, gui_widget* target);
    // The same for an inner widget whose map holds only what this widget hands it: its map is replaced by those
    // entries, so that a later hand-over replaces what an earlier one gave, and it is drawn again.
    void hand_style(const std::string& prefix, gui_widget* inner);
    virtual void set_tooltip(const std::string& text);
    virtual std::string get_tooltip() const;
    virtual void apply_size(int32_t width, int32_t height, bool apply);
    virtual void resize(int32_t width, int32_t height, bool apply);
    virtual void set_native_size(int32_t width, int32_t height);

    gui_point get_inner_position() const { return m_position; }
    gui_size get_current_size() const { return m_currentSize; }
    gui_point get_outer_position() const;
    gui_widget* sibling(bool next) const;
    gui_widget* next_in_tab_order(bool forward, bool wrap);
    static void align_in_area(
        uint8_t alignment, gui_point areaPosition, gui_size areaSize, gui_point& position, gui_size& size);
    void raise_mouse_event(int32_t kind, uint8_t mask, bool& handled, int32_t x, int32_t y, int32_t button);
    // Key, character and modifier events bubble: while no handler marks the record handled, a fresh copy
    // is raised on each parent in turn. Answers whether some widget handled it.
    bool raise_key_event(gui_slot slot, const gui_key_event& record);
    bool raise_char_event(const gui_char_event& record);
    // One Tab step from this widget: the next widget that may take the focus gets it and is answered.
    gui_widget* step_focus(bool forward);

    int32_t get_cursor() const { return m_cursor; }
    gui_size get_requested_size() const { return m_requestedSize; }
    // The back-end stores the client size here when the system resized the window.
    void set_current_size(gui_size size) { m_currentSize = size; }
    uint8_t get_clamp_marks() const { return m_clampMarks; }
    void set_clamp_marks(uint8_t marks) { m_clampMarks = marks; }
    uint32_t get_state_bits() const { return m_stateBits; }
    void set_state_bits(uint32_t bits) { m_stateBits = bits; }
    gui_size get_text_size_cache() const { return m_textSizeCache; }
    void set_text_size_cache(gui_size size) { m_textSizeCache = size; }
    gui_size get_second_cache() const { return m_secondCache; }
    void set_second_cache(gui_size size) { m_secondCache = size; }

protected:
    // Border widths added around an inner size, or 0 for a window.
    gui_size border_extent();

    gui_style m_style;
    gui_widget* m_parent = nullptr;
    gui_color m_background;
    gui_color m_foreground;
    gui_native_window* m_native = nullptr;
    gui_point m_position;
    int32_t m_border = 5;
    int32_t m_weight = 0;
    uint8_t m_borderFlags = gui_border_all;
    uint8_t m_alignment = gui_align_centre_x | gui_align_centre_y;
    uint8_t m_clampMarks = 0;
    gui_font* m_font = nullptr;
    int32_t m_cursor = 0;
    gui_size m_requestedSize;
    gui_size m_currentSize { 0, 0 };
    uint32_t m_styleFlags = 0;
    std::string m_tooltip;
    gui_size m_textSizeCache;
    gui_size m_secondCache;
    uint32_t m_stateBits = 0;

private:
    void destroy_native();
};

} // namespace Toolkit
