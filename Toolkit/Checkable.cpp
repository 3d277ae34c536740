// Check boxes and toggle buttons: the front forwards everything to the implementation.
#include "Toolkit/Checkable.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

gui_checkable::gui_checkable(const std::string& text, int32_t style, bool toggle)
{
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_checkbox_impl(style < 0, toggle);
    if (!m_impl)
        return;
    m_native = m_impl->create(this, text);
    if (m_impl->needs_subclassing())
        subclass_window(true);
}

gui_checkable::~gui_checkable()
{
    m_impl.reset();
}

void gui_checkable::set_checked(bool checked)
{
    if (m_impl)
        m_impl->set_checked(checked);
}

bool gui_checkable::is_checked() const
{
    return m_impl && m_impl->is_checked();
}

gui_size gui_checkable::get_natural_size()
{
    return m_impl ? m_impl->measure() : gui_size(0, 0);
}

void gui_checkable::set_text(const std::string& text)
{
    if (m_impl)
        m_impl->set_text(text);
}

std::string gui_checkable::get_text() const
{
    return m_impl ? m_impl->get_text() : std::string();
}

} // namespace Toolkit
