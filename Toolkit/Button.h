// The push button.
#pragma once

#include "Toolkit/Widget.h"

#include <memory>

namespace Toolkit {

class gui_button_impl;

class gui_button : public gui_widget {
public:
    // A negative style asks for the owner-drawn implementation.
    gui_button(const std::string& text, int32_t style);
    ~gui_button() override;

    void set_style(const gui_style& style) override;
    gui_size get_natural_size() override;
    const char* get_type_name() const override { return "gui_button"; }
    int32_t get_kind() const override { return gui_kind_button; }
    void set_text(const std::string& text) override;
    std::string get_text() const override;

private:
    std::unique_ptr<gui_button_impl> m_impl;
};

} // namespace Toolkit
