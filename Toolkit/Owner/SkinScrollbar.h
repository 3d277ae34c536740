// The owner-drawn scroll bar: two arrow boxes and a thumb over a track, scrolled by mouse, keys and wheel.
#pragma once

#include "Toolkit/Owner/SkinRange.h"
#include "Toolkit/WidgetImpl.h"

#include <array>

namespace Toolkit {

class gui_skin_scrollbar : public gui_scrollbar_impl, public gui_skin_range {
public:
    gui_skin_scrollbar() = default;
    ~gui_skin_scrollbar() override = default;

    gui_native_window* create(gui_scrollbar* front, int32_t style) override;
    // Horizontal (40, thickness), vertical (thickness, 40).
    gui_size measure() override;
    void set_range(int32_t minimum, int32_t maximum) override { keep_range(minimum, maximum); }
    // Clamped to minimum .. max(minimum, maximum - page step); raises on_change on the front when it moved.
    void set_position(int32_t position) override;
    int32_t get_position() override { return m_position; }
    void set_steps(int32_t line, int32_t page) override;
    // Takes effect at the next size event.
    void set_thickness(int32_t pixels) override { m_thickness = pixels; }
    void set_arrows(bool shown) override;
    bool needs_subclassing() const override { return false; }

    const gui_rect& get_thumb() const { return m_thumb; }
    const gui_rect& get_first_arrow() const { return m_firstArrow; }
    const gui_rect& get_second_arrow() const { return m_secondArrow; }
    bool is_dragging() const { return m_dragging; }

private:
    friend class gui_skin_scrollbar_handler;

    int32_t high() const;
    // The length of each arrow box along the bar.
    int32_t arrow_length() const;
    // Moves by a page or by one; raises on_change even when nothing moved.
    void step(int32_t delta);
    void layout();
    void place_thumb();
    void press(gui_point point);
    void drag(gui_point point);
    void page_towards(gui_point point);
    int32_t wheel_step() const override { return m_lineStep; }
    void key(uint16_t key);
    void paint(gui_paint_event& event);

    gui_point m_lastPress;
    int32_t m_lineStep = 1;
    int32_t m_pageStep = 1;
    int32_t m_thickness = 20;
    gui_rect m_secondArrow;
    bool m_secondPressed = false;
    std::array<gui_point, 3> m_secondShape {};
    gui_rect m_firstArrow;
    bool m_firstPressed = false;
    std::array<gui_point, 3> m_firstShape {};
    gui_rect m_thumb;
    bool m_dragging = false;
    int32_t m_dragOrigin = 0;
    int32_t m_dragStart = 0;
    bool m_arrows = true;
};

} // namespace Toolkit
