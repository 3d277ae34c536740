// The slider: a value picked by dragging a thumb along a track with tick marks.
#pragma once

#include "Toolkit/Widget.h"

#include <memory>

namespace Toolkit {

class gui_slider_impl;

class gui_slider : public gui_widget {
public:
    // Orientation bits as for scroll bars; a negative style selects the owner-drawn implementation.
    explicit gui_slider(int32_t style);
    ~gui_slider() override;

    gui_size get_natural_size() override;
    const char* get_type_name() const override { return "gui_slider"; }
    int32_t get_kind() const override { return gui_kind_slider; }

    virtual void set_range(int32_t minimum, int32_t maximum);
    virtual void set_position(int32_t position);
    virtual int32_t get_position();
    virtual void set_page_size(int32_t size);
    virtual void set_tick_frequency(int32_t frequency);

private:
    std::unique_ptr<gui_slider_impl> m_impl;
};

} // namespace Toolkit
