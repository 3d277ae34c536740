// The owner-drawn scroll bar: position rules, arrow and thumb layout, input and painting.
#include "Toolkit/Owner/SkinScrollbar.h"

#include "Toolkit/App.h"
#include "Toolkit/Owner/SkinKeys.h"
#include "Toolkit/Owner/SkinPaint.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/SystemColor.h"

#include <algorithm>
#include <cmath>

namespace Toolkit {

// Shared by all the scroll bars, with the bar passed as self; the press and drag flags therefore
// live in the bar.
class gui_skin_scrollbar_handler : public gui_event_handler {
public:
    void on_mouse_down(gui_mouse_event& e, void* self) override
    {
        auto* s = static_cast<gui_skin_scrollbar*>(self);
        if (e.button == 1 && s->m_state != gui_skin_disabled)
            s->press(e.position);
    }
    void on_mouse_drag(gui_mouse_event& e, void* self) override
    {
        auto* s = static_cast<gui_skin_scrollbar*>(self);
        if (e.button == 1 && s->m_state != gui_skin_disabled)
            s->drag(e.position);
    }
    void on_mouse_up(gui_mouse_event&, void* self) override { release(self); }
    // Leaving the surface ends a drag or an arrow press just as letting go does.
    void on_mouse_leave(gui_mouse_event&, void* self) override { release(self); }
    void on_key_down(gui_key_event& e, void* self) override { static_cast<gui_skin_scrollbar*>(self)->key(e.key); }
    void on_wheel(gui_wheel_event& e, void* self) override
    {
        static_cast<gui_skin_scrollbar*>(self)->wheel(e.dx, e.dy);
    }
    void on_size(gui_size_event& e, void* self) override
    {
        auto* s = static_cast<gui_skin_scrollbar*>(self);
        // The front's size comes first, since layout and place_thumb both read it from there.
        s->m_front->set_current_size(e.size);
        s->layout();
        s->place_thumb();
        s->refresh();
    }
    void on_paint(gui_paint_event& e, void* self) override { static_cast<gui_skin_scrollbar*>(self)->paint(e); }

private:
    static void release(void* self)
    {
        auto* s = static_cast<gui_skin_scrollbar*>(self);
        s->m_firstPressed = s->m_secondPressed = s->m_dragging = false;
        s->refresh();
    }
};

namespace {

// In pixels along the bar; arrow_length keeps this much free and place_thumb uses it as the lower
// limit.
constexpr int32_t kSmallestThumb = 8;

gui_skin_scrollbar_handler g_scrollbarHandler;

} // namespace

gui_native_window* gui_skin_scrollbar::create(gui_scrollbar* front, int32_t style)
{
    m_arrows = true;
    m_thickness = 20;
    bool horizontal = (uint32_t(style) & gui_scrollbar_horizontal) != 0;
    gui_native_window* native = create_range(front, g_scrollbarHandler, this, horizontal);
    // The position is zeroed before the range is set, so the clamp finds nothing to move and
    // creation raises no on_change.
    m_position = 0;
    set_range(0, 0);
    int32_t lines = gui_app::get_wheel_lines();
    // Until the front sets its own steps, a line and a page are both the system's wheel lines.
    set_steps(lines, lines);
    layout();
    place_thumb();
    refresh();
    return native;
}

gui_size gui_skin_scrollbar::measure()
{
    return m_horizontal ? gui_size(40, m_thickness) : gui_size(m_thickness, 40);
}

int32_t gui_skin_scrollbar::high() const
{
    // The position marks the start of the visible page, so it ends a page before the maximum: 0 to
    // 100 with a page of 10 ends at 90. A page longer than the range pins it to the minimum.
    return std::max(m_minimum, m_maximum - m_pageStep);
}

void gui_skin_scrollbar::set_steps(int32_t line, int32_t page)
{
    m_lineStep = line;
    m_pageStep = page;
    // A longer page lowers the highest position, so the current one may have to move back and
    // raise on_change.
    set_position(m_position);
}

void gui_skin_scrollbar::set_position(int32_t value)
{
    int32_t position = value < m_minimum ? m_minimum : std::min(value, high());
    bool moved = position != m_position;
    m_position = position;
    place_thumb();
    refresh();
    // Last: the handler may delete the bar.
    if (moved)
        changed();
}

void gui_skin_scrollbar::set_arrows(bool shown)
{
    m_arrows = shown;
    layout();
    place_thumb();
    refresh();
}

void gui_skin_scrollbar::step(int32_t delta)
{
    // Only the end in the direction of travel is checked: from 88 with a highest position of 90, a
    // step of 10 stops at 90. It does not use set_position, which stays silent when nothing moves.
    m_position = delta < 0 ? std::max(m_position + delta, m_minimum) : std::min(m_position + delta, high());
    place_thumb();
    refresh();
    changed();
}

// Arrow boxes give way on a short bar, so that the thumb keeps its smallest length.
int32_t gui_skin_scrollbar::arrow_length() const
{
    if (!m_arrows)
        return 0;
    gui_size size = m_front->get_current_size();
    int32_t length = m_horizontal ? size.width : size.height;
    // A bar 100 long has room for (100 - 8) / 2 = 46 and gets the cap of 20; one 30 long gets 11
    // for each box, leaving 8 for the thumb. Below 8 the boxes vanish. The thickness must not be
    // negative, as std::clamp needs ordered bounds.
    return std::clamp((length - kSmallestThumb) / 2, 0, std::min(m_thickness, 20));
}

// Arrow boxes keep their last layout while hidden: a press inside one still steps.
void gui_skin_scrollbar::layout()
{
    if (!m_arrows)
        return;
    gui_size size = m_front->get_current_size();
    int32_t t = arrow_length();
    // Half the triangle's extent: 4 in a full box of 20, but 11 / 4 = 2 once a short bar has cut
    // the box to 11.
    int32_t a = std::min(m_thickness >= 20 ? 4 : m_thickness / 4, t / 4);
    if (m_horizontal) {
        m_firstArrow = { 0, 0, t, size.height };
        m_secondArrow = { size.width - t, 0, t, size.height };
        gui_point c1 = m_firstArrow.centre();
        gui_point c2 = m_secondArrow.centre();
        // Each triangle has its tip first, pointing to its own end of the bar, and then the two
        // corners of its base.
        m_firstShape
            = { gui_point { c1.x - a, c1.y }, gui_point { c1.x + a, c1.y - a }, gui_point { c1.x + a, c1.y + a } };
        m_secondShape
            = { gui_point { c2.x + a, c2.y }, gui_point { c2.x - a, c2.y - a }, gui_point { c2.x - a, c2.y + a } };
    } else {
        m_firstArrow = { 0, 0, size.width, t };
        m_secondArrow = { 0, size.height - t - 1, size.width, t };
        gui_point c1 = m_firstArrow.centre();
        gui_point c2 = m_secondArrow.centre();
        m_firstShape
            = { gui_point { c1.x, c1.y - a }, gui_point { c1.x - a, c1.y + a }, gui_point { c1.x + a, c1.y + a } };
        m_secondShape
            = { gui_point { c2.x, c2.y + a }, gui_point { c2.x - a, c2.y - a }, gui_point { c2.x + a, c2.y - a } };
    }
}

void gui_skin_scrollbar::place_thumb()
{
    gui_size size = m_front->get_current_size();
    int32_t arrow = arrow_length();
    int32_t track = (m_horizontal ? size.width : size.height) - 2 * arrow;
    int32_t span = m_maximum - m_minimum;
    int32_t offset = arrow;
    int32_t length = 0;
    // An empty range or a page longer than the range leaves the length at 0, and paint then draws
    // no thumb. The test also keeps the division below from a zero span.
    if (span != 0 && span >= m_pageStep) {
        // For a bar 140 long with arrows of 20, a range of 0 to 200, a page of 50 and position
        // 100, the scale is 100 / 200 = 0.5, the offset 20 + 50 = 70 and the length 25. At the
        // highest position, 150, the thumb ends at 95 + 25 = 120, where the second arrow box
        // begins.
        double scale = double(track) / span;
        offset = arrow + int32_t((m_position - m_minimum) * scale);
        // A long range would shrink the thumb to nothing, so it keeps 8 pixels, or the whole track
        // where that is shorter.
        length = std::max(int32_t(m_pageStep * scale), std::min(std::max(track, 0), kSmallestThumb));
    }
    m_thumb = m_horizontal ? gui_rect(offset, 0, length, size.height) : gui_rect(0, offset, size.width, length);
}

void gui_skin_scrollbar::press(gui_point p)
{
    // The branches below raise on_change, whose handler may delete the front and this bar with it;
    // the watch tells whether the last refresh may still run.
    gui_object_watch alive(m_front);
    m_lastPress = p;
    if (m_firstArrow.contains(p)) {
        // An arrow box moves by one position, whatever the line step; that step is for the wheel.
        m_position = std::max(m_position - 1, m_minimum);
        m_firstPressed = true;
        place_thumb();
        refresh();
        changed();
    } else if (m_secondArrow.contains(p)) {
        // Set before step, because after its event the bar may be gone.
        m_secondPressed = true;
        step(1);
    } else if (m_thumb.contains(p)) {
        m_dragging = true;
        // Drag works from these two values, the pointer and the position at the press, until the
        // button is released.
        m_dragOrigin = m_horizontal ? p.x : p.y;
        m_dragStart = m_position;
    } else {
        page_towards(p);
    }
    if (alive)
        refresh();
}

void gui_skin_scrollbar::page_towards(gui_point p)
{
    // The thumb fills the bar's whole breadth, so inside the bar only the coordinate along it
    // decides. A point on the thumb pages nowhere, which ends the paging once the thumb has come
    // under the pointer.
    if (p.x < m_thumb.x || p.y < m_thumb.y)
        step(-m_pageStep);
    else if (p.x > m_thumb.right() || p.y > m_thumb.bottom())
        step(m_pageStep);
}

void gui_skin_scrollbar::drag(gui_point p)
{
    if (m_dragging) {
        gui_size size = m_front->get_current_size();
        double delta = (m_horizontal ? p.x : p.y) - m_dragOrigin;
        double length = (m_horizontal ? size.width : size.height) - 2 * arrow_length();
        double span = m_maximum - m_minimum;
        // Measured from the press and not from the last movement, so rounding does not add up and
        // going back to the start restores the position. On a track of 100 with a span of 200, 15
        // pixels move 15 / 100 * 200 = 30 positions.
        set_position(m_dragStart + int32_t(std::lround(delta / length * span)));
    } else if (!m_firstPressed && !m_secondPressed) {
        // Every movement with the button held pages again.
        page_towards(p);
    }
}

void gui_skin_scrollbar::key(uint16_t key)
{
    switch (key) {
    case gui_key_page_down:
        m_position = std::min(m_position + m_pageStep, high());
        break;
    case gui_key_page_up:
        m_position = std::max(m_position - m_pageStep, m_minimum);
        break;
    case gui_key_left:
    case gui_key_up:
        // The arrow keys work only along the bar: on a vertical one Left gives true against false
        // and is ignored, while Up gives false against false and goes on.
        if ((key == gui_key_left) != m_horizontal)
            return;
        m_position = std::max(m_position - 1, m_minimum);
        break;
    case gui_key_right:
    case gui_key_down:
        if ((key == gui_key_right) != m_horizontal)
            return;
        step(1);
        // Step has already raised on_change; falling through to the end would raise it twice.
        return;
    default:
        return;
    }
    // Reached by the keys that set the position themselves. The event is raised even at an end of
    // the range, and last, since its handler may delete the bar.
    place_thumb();
    refresh();
    changed();
}

void gui_skin_scrollbar::paint(gui_paint_event& event)
{
    gui_skin_paint paint(event, m_front);
    gui_color dark = paint.style("dark-border-color", gui_color::from_system(gui_system_button_shadow));
    gui_color light = paint.style("light-border-color", gui_color::from_system(gui_system_button_highlight));
    gui_color arrow = paint.style("arrow-color", { 0, 0, 0, 255 });
    paint.look.fill_background({ 0, 0, paint.size.width, paint.size.height });
    // Hidden arrows are skipped here, although their boxes keep their last places.
    if (m_arrows) {
        for (const auto& [box, shape] :
            { std::pair(m_firstArrow, m_firstShape), std::pair(m_secondArrow, m_secondShape) }) {
            paint.look.draw_button(box, 4);
            paint.painter.draw_polygon({ shape.begin(), shape.end() }, { arrow, arrow, true, 1 });
        }
    }
    if (m_thumb.width > 0 && m_thumb.height > 0) {
        gui_skin_look::fill(
            paint.painter, m_thumb, paint.style("scrollbar-color", gui_color::from_system(gui_system_scrollbar)));
        // While the thumb is dragged the dark and light edges change places, so that it looks
        // pushed in.
        if (m_dragging)
            gui_skin_look::draw_frame(paint.painter, m_thumb, dark, dark, light, light);
        else
            gui_skin_look::draw_frame(paint.painter, m_thumb, light, light, dark, dark);
    }
}

} // namespace Toolkit
