// The back-end a process installs: factories of the implementation objects and the system services
// the fronts need. A factory answers null for a kind the back-end does not build.
#pragma once

#include "Toolkit/Color.h"
#include "Toolkit/ControlImpl.h"
#include "Toolkit/PartRenderer.h"
#include "Toolkit/Point.h"
#include "Toolkit/WidgetImpl.h"

#include <functional>
#include <memory>
#include <string>

namespace Toolkit {

class gui_font;
class gui_window;
struct gui_message_box;
enum class gui_message_answer : int32_t;

class gui_backend {
public:
    virtual ~gui_backend() = default;

    // The installed back-end, or null; installing does not transfer ownership.
    static gui_backend* get();
    static void set(gui_backend* backend);
    // Counts the installations: objects a back-end made for an earlier count are not this back-end's.
    static uint64_t get_installation();

    virtual std::unique_ptr<gui_window_impl> make_window_impl() { return nullptr; }
    virtual std::unique_ptr<gui_popup_impl> make_popup_impl() { return nullptr; }
    // Frames are always drawn by the toolkit.
    virtual std::unique_ptr<gui_frame_impl> make_frame_impl();
    virtual std::unique_ptr<gui_sizer_impl> make_sizer_impl() { return nullptr; }
    virtual std::unique_ptr<gui_canvas_impl> make_canvas_impl() { return nullptr; }
    // The owner-drawn implementations draw with the toolkit's painter on canvases of whatever back-end is
    // installed, so these give them here; a native back-end makes its own kinds and asks these for the rest.
    virtual std::unique_ptr<gui_scrollbar_impl> make_scrollbar_impl(bool ownerDrawn);
    virtual std::unique_ptr<gui_button_impl> make_button_impl(bool ownerDrawn);
    // toggle: a push button that stays down while checked.
    virtual std::unique_ptr<gui_checkbox_impl> make_checkbox_impl(bool ownerDrawn, bool toggle);
    virtual std::unique_ptr<gui_label_impl> make_label_impl(bool ownerDrawn);
    virtual std::unique_ptr<gui_radiobutton_impl> make_radiobutton_impl(bool ownerDrawn);
    virtual std::unique_ptr<gui_separator_impl> make_separator_impl(bool ownerDrawn);
    virtual std::unique_ptr<gui_staticimage_impl> make_staticimage_impl(bool ownerDrawn);
    virtual std::unique_ptr<gui_slider_impl> make_slider_impl(bool ownerDrawn);
    virtual std::unique_ptr<gui_textbox_impl> make_textbox_impl(bool ownerDrawn);
    // checks: the check list, whose items are checked exactly when selected.
    virtual std::unique_ptr<gui_listbox_impl> make_listbox_impl(bool ownerDrawn, bool checks);
    virtual std::unique_ptr<gui_combobox_impl> make_combobox_impl(bool ownerDrawn);
    virtual std::unique_ptr<gui_menu_impl> make_menu_impl(bool ownerDrawn);
    virtual std::unique_ptr<gui_menubar_impl> make_menubar_impl(bool ownerDrawn);
    // Popup menus are always native.
    virtual std::unique_ptr<gui_popupmenu_impl> make_popupmenu_impl() { return nullptr; }
    virtual std::unique_ptr<gui_tool_impl> make_tool_impl(bool ownerDrawn);
    virtual std::unique_ptr<gui_toolbar_impl> make_toolbar_impl(bool ownerDrawn);
    // skin: the look of the current theme, else the system's.
    virtual std::unique_ptr<gui_part_renderer> make_part_renderer(bool skin);

    // Dispatches pending system events without waiting; false when nothing was pending.
    virtual bool dispatch_pending() { return false; }
    // Queues a call behind the events already pending; it runs from the loop. Safe from any thread.
    virtual void post(std::function<void()> call) { }

    // Shows a message box and waits for it; false when the back-end shows none.
    virtual bool show_message_box(const gui_message_box& box, gui_message_answer& answer) { return false; }
    // The screen's vertical resolution in dots per inch; 0 when unknown.
    virtual int32_t get_screen_dpi() { return 0; }
    // The toolkit's top-level window that has the input focus, or null.
    virtual gui_window* get_active_window() { return nullptr; }
    // The X display (an X11 Display*) the back-end's windows live on; null when there is none.
    virtual void* get_system_display() { return nullptr; }

    // The client area of the desktop window.
    virtual gui_size get_desktop_client_size() { return { 0, 0 }; }
    virtual int32_t get_wheel_lines() { return 1; }
    virtual bool is_key_down(uint16_t key) { return false; }
    virtual gui_color get_system_color(int32_t index) { return {}; }
    // Face, size and style bits of a system font kind.
    virtual void describe_system_font(int32_t kind, std::string& faceName, int32_t& size, int32_t& style) { }
    virtual void* make_font(const gui_font& font) { return nullptr; }
    virtual void release_font(void* handle) { }
};

} // namespace Toolkit
