// The owner-drawn check box's input, size and painting.
#include "Toolkit/Owner/SkinCheckbox.h"

#include "Toolkit/App.h"
#include "Toolkit/Checkable.h"
#include "Toolkit/Owner/SkinPaint.h"
#include "Toolkit/SystemColor.h"

#include <algorithm>

namespace Toolkit {

// Turns mouse events into a pressed, hot or normal state and a change of the checked flag, then
// draws the box and its caption from them. One handler object without fields serves every check
// box: create registers it together with the widget's own pointer, and each callback casts that
// pointer back. The size reported by measure and the layout in paint both rest on the theme's
// check part and mark_size, so the two have to change together.
class gui_skin_checkbox_handler : public gui_event_handler {
public:
    void on_mouse_down(gui_mouse_event& e, void* self) override
    {
        auto* c = static_cast<gui_skin_checkbox*>(self);
        if (e.button == 1 && c->m_state != gui_skin_disabled)
            c->set_state(gui_skin_pressed);
    }
    void on_mouse_up(gui_mouse_event& e, void* self) override
    {
        auto* c = static_cast<gui_skin_checkbox*>(self);
        if (e.button == 1 && c->m_state != gui_skin_disabled)
            c->set_state(gui_skin_hot);
    }
    void on_mouse_enter(gui_mouse_event&, void* self) override
    {
        static_cast<gui_skin_checkbox*>(self)->set_state(gui_skin_hot);
    }
    void on_mouse_leave(gui_mouse_event&, void* self) override
    {
        static_cast<gui_skin_checkbox*>(self)->set_state(gui_skin_normal);
    }
    void on_click(gui_mouse_event&, void* self) override
    {
        auto* c = static_cast<gui_skin_checkbox*>(self);
        if (c->m_state != gui_skin_disabled)
            c->toggle(c->m_checked);
    }
    // The second click of a fast double click counts as well.
    void on_double_click(gui_mouse_event&, void* self) override
    {
        auto* c = static_cast<gui_skin_checkbox*>(self);
        c->toggle(c->m_checked);
    }
    void on_paint(gui_paint_event& e, void* self) override { static_cast<gui_skin_checkbox*>(self)->paint(e); }
};

namespace {

gui_skin_checkbox_handler g_checkboxHandler;

} // namespace

gui_native_window* gui_skin_checkbox::create(gui_checkable* front, const std::string& text)
{
    gui_native_window* native = create_surface(front, g_checkboxHandler, this);
    m_caption = text;
    m_checked = false;
    return native;
}

void gui_skin_checkbox::set_text(const std::string& text)
{
    set_caption_text(text);
}

// Stores the flag and repaints; nothing here raises an event, so code can set the box without its
// own listeners being called from this method.
void gui_skin_checkbox::set_checked(bool checked)
{
    m_checked = checked;
    refresh();
}

gui_size gui_skin_checkbox::mark_size(const gui_theme_part& part, int32_t m)
{
    // With m 16 and a minimum height of 13, the 12 computed here becomes 13. The maximum is
    // applied after the minimum and so wins over it; a negative maximum means no limit.
    int32_t height = std::max(part.min_size.height, m * 3 / 4);
    if (part.max_size.height >= 0)
        height = std::min(height, part.max_size.height);
    // The box is square unless the part asks for more width or its maximum cuts the width down.
    int32_t width = std::max(height, part.min_size.width);
    if (part.max_size.width >= 0)
        width = std::min(width, part.max_size.width);
    return { width, height };
}

gui_size gui_skin_checkbox::measure()
{
    gui_theme_part part = gui_app::instance().get_theme().get_check_part(m_front);
    gui_size text = gui_painter::measure(m_front->get_font(), m_caption, 0);
    int32_t m = gui_painter::measure(m_front->get_font(), "M", 0).height;
    gui_size box = mark_size(part, m);
    const gui_rect& margins = part.margins;
    // Has to add up to what paint lays out. With margins x 2 and width 2, a box of 12 and a text
    // of 40 this gives 62; paint then starts the text at 18 and leaves 62 - 18 - 4 = 40 for it.
    return { text.width + box.width + 3 * margins.x + 2 * margins.width, std::max(text.height, box.height) };
}

void gui_skin_checkbox::paint(gui_paint_event& event)
{
    gui_skin_paint paint(event, m_front);
    int32_t w = paint.size.width;
    int32_t h = paint.size.height;
    gui_theme_part part = paint.theme.get_check_part(m_front);
    paint.look.fill_background({ 0, 0, w, h });
    int32_t m = paint.painter.measure_text("M", 0).height;
    gui_size box = mark_size(part, m);
    const gui_rect& margins = part.margins;
    // Centred in the height and pushed down by half of margins.y: height 20, box 12 and margin 2
    // put it at y 5.
    paint.look.draw_check(
        { margins.x, (h - box.height + margins.y) / 2, box.width, box.height }, m_state, m_checked ? 1 : 0);
    int32_t textX = box.width + 2 * margins.x + margins.width;
    gui_rect text { textX, margins.y / 2, w - textX - (margins.x + margins.width), h - margins.y };
    gui_color color
        = m_state == gui_skin_disabled ? gui_color::from_system(gui_system_gray_text) : part.foreground_color;
    paint.text(text, m_caption, paint.own_foreground(color), gui_skin_left_middle, true);
}

} // namespace Toolkit
