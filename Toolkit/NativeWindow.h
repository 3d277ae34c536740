// One native window as a back-end makes it; the front widgets call these and nothing else of the system.
#pragma once

#include "Toolkit/Color.h"
#include "Toolkit/Rect.h"

#include <string>

namespace Toolkit {

class gui_font;
class gui_widget;

// The object belongs to the back-end: destroy() ends it, and a window attached under a parent goes
// together with its parent's window, as the front widgets rely on.
class gui_native_window {
public:
    virtual ~gui_native_window() = default;

    // The widget the window is attached to, or null; attaching routes the window's events to it.
    virtual gui_widget* get_widget() const = 0;
    virtual void attach(gui_widget* widget) = 0;

    // Puts this window under the parent's window.
    virtual void set_parent(gui_native_window* parent) = 0;
    // Moves without sizing, z-ordering or activating.
    virtual void move(gui_point position) = 0;
    // Sizes without moving, z-ordering, activating or redrawing.
    virtual void set_size(gui_size size) = 0;
    // A shown window is updated at once.
    virtual void show(bool visible) = 0;
    virtual bool is_visible() const = 0;
    virtual void enable(bool enabled) = 0;
    virtual bool is_enabled() const = 0;
    // Invalidates the area (null: the whole window) and updates at once.
    virtual void refresh(const gui_rect* area, bool erase) = 0;
    virtual void set_focus() = 0;
    virtual bool has_focus() const = 0;
    // Whether the top-level window holding this one is the active window of the desktop. A back-end that cannot
    // tell reports active.
    virtual bool is_active() const { return true; }
    virtual void set_font(gui_font* font) = 0;
    virtual void set_background_color(gui_color color) = 0;
    virtual void set_foreground_color(gui_color color) = 0;
    // Back to the look the window had before a colour was set.
    virtual void clear_background_color() { }
    virtual void clear_foreground_color() { }
    // Keeps the pointer inside the client area while confined; false when the system refused.
    virtual bool confine_cursor(bool confine) { return false; }
    // An empty text only removes the tooltip.
    virtual void set_tooltip(const std::string& text) = 0;
    virtual std::string get_tooltip() const = 0;
    // The client origin on the screen; false when it cannot be found.
    virtual bool get_screen_position(gui_point& position) const = 0;
    // The X display (an X11 Display*) and X window id behind the window, made native first; false when the window
    // has none (another back-end, or not realized).
    virtual bool get_system_window(void** display, unsigned long* window) { return false; }
    // A canvas drawn by OpenGL: its own native window, no back buffer, nothing painted on expose. False when the
    // back-end cannot give one.
    virtual bool enter_gl_mode() { return false; }
    // The character whose key with Alt clicks the window's widget, as a mnemonic of its top-level window; 0 for
    // none. For windows that show a caption of their own drawing.
    virtual void set_mnemonic(char32_t) { }
    // Whether the top-level window shows its mnemonics now (while Alt is held).
    virtual bool shows_mnemonics() const { return false; }
    // Destroys the window with its tooltip registration and background; the object is gone afterwards.
    virtual void destroy() = 0;
};

} // namespace Toolkit
