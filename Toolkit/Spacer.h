// A window-less widget that only takes space in a layout.
#pragma once

#include "Toolkit/Widget.h"

namespace Toolkit {

class gui_spacer : public gui_widget {
public:
    gui_spacer()
        : gui_spacer(0, 0)
    {
    }
    gui_spacer(int32_t width, int32_t height) { set_spacer_size(width, height); }
    explicit gui_spacer(gui_size size)
        : gui_spacer(size.width, size.height)
    {
    }

    const char* get_type_name() const override { return "gui_spacer"; }
    int32_t get_kind() const override { return gui_kind_spacer; }

    void set_spacer_size(int32_t width, int32_t height)
    {
        m_requestedSize = { width, height };
        m_currentSize = { width, height };
    }
};

} // namespace Toolkit
