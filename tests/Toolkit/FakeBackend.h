// A recording back-end for headless tests: windows are plain records, every native call is logged.
#pragma once

#include "Toolkit/Backend.h"
#include "Toolkit/Font.h"
#include "Toolkit/NativeWindow.h"

#include <memory>
#include <string>
#include <vector>

namespace Toolkit::Testing {

class FakeBackend;

// What the fake top-level window implementation was last told.
struct FakeWindowState {
    std::string caption;
    gui_size min_size;
    gui_window* owner = nullptr;
    uint32_t shown_flags = 0;
    gui_image* icon = nullptr;
};

// The fake scroll bar keeps the values the owner-drawn bar would.
struct FakeScrollbarState {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t position = 0;
    int32_t line = 1;
    int32_t page = 1;
    int32_t thickness = 0;
    bool arrows = true;
    bool horizontal = false;
};

class FakeWindow : public gui_native_window {
public:
    FakeWindow(FakeBackend& backend, std::string kind)
        : m_backend(backend)
        , kind(std::move(kind))
    {
    }

    gui_widget* get_widget() const override { return widget; }
    void attach(gui_widget* w) override;
    void set_parent(gui_native_window* p) override;
    void move(gui_point p) override;
    void set_size(gui_size s) override;
    void show(bool v) override;
    bool is_visible() const override { return visible; }
    void enable(bool e) override { enabled = e; }
    bool is_enabled() const override { return enabled; }
    void refresh(const gui_rect* area, bool erase) override;
    void set_focus() override;
    bool has_focus() const override;
    // The top-level window's active flag.
    bool is_active() const override;
    void set_font(gui_font* f) override { font = f; }
    void set_background_color(gui_color c) override { background = c; }
    void set_foreground_color(gui_color c) override { foreground = c; }
    void clear_background_color() override { background = gui_color(); }
    void clear_foreground_color() override { foreground = gui_color(); }
    void set_tooltip(const std::string& t) override { tooltip = t; }
    std::string get_tooltip() const override { return tooltip; }
    bool get_screen_position(gui_point& p) const override;
    void destroy() override;

    FakeBackend& m_backend;
    std::string kind;
    gui_widget* widget = nullptr;
    FakeWindow* parent = nullptr;
    gui_point position;
    gui_size size { 1, 1 };
    bool visible = false;
    bool enabled = true;
    bool destroyed = false;
    int32_t refreshes = 0;
    bool last_erase = false;
    gui_font* font = nullptr;
    gui_color background;
    gui_color foreground;
    std::string tooltip;
    // Where the client origin is on the screen when the window has no parent.
    gui_point screen_origin;
    // For a top-level window: whether it is the active window of the desktop.
    bool active = true;
    FakeWindowState window_state;
    FakeScrollbarState scrollbar_state;
};

class FakeBackend : public gui_backend {
public:
    FakeBackend() { gui_backend::set(this); }
    ~FakeBackend() override { gui_backend::set(nullptr); }

    FakeWindow* make_window(std::string kind);

    gui_size get_desktop_client_size() override { return desktop; }
    int32_t get_wheel_lines() override { return wheel_lines; }
    bool is_key_down(uint16_t key) override { return key == key_down; }
    gui_color get_system_color(int32_t index) override { return gui_color(uint8_t(index), 0, 0, 255); }
    void describe_system_font(int32_t kind, std::string& faceName, int32_t& size, int32_t& style) override
    {
        faceName = "System " + std::to_string(kind);
        size = 12 + kind;
        style = gui_font::smoothed;
    }
    void* make_font(const gui_font& font) override;
    void release_font(void* handle) override;

    std::unique_ptr<gui_window_impl> make_window_impl() override;
    std::unique_ptr<gui_popup_impl> make_popup_impl() override;
    std::unique_ptr<gui_frame_impl> make_frame_impl() override;
    std::unique_ptr<gui_sizer_impl> make_sizer_impl() override;
    std::unique_ptr<gui_canvas_impl> make_canvas_impl() override;
    std::unique_ptr<gui_scrollbar_impl> make_scrollbar_impl(bool ownerDrawn) override;

    // Every native call in order, e.g. "move canvas 10 20".
    std::vector<std::string> log;
    std::vector<std::unique_ptr<FakeWindow>> windows;
    FakeWindow* focused = nullptr;
    gui_size desktop { 1920, 1080 };
    int32_t wheel_lines = 3;
    uint16_t key_down = 0;
    // Font objects made and not yet released, by face name.
    std::vector<std::unique_ptr<std::string>> fonts;
    int32_t fonts_made = 0;
    // Natural width of a vertical scroll bar and height of a horizontal one.
    int32_t bar_thickness = 17;
    // Height of a frame's caption.
    int32_t caption_height = 10;
};

FakeWindowState& WindowState(gui_native_window* window);
FakeScrollbarState& ScrollbarState(gui_native_window* window);

// Windows are records owned by the back-end, so a window of a deleted widget stays inspectable.
FakeWindow* Fake(gui_native_window* window);

} // namespace Toolkit::Testing
