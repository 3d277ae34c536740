// The two-state push button; clicking it raises on_toggle.
#pragma once

#include "Toolkit/Checkable.h"

namespace Toolkit {

class gui_togglebutton : public gui_checkable {
public:
    gui_togglebutton(const std::string& text, int32_t style)
        : gui_checkable(text, style, true)
    {
    }

    const char* get_type_name() const override { return "gui_togglebutton"; }
    int32_t get_kind() const override { return gui_kind_togglebutton; }
};

} // namespace Toolkit
