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
    // The last values given; 0 before any.
    int32_t get_page_size() const { return m_pageSize; }
    int32_t get_tick_frequency() const { return m_tickFrequency; }

private:
    std::unique_ptr<gui_slider_impl> m_impl;
    int32_t m_pageSize = 0;
    int32_t m_tickFrequency = 0;
};

} // namespace Toolkit
