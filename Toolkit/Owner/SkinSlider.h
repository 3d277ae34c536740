// The owner-drawn slider: a thin track with optional tick marks and a thumb, moved by mouse, keys and wheel.
#pragma once

#include "Toolkit/ControlImpl.h"
#include "Toolkit/Owner/SkinRange.h"

#include <vector>

namespace Toolkit {

class gui_skin_slider : public gui_slider_impl, public gui_skin_range {
public:
    gui_skin_slider() = default;
    ~gui_skin_slider() override = default;

    gui_native_window* create(gui_slider* front, int32_t style) override;
    gui_size measure() override { return get_best_size(); }
    void set_page_size(int32_t size) override { set_step(size); }
    void set_tick_frequency(int32_t frequency) override { set_tick_interval(frequency); }
    int32_t get_position() override { return m_position; }

    // Style bit 24: horizontal.
    gui_native_window* create(gui_widget* front, int32_t style);
    // Horizontal (24, 12), vertical (12, 24).
    // Paint lays the track and the 20-pixel thumb out in a band 32 across: at less they leave the surface.
    gui_size get_best_size() const { return m_horizontal ? gui_size(24, 32) : gui_size(32, 24); }
    void set_range(int32_t minimum, int32_t maximum) override { keep_range(minimum, maximum); }
    // Clamped into the range; raises on_change on the front when it moved.
    void set_position(int32_t position) override;
    void set_step(int32_t step) { m_step = step; }
    // 0: no ticks.
    void set_tick_interval(int32_t interval) { m_tickInterval = interval; }
    bool needs_subclassing() const override { return false; }

    // Where ticks go along the bar, as x (horizontal) or y offsets, for a bar of that length.
    std::vector<int32_t> tick_offsets(int32_t length) const;

private:
    friend class gui_skin_slider_handler;

    int32_t wheel_step() const override { return m_step; }
    void step(int32_t delta);
    void point_at(gui_point point);
    void key(uint16_t key);
    void paint(gui_paint_event& event);

    int32_t m_tickInterval = 0;
    int32_t m_step = 1;
};

} // namespace Toolkit
