// The scroll bar front forwards every operation to its implementation.
#include "Toolkit/ScrollBar.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

gui_scrollbar::gui_scrollbar(int32_t style)
{
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_scrollbar_impl(style < 0);
    if (!m_impl)
        return;
    m_native = m_impl->create(this, style);
    if (m_impl->needs_subclassing())
        subclass_window(true);
}

gui_scrollbar::~gui_scrollbar() = default;

gui_size gui_scrollbar::get_natural_size()
{
    return m_impl ? m_impl->measure() : gui_size(0, 0);
}

void gui_scrollbar::set_range(int32_t minimum, int32_t maximum)
{
    if (m_impl)
        m_impl->set_range(minimum, maximum);
}

void gui_scrollbar::set_position(int32_t position)
{
    if (m_impl)
        m_impl->set_position(position);
}

int32_t gui_scrollbar::get_position()
{
    return m_impl ? m_impl->get_position() : 0;
}

void gui_scrollbar::set_steps(int32_t line, int32_t page)
{
    if (m_impl)
        m_impl->set_steps(line, page);
}

void gui_scrollbar::set_thickness(int32_t pixels)
{
    if (m_impl)
        m_impl->set_thickness(pixels);
}

void gui_scrollbar::set_arrows(bool shown)
{
    if (m_impl)
        m_impl->set_arrows(shown);
}

} // namespace Toolkit
