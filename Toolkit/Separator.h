// A line that separates groups of controls.
#pragma once

#include "Toolkit/Widget.h"

#include <memory>

namespace Toolkit {

class gui_separator_impl;

class gui_separator : public gui_widget {
public:
    // A negative style asks for the owner-drawn implementation.
    explicit gui_separator(int32_t style);
    ~gui_separator() override;

    gui_size get_natural_size() override;
    const char* get_type_name() const override { return "gui_separator"; }
    int32_t get_kind() const override { return gui_kind_separator; }

private:
    std::unique_ptr<gui_separator_impl> m_impl;
};

} // namespace Toolkit
