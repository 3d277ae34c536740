// The owner-drawn slider's position rules, input and painting.
#include "Toolkit/Owner/SkinSlider.h"

#include "Toolkit/Owner/SkinKeys.h"
#include "Toolkit/Owner/SkinPaint.h"
#include "Toolkit/Slider.h"
#include "Toolkit/SystemColor.h"

#include <algorithm>

namespace Toolkit {

class gui_skin_slider_handler : public gui_event_handler {
public:
    void on_mouse_down(gui_mouse_event& e, void* self) override { press(e, self); }
    void on_mouse_drag(gui_mouse_event& e, void* self) override { press(e, self); }
    void on_key_down(gui_key_event& e, void* self) override { static_cast<gui_skin_slider*>(self)->key(e.key); }
    void on_wheel(gui_wheel_event& e, void* self) override { static_cast<gui_skin_slider*>(self)->wheel(e.dx, e.dy); }
    void on_size(gui_size_event& e, void* self) override
    {
        auto* s = static_cast<gui_skin_slider*>(self);
        s->m_front->set_current_size(e.size);
        s->refresh();
    }
    void on_paint(gui_paint_event& e, void* self) override { static_cast<gui_skin_slider*>(self)->paint(e); }

private:
    static void press(gui_mouse_event& e, void* self)
    {
        auto* s = static_cast<gui_skin_slider*>(self);
        if (e.button == 1 && s->m_state != gui_skin_disabled)
            s->point_at(e.position);
    }
};

namespace {

gui_skin_slider_handler g_sliderHandler;

constexpr uint32_t kHorizontal = 0x01000000;

} // namespace

gui_native_window* gui_skin_slider::create(gui_slider* front, int32_t style)
{
    return create(static_cast<gui_widget*>(front), style);
}

gui_native_window* gui_skin_slider::create(gui_widget* front, int32_t style)
{
    // The surface stays under the front, which owns its window from here on, as every skin front does.
    gui_native_window* native = create_range(front, g_sliderHandler, this, (uint32_t(style) & kHorizontal) != 0);
    m_position = m_tickInterval = 0;
    set_range(0, 0);
    m_step = 1;
    refresh();
    return native;
}

void gui_skin_slider::set_position(int32_t value)
{
    int32_t position = std::min(m_maximum, std::max(m_minimum, value));
    bool moved = position != m_position;
    m_position = position;
    refresh();
    // Last: the handler may delete the slider.
    if (moved)
        changed();
}

void gui_skin_slider::step(int32_t delta)
{
    set_position(m_position + delta);
}

void gui_skin_slider::point_at(gui_point point)
{
    gui_size size = m_front->get_current_size();
    float p = float(std::max((m_horizontal ? point.x : point.y) - 6, 0));
    float length = float(m_horizontal ? size.width : size.height) - 12;
    if (length <= 0)
        return;
    set_position(int32_t(float(m_minimum) + p / length * float(m_maximum - m_minimum)));
}

void gui_skin_slider::key(uint16_t key)
{
    switch (key) {
    case gui_key_page_down:
        step(m_step);
        break;
    case gui_key_page_up:
        step(-m_step);
        break;
    case gui_key_left:
    case gui_key_right:
        if (m_horizontal)
            step(key == gui_key_left ? -m_step : m_step);
        break;
    case gui_key_up:
    case gui_key_down:
        if (!m_horizontal)
            step(key == gui_key_up ? -m_step : m_step);
        break;
    default:
        break;
    }
}

// A horizontal bar marks both ends of the range; a vertical one leaves out the last mark.
std::vector<int32_t> gui_skin_slider::tick_offsets(int32_t length) const
{
    std::vector<int32_t> offsets;
    int32_t span = m_maximum - m_minimum;
    if (m_tickInterval <= 0 || span <= 0)
        return offsets;
    for (int32_t i = 0; m_horizontal ? i <= span : i < span; i += m_tickInterval) {
        int32_t offset = int32_t(float(i) / float(span) * float(length - 12)) + 6;
        if (offsets.empty() || offsets.back() != offset)
            offsets.push_back(offset);
    }
    return offsets;
}

void gui_skin_slider::paint(gui_paint_event& event)
{
    gui_skin_paint paint(event, m_front);
    int32_t w = paint.size.width;
    int32_t h = paint.size.height;
    paint.look.fill_background({ 0, 0, w, h });
    gui_rect track = m_horizontal ? gui_rect(6, (h - 32) / 2 + 6, w - 12, 4) : gui_rect((w - 32) / 2 + 6, 6, 4, h - 12);
    gui_color outline = paint.style("slider-color", gui_color::from_system(gui_system_button_shadow));
    gui_color fill = paint.style("slider-color", gui_color::from_system(gui_system_button_highlight));
    paint.painter.draw_rectangle(track, { outline, fill, true, 1 });
    for (int32_t offset : tick_offsets(m_horizontal ? w : h)) {
        gui_rect tick
            = m_horizontal ? gui_rect(offset, track.bottom() + 6, 1, 4) : gui_rect(track.right() + 6, offset, 4, 1);
        paint.painter.draw_rectangle(tick, { outline, outline, false, 1 });
    }
    int32_t span = m_maximum - m_minimum;
    int32_t length = (m_horizontal ? w : h) - 12;
    int32_t along = span ? int32_t(float(m_position - m_minimum) / float(span) * float(length)) : 6;
    gui_point centre = track.centre();
    gui_rect thumb = m_horizontal ? gui_rect(along, centre.y - 10, 12, 20) : gui_rect(centre.x - 10, along, 20, 12);
    gui_color thumbFill = paint.style("thumb-color", gui_color::from_system(gui_system_scrollbar));
    gui_color thumbBorder = paint.style("thumb-border-color", gui_color::from_system(gui_system_dark_shadow));
    paint.painter.draw_rectangle(thumb, { thumbBorder, thumbFill, true, 1 });
}

} // namespace Toolkit
