// The push button front: everything but the style map lives in its implementation.
#include "Toolkit/Button.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

gui_button::gui_button(const std::string& text, int32_t style)
{
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_button_impl(style < 0);
    if (!m_impl)
        return;
    m_native = m_impl->create(this, text);
    if (m_impl->needs_subclassing())
        subclass_window(true);
}

gui_button::~gui_button()
{
    m_impl.reset();
}

void gui_button::set_style(const gui_style& style)
{
    gui_widget::set_style(style);
    if (m_impl)
        m_impl->apply_style();
}

gui_size gui_button::get_natural_size()
{
    return m_impl ? m_impl->measure() : gui_size(0, 0);
}

void gui_button::set_text(const std::string& text)
{
    if (m_impl)
        m_impl->set_text(text);
}

std::string gui_button::get_text() const
{
    return m_impl ? m_impl->get_text() : std::string();
}

} // namespace Toolkit
