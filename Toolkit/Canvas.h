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

private:
    std::unique_ptr<gui_canvas_impl> m_impl;
};

} // namespace Toolkit
