// The native back-end over GTK 3: windows, controls and system services. The header stays free of
// GTK so that callers only need the toolkit's own types.
#pragma once

#include "Toolkit/Backend.h"

#include <functional>

namespace Toolkit {

class gui_gtk_backend : public gui_backend {
public:
    // Opens the display and installs the back-end once; null when no display can be opened.
    static gui_gtk_backend* start();
    // Has the display's GL driver loaded on a thread of its own while this one goes on: its libraries and its
    // screen, which the first GL context on the display then finds ready. Nothing without a display that offers
    // GLX; once per process. No GLX call may run on another thread until wait_gl_driver returns.
    static void prepare_gl_driver();
    // Waits until the driver prepare_gl_driver started has loaded; returns at once when none is loading.
    static void wait_gl_driver();

    bool dispatch_pending() override;
    void post(std::function<void()> call) override;
    bool show_message_box(const gui_message_box& box, gui_message_answer& answer) override;
    int32_t get_screen_dpi() override;
    gui_window* get_active_window() override;
    void* get_system_display() override;

    std::unique_ptr<gui_window_impl> make_window_impl() override;
    std::unique_ptr<gui_popup_impl> make_popup_impl() override;
    std::unique_ptr<gui_sizer_impl> make_sizer_impl() override;
    std::unique_ptr<gui_canvas_impl> make_canvas_impl() override;
    // The owner-drawn kinds come from the base.
    std::unique_ptr<gui_button_impl> make_button_impl(bool ownerDrawn) override;
    std::unique_ptr<gui_checkbox_impl> make_checkbox_impl(bool ownerDrawn, bool toggle) override;
    std::unique_ptr<gui_label_impl> make_label_impl(bool ownerDrawn) override;
    std::unique_ptr<gui_scrollbar_impl> make_scrollbar_impl(bool ownerDrawn) override;
    std::unique_ptr<gui_radiobutton_impl> make_radiobutton_impl(bool ownerDrawn) override;
    std::unique_ptr<gui_separator_impl> make_separator_impl(bool ownerDrawn) override;
    std::unique_ptr<gui_staticimage_impl> make_staticimage_impl(bool ownerDrawn) override;
    std::unique_ptr<gui_slider_impl> make_slider_impl(bool ownerDrawn) override;
    std::unique_ptr<gui_textbox_impl> make_textbox_impl(bool ownerDrawn) override;
    std::unique_ptr<gui_listbox_impl> make_listbox_impl(bool ownerDrawn, bool checks) override;
    std::unique_ptr<gui_combobox_impl> make_combobox_impl(bool ownerDrawn) override;
    std::unique_ptr<gui_menu_impl> make_menu_impl(bool ownerDrawn) override;
    std::unique_ptr<gui_menubar_impl> make_menubar_impl(bool ownerDrawn) override;
    std::unique_ptr<gui_popupmenu_impl> make_popupmenu_impl() override;
    std::unique_ptr<gui_tool_impl> make_tool_impl(bool ownerDrawn) override;
    std::unique_ptr<gui_toolbar_impl> make_toolbar_impl(bool ownerDrawn) override;
    std::unique_ptr<gui_part_renderer> make_part_renderer(bool skin) override;

    gui_size get_desktop_client_size() override;
    gui_color get_system_color(int32_t index) override;
    int32_t get_wheel_lines() override { return 3; }
    bool is_key_down(uint16_t key) override;
    void describe_system_font(int32_t kind, std::string& faceName, int32_t& size, int32_t& style) override;
    void* make_font(const gui_font& font) override;
    void release_font(void* handle) override;

private:
    gui_gtk_backend() = default;
    // Reports the X errors trapped since the last look, then traps again.
    void report_x_errors();

    int64_t m_lastErrorCheck = 0;
};

} // namespace Toolkit
