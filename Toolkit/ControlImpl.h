// Implementation objects behind the remaining controls: radio buttons, separators, pictures, sliders,
// text boxes, the item widgets, menus and toolbars. Each is realised by the native back-end and, where
// the kind has one, by the owner-drawn back-end.
#pragma once

#include "Toolkit/WidgetImpl.h"

#include <string>
#include <vector>

namespace Toolkit {

class gui_check_listbox;
class gui_combobox;
class gui_item_widget;
class gui_menu;
class gui_menubar;
class gui_popupmenu;
class gui_separator;
class gui_slider;
class gui_staticimage;
class gui_textbox;
class gui_tool;
class gui_toolbar;
class gui_widget;

// Radio buttons: a check box whose group is the radio buttons of the same parent.
class gui_radiobutton_impl : public gui_checkbox_impl {
public:
    // Joins the group of the front's current parent; called after every parent change.
    virtual void regroup() = 0;
};

class gui_separator_impl : public gui_widget_impl {
public:
    virtual gui_native_window* create(gui_separator* front, int32_t style) = 0;
    virtual gui_size measure() = 0;
};

// The picture is not owned.
class gui_staticimage_impl : public gui_widget_impl {
public:
    virtual gui_native_window* create(gui_staticimage* front, gui_image* picture) = 0;
    virtual void clear_image() = 0;
    virtual void set_image(gui_image* picture) = 0;
    virtual gui_image* get_image() const = 0;
    virtual gui_size measure() = 0;
};

class gui_slider_impl : public gui_widget_impl {
public:
    // Style bit 0x01000000 horizontal, 0x02000000 vertical.
    virtual gui_native_window* create(gui_slider* front, int32_t style) = 0;
    virtual gui_size measure() = 0;
    virtual void set_range(int32_t minimum, int32_t maximum) = 0;
    // Raises on_change on the front when the position changed.
    virtual void set_position(int32_t position) = 0;
    virtual int32_t get_position() = 0;
    virtual void set_page_size(int32_t size) = 0;
    virtual void set_tick_frequency(int32_t frequency) = 0;
};

// Text is UTF-8 with "\n" line ends; positions count characters and a line end as one.
class gui_textbox_impl : public gui_widget_impl {
public:
    virtual gui_native_window* create(gui_textbox* front, const std::string& text, int32_t style) = 0;
    virtual void set_contents(const std::string& text) = 0;
    virtual std::string get_contents() const = 0;
    virtual void replace_selection(const std::string& text) = 0;
    virtual std::string get_selected_text() const = 0;
    virtual void set_selection(int32_t start, int32_t end) = 0;
    virtual int32_t get_selection_start() const = 0;
    virtual int32_t get_selection_end() const = 0;
    virtual gui_size measure() = 0;
    // The option bits of gui_textbox_option.
    virtual void set_flags(uint32_t options) = 0;
    // The character that masks a password box's text, a code point; 0 shows the text plainly.
    virtual void set_password_character(char32_t) { }
    virtual char32_t get_password_character() const { return 0; }
    // Called after the front's style map was replaced.
    virtual void apply_style() { }
};

// The item operations that list boxes, check lists and combo boxes share; one front forwards them. Indices are
// zero-based; -1 means none. The front applies sorting, so insert_item puts the item exactly where it is told
// (-1 appends).
class gui_item_list_impl : public gui_widget_impl {
public:
    virtual gui_size measure() = 0;
    virtual void set_flags(uint32_t flags) = 0;
    virtual void insert_item(const std::string& text, int32_t index) = 0;
    virtual std::string get_item_text(int32_t index) const = 0;
    virtual void set_item_text(const std::string& text, int32_t index) = 0;
    virtual void select(int32_t index) = 0;
    virtual void deselect(int32_t index) = 0;
    virtual void remove_item(int32_t index) = 0;
    virtual int32_t get_selection() const = 0;
    virtual std::string get_selected_text() const = 0;
    virtual int32_t get_count() const = 0;
    virtual bool is_selected(int32_t index) const = 0;
    // Appends the selected indices in ascending order. A list answers how many it appended, a combo box (which
    // appends its current index, if any) the size of the list afterwards.
    virtual int32_t get_selected_indices(std::vector<int32_t>& indices) const = 0;
    virtual int32_t find_item(const std::string& text) const = 0;
    virtual void set_items(const std::vector<std::string>& items) = 0;
    virtual void clear() = 0;
    virtual int32_t item_at(int32_t y) const = 0;
    virtual gui_size measure_content() = 0;
    virtual void apply_style() { }
};

// List boxes and check lists.
class gui_listbox_impl : public gui_item_list_impl {
public:
    // A check list reads its font from the front, which has it before create.
    virtual gui_native_window* create(gui_item_widget* front, int32_t style) = 0;
    virtual void select_all() = 0;
    virtual void deselect_all() = 0;
    virtual bool has_focus() const { return false; }
};

class gui_combobox_impl : public gui_item_list_impl {
public:
    // Style bit 0x1: a drop-down list without an edit field.
    virtual gui_native_window* create(gui_combobox* front, int32_t style) = 0;
    // The text of the edit field, or of the current item without one.
    virtual std::string get_text() const = 0;
    virtual void set_text(const std::string& text) = 0;
    // The native edit field alone; a box without one, or drawn by the skin, has nothing to change.
    virtual void enable_edit(bool) { }
};

// One menu entry. An entry gets its command number from gui_menu::assign_command when it is first added.
class gui_menu_impl : public gui_widget_impl {
public:
    virtual gui_native_window* create(gui_menu* front, int32_t kind, const std::string& text, int32_t spare) = 0;
    virtual gui_size measure() { return { -1, -1 }; }
    virtual void set_checked(bool checked) = 0;
    virtual bool is_checked() const = 0;
    virtual bool is_enabled() const = 0;
    virtual void set_enabled(bool enabled) = 0;
    virtual bool is_visible() const = 0;
    virtual void set_visible(bool visible) = 0;
    // The native menu the entry is in, or null.
    virtual void* get_menu_handle() const { return nullptr; }
    // Copies the image beside the entry's text; null takes it away. Entries drawn by the toolkit show none.
    virtual void set_image(gui_image*) { }
};

class gui_menubar_impl : public gui_widget_impl {
public:
    // Answers the bar's native menu, or null.
    virtual void* create(gui_menubar* front) = 0;
    virtual gui_size measure() { return { -1, -1 }; }
    virtual void add_entry(gui_menu* entry, gui_menu* parent) = 0;
    // A window takes the bar as its menu; null takes it away again.
    virtual void attach_to(gui_native_window* window) { }
};

class gui_popupmenu_impl : public gui_widget_impl {
public:
    // (x, y) is the screen position the menu opens at; width and height are not used.
    virtual gui_native_window* create(
        gui_popupmenu* front, int32_t x, int32_t y, int32_t width, int32_t height, int32_t style)
        = 0;
    // Shows the menu and returns once it is closed; false does nothing.
    virtual void open(bool open, gui_widget* owner) = 0;
    virtual gui_size measure() { return { -1, -1 }; }
    virtual void add_entry(gui_menu* entry, gui_menu* parent) = 0;
    // Moves the place the menu opens at.
    virtual void set_position(int32_t x, int32_t y) = 0;
};

// A tool is a button of its toolbar's window once added; it has no window of its own.
class gui_tool_impl : public gui_widget_impl {
public:
    virtual gui_native_window* create(gui_tool* front, int32_t kind, const std::string& label, gui_image* icon) = 0;
    virtual void set_label(const std::string& text) = 0;
    virtual void set_tooltip(const std::string& text) = 0;
    virtual gui_size measure() = 0;
    virtual std::string get_label() const = 0;
    virtual std::string get_tooltip() const = 0;
    virtual int32_t get_tool_kind() const = 0;
    virtual void set_icon(gui_image* icon) = 0;
    virtual gui_image* get_icon() const = 0;
    virtual bool is_checked() const = 0;
    virtual void set_checked(bool checked) = 0;
    virtual void set_enabled(bool enabled) = 0;
    virtual bool is_enabled() const = 0;
};

class gui_toolbar_impl : public gui_widget_impl {
public:
    virtual gui_native_window* create(gui_toolbar* front) = 0;
    virtual gui_size measure() = 0;
    virtual void add_tool(gui_tool* tool, gui_tool* parent) = 0;
    virtual void remove_tool(gui_tool* tool) = 0;
    // Called after the front's own colours or font changed.
    virtual void apply_colors() { }
};

} // namespace Toolkit
