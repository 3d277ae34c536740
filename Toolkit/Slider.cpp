// The slider front forwards every operation to its implementation.
#include "Toolkit/Slider.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

gui_slider::gui_slider(int32_t style)
{
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_slider_impl(style < 0);
    if (!m_impl)
        return;
    m_native = m_impl->create(this, style);
    if (m_impl->needs_subclassing())
        subclass_window(true);
}

gui_slider::~gui_slider()
{
    m_impl.reset();
}

gui_size gui_slider::get_natural_size()
{
    return m_impl ? m_impl->measure() : gui_size(0, 0);
}

void gui_slider::set_range(int32_t minimum, int32_t maximum)
{
    if (m_impl)
        m_impl->set_range(minimum, maximum);
}

void gui_slider::set_position(int32_t position)
{
    if (m_impl)
        m_impl->set_position(position);
}

int32_t gui_slider::get_position()
{
    return m_impl ? m_impl->get_position() : 0;
}

void gui_slider::set_page_size(int32_t size)
{
    m_pageSize = size;
    if (m_impl)
        m_impl->set_page_size(size);
}

void gui_slider::set_tick_frequency(int32_t frequency)
{
    m_tickFrequency = frequency;
    if (m_impl)
        m_impl->set_tick_frequency(frequency);
}

} // namespace Toolkit
