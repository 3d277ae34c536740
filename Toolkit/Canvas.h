// A drawing surface: a window of the toolkit's own class that raises on_paint.
#pragma once

#include "Toolkit/Widget.h"

#include <memory>

namespace Toolkit {

class gui_canvas_impl;

class gui_canvas : public gui_widget {
public:
    gui_canvas();
    ~gui_canvas() override;

    const char* get_type_name() const override { return "gui_canvas"; }
    int32_t get_kind() const override { return gui_kind_canvas; }

    // Hands the window to OpenGL: see gui_native_window::enter_gl_mode.
    bool use_gl();
    // The X display and window the canvas draws on; false without a native window.
    bool get_system_window(void** display, unsigned long* window) const;
    // The X display of the back-end, also for a canvas whose window is not realized; null without one.
    void* get_system_display() const;

private:
    std::unique_ptr<gui_canvas_impl> m_impl;
};

} // namespace Toolkit
