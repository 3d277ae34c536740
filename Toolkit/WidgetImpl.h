// Implementation objects behind the front widgets: one interface per widget kind, each realised by
// the native back-end and, where the kind has one, the owner-drawn back-end.
#pragma once

#include "Toolkit/Rect.h"

#include <cstdint>
#include <string>

namespace Toolkit {

class gui_canvas;
class gui_frame;
class gui_image;
class gui_native_window;
class gui_popup;
class gui_scrollbar;
class gui_sizer;
class gui_window;

// The front deletes its implementation before its window is destroyed, so an implementation must
// not own the window its create made.
class gui_widget_impl {
public:
    virtual ~gui_widget_impl() = default;
    // Native implementations answer true: their window must be attached to the front; owner-drawn
    // ones answer false, their window class already routes events to the toolkit.
    virtual bool needs_subclassing() const = 0;
};

class gui_window_impl : public gui_widget_impl {
public:
    // A pop-up top-level window whose client area is (width, height); flags are the window flags.
    virtual gui_native_window* create(gui_window* front, const std::string& caption, int32_t x, int32_t y,
        int32_t width, int32_t height, uint32_t flags)
        = 0;
    virtual void set_outer_position(int32_t x, int32_t y) = 0;
    virtual void set_text(const std::string& caption) = 0;
    virtual std::string get_text() const = 0;
    // A minimised window is restored first.
    virtual void set_focus() = 0;
    // Sizes the client area, keeping position and z-order, without activating.
    virtual void set_native_size(int32_t width, int32_t height) = 0;
    // Hides, or shows maximised (0x80), minimised (0x400) or normally by the flags, with the owner set first.
    virtual void show_window(bool show, gui_window* owner, uint32_t flags) = 0;
    virtual void set_icon(gui_image* icon) = 0;
    // The smallest client size the user may give the window, while both components are positive.
    virtual void set_min_size(int32_t width, int32_t height) = 0;
    // The client size the window will have once shown at the requested one: a system may grow it to fit what
    // its controls need.
    virtual gui_size get_shown_size(gui_size requested) { return requested; }
    // Restores (0), minimizes (1) or maximizes (2) the window.
    virtual void set_display_state(int32_t state) { }
    virtual bool is_iconic() const { return false; }
    virtual bool is_zoomed() const { return false; }
};

class gui_popup_impl : public gui_widget_impl {
public:
    virtual gui_native_window* create(
        gui_popup* front, const std::string& text, int32_t a, int32_t b, int32_t c, int32_t d)
        = 0;
    // Shown without activation, keeping position, size and z-order.
    virtual void show(bool show, gui_window* owner) = 0;
    virtual gui_size get_natural_size() = 0;
};

class gui_frame_impl : public gui_widget_impl {
public:
    virtual gui_native_window* create(gui_frame* front, const std::string& caption) = 0;
    virtual gui_size get_natural_size() = 0;
    // The decoration: set_minimum adds 2a to the width and a + b to the height.
    virtual void get_margins(int32_t& a, int32_t& b) = 0;
    virtual void set_text(const std::string& caption) = 0;
    virtual std::string get_text() const = 0;
};

class gui_sizer_impl : public gui_widget_impl {
public:
    // A borderless child window; flag 0x100000 asks for a back buffer remade at every size change.
    virtual gui_native_window* create(gui_sizer* front, uint32_t styleFlags) = 0;
};

class gui_canvas_impl : public gui_widget_impl {
public:
    // A window of the toolkit's widget class with a back buffer; it raises on_paint on the front.
    virtual gui_native_window* create(gui_canvas* front) = 0;
    // The X display (an X11 Display*) the back-end draws on, for off-screen OpenGL; null without one.
    virtual void* get_system_display() { return nullptr; }
};

class gui_scrollbar_impl : public gui_widget_impl {
public:
    // Style bit 0x01000000 horizontal, 0x02000000 vertical.
    virtual gui_native_window* create(gui_scrollbar* front, int32_t style) = 0;
    virtual gui_size measure() = 0;
    virtual void set_range(int32_t minimum, int32_t maximum) = 0;
    // Raises on_change on the front when the position changed.
    virtual void set_position(int32_t position) = 0;
    virtual int32_t get_position() = 0;
    virtual void set_steps(int32_t line, int32_t page) = 0;
    virtual void set_thickness(int32_t pixels) = 0;
    virtual void set_arrows(bool shown) = 0;
};

class gui_button;
class gui_checkable;
class gui_label;

class gui_button_impl : public gui_widget_impl {
public:
    virtual gui_native_window* create(gui_button* front, const std::string& text) = 0;
    // The text's mnemonic marker is '_'; "__" stands for one underscore.
    virtual void set_text(const std::string& text) = 0;
    virtual gui_size measure() = 0;
    virtual std::string get_text() const = 0;
    // Called after the front's style map was replaced.
    virtual void apply_style() { }
};

// Check boxes and toggle buttons; the checked state lives here only.
class gui_checkbox_impl : public gui_widget_impl {
public:
    virtual gui_native_window* create(gui_checkable* front, const std::string& text) = 0;
    virtual void set_text(const std::string& text) = 0;
    // Raises no event.
    virtual void set_checked(bool checked) = 0;
    virtual bool is_checked() const = 0;
    virtual gui_size measure() = 0;
    virtual std::string get_text() const = 0;
};

class gui_label_impl : public gui_widget_impl {
public:
    virtual gui_native_window* create(gui_label* front, const std::string& text) = 0;
    virtual void set_text(const std::string& text) = 0;
    virtual gui_size measure() = 0;
    virtual std::string get_text() const = 0;
    virtual void set_flags(uint32_t flags) = 0;
};

} // namespace Toolkit
