// Static text.
#pragma once

#include "Toolkit/Widget.h"

#include <memory>

namespace Toolkit {

class gui_label_impl;

class gui_label : public gui_widget {
public:
    gui_label(const std::string& text, int32_t style);
    ~gui_label() override;

    gui_size get_natural_size() override;
    // The flags go to the implementation only; the widget keeps its own.
    void set_style_flags(uint32_t flags) override;
    const char* get_type_name() const override { return "gui_label"; }
    int32_t get_kind() const override { return gui_kind_label; }
    void set_text(const std::string& text) override;
    std::string get_text() const override;

private:
    std::unique_ptr<gui_label_impl> m_impl;
};

} // namespace Toolkit
