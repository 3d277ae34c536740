// The check box; clicking it raises on_toggle.
#pragma once

#include "Toolkit/Checkable.h"

namespace Toolkit {

class gui_checkbox : public gui_checkable {
public:
    gui_checkbox(const std::string& text, int32_t style)
        : gui_checkable(text, style, false)
    {
    }

    const char* get_type_name() const override { return "gui_checkbox"; }
    int32_t get_kind() const override { return gui_kind_checkbox; }
};

} // namespace Toolkit
