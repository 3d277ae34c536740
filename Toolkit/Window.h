// A top-level window: never adds borders, keeps a minimum client size and centres itself when shown.
#pragma once

#include "Toolkit/Container.h"

#include <memory>

namespace Toolkit {

class gui_image;
class gui_window_impl;

// Window flags, the style flags of a gui_window.
enum gui_window_flag : uint32_t {
    gui_window_system_menu = 0x01,
    gui_window_minimize_box = 0x02,
    gui_window_maximize_box = 0x04,
    gui_window_sizing_frame = 0x08,
    gui_window_caption = 0x10,
    gui_window_thin_border = 0x20,
    gui_window_topmost = 0x40,
    gui_window_maximized = 0x80,
    gui_window_closable = 0x100,
    gui_window_app_window = 0x200,
    gui_window_minimized = 0x400,
};

class gui_window : public gui_container {
public:
    gui_window(const std::string& caption, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags,
        gui_image* icon = nullptr);
    ~gui_window() override;

    void set_outer_position(int32_t x, int32_t y) override;
    void set_size(int32_t width, int32_t height) override;
    gui_size get_natural_size() override { return { 0, 0 }; }
    const char* get_type_name() const override { return "gui_window"; }
    int32_t get_kind() const override { return gui_kind_window; }
    void set_text(const std::string& caption) override;
    std::string get_text() const override;
    void set_focus() override;
    void resize(int32_t width, int32_t height, bool apply) override;
    void set_native_size(int32_t width, int32_t height) override;
    void fit(bool force) override;

    // With an alignment other than 0 the window is first placed on the desktop by it.
    virtual void show_window(bool show, gui_window* owner);
    virtual void reserved_67(void*) { }
    virtual void set_size_keep(int32_t width, int32_t height);
    virtual void set_icon(gui_image* icon);
    virtual void set_limits(int32_t minWidth, int32_t minHeight, int32_t width, int32_t height);
    virtual void set_min_size(int32_t width, int32_t height);

    // Restores (0), minimizes (1) or maximizes (2) the window; other values do nothing.
    void set_display_state(int32_t state);
    bool is_iconic() const;
    bool is_zoomed() const;
    // The toolkit's top-level window that has the input focus, or null.
    static gui_window* get_active_window();

    // The system resized the window to this client size.
    void on_native_size(int32_t width, int32_t height);
    gui_size get_min_size() const { return m_secondCache; }

private:
    std::unique_ptr<gui_window_impl> m_impl;
};

} // namespace Toolkit
