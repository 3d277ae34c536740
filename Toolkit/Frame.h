// A captioned group frame, always drawn by the toolkit; it places its one child inside the frame.
#pragma once

#include "Toolkit/Container.h"

#include <memory>

namespace Toolkit {

class gui_frame_impl;

class gui_frame : public gui_container {
public:
    explicit gui_frame(const std::string& caption);
    ~gui_frame() override;

    gui_size get_natural_size() override;
    const char* get_type_name() const override { return "gui_frame"; }
    int32_t get_kind() const override { return gui_kind_frame; }
    void set_text(const std::string& caption) override;
    std::string get_text() const override;
    void get_margins(int32_t& a, int32_t& b) override;

private:
    std::unique_ptr<gui_frame_impl> m_impl;
};

} // namespace Toolkit
