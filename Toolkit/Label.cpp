// The label front.
#include "Toolkit/Label.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

gui_label::gui_label(const std::string& text, int32_t style)
{
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_label_impl(style < 0);
    if (!m_impl)
        return;
    m_native = m_impl->create(this, text);
    if (m_impl->needs_subclassing())
        subclass_window(true);
}

gui_label::~gui_label()
{
    m_impl.reset();
}

gui_size gui_label::get_natural_size()
{
    return m_impl ? m_impl->measure() : gui_size(0, 0);
}

void gui_label::set_style_flags(uint32_t flags)
{
    if (m_impl)
        m_impl->set_flags(flags);
}

void gui_label::set_text(const std::string& text)
{
    if (m_impl)
        m_impl->set_text(text);
}

std::string gui_label::get_text() const
{
    return m_impl ? m_impl->get_text() : std::string();
}

} // namespace Toolkit
