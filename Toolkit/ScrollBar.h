// The scroll bar front; range, position and steps live in the implementation.
#pragma once

#include "Toolkit/Widget.h"

#include <memory>

namespace Toolkit {

class gui_scrollbar_impl;

// Orientation bits of scroll bar styles; with both the bar is horizontal.
enum gui_scrollbar_flag : uint32_t {
    gui_scrollbar_horizontal = 0x01000000,
    gui_scrollbar_vertical = 0x02000000,
};

class gui_scrollbar : public gui_widget {
public:
    // A negative style (bit 31) selects the owner-drawn implementation.
    explicit gui_scrollbar(int32_t style);
    ~gui_scrollbar() override;

    gui_size get_natural_size() override;
    const char* get_type_name() const override { return "gui_scrollbar"; }
    int32_t get_kind() const override { return gui_kind_scrollbar; }

    virtual void set_range(int32_t minimum, int32_t maximum);
    virtual void set_position(int32_t position);
    virtual int32_t get_position();
    virtual void set_steps(int32_t line, int32_t page);
    virtual void set_thickness(int32_t pixels);
    virtual void set_arrows(bool shown);

private:
    std::unique_ptr<gui_scrollbar_impl> m_impl;
};

} // namespace Toolkit
