// The part painter forwards every piece to the renderer of its look.
#include "Toolkit/PartPainter.h"

#include "Toolkit/Backend.h"
#include "Toolkit/Widget.h"

namespace Toolkit {

gui_part_painter::gui_part_painter(gui_paint_event& event, gui_widget* widget, int32_t style)
    : gui_painter(event)
{
    if (gui_backend* backend = gui_backend::get())
        m_renderer = backend->make_part_renderer(style < 0);
    if (m_renderer)
        m_renderer->attach(this, &event, widget);
    if (widget)
        use_font(widget->get_font());
}

gui_part_painter::~gui_part_painter()
{
    m_renderer.reset();
}

void gui_part_painter::draw_button_face(const gui_rect& rect, int32_t state)
{
    if (m_renderer)
        m_renderer->draw_button_face(rect, state);
}

void gui_part_painter::draw_check_box(const gui_rect& rect, int32_t state, int32_t check)
{
    if (m_renderer)
        m_renderer->draw_check_box(rect, state, check);
}

void gui_part_painter::draw_radio(const gui_rect& rect, int32_t state, int32_t checked)
{
    if (m_renderer)
        m_renderer->draw_radio(rect, state, checked);
}

void gui_part_painter::fill_background(const gui_rect& rect)
{
    if (m_renderer)
        m_renderer->fill_background(rect);
}

void gui_part_painter::draw_tab(const gui_rect& rect, int32_t state, int32_t side)
{
    if (m_renderer)
        m_renderer->draw_tab(rect, state, side);
}

void gui_part_painter::draw_focus()
{
    if (m_renderer)
        m_renderer->draw_focus();
}

void gui_part_painter::draw_frame(const gui_rect& rect)
{
    if (m_renderer)
        m_renderer->draw_frame(rect);
}

void gui_part_painter::fill_selection(const gui_rect& rect)
{
    if (m_renderer)
        m_renderer->fill_selection(rect);
}

gui_size gui_part_painter::get_check_size()
{
    return m_renderer ? m_renderer->get_check_size() : gui_size(0, 0);
}

} // namespace Toolkit
