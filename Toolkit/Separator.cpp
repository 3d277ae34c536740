// The separator front.
#include "Toolkit/Separator.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

gui_separator::gui_separator(int32_t style)
{
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_separator_impl(style < 0);
    if (!m_impl)
        return;
    m_native = m_impl->create(this, style);
    if (m_impl->needs_subclassing())
        subclass_window(true);
}

gui_separator::~gui_separator()
{
    m_impl.reset();
}

gui_size gui_separator::get_natural_size()
{
    return m_impl ? m_impl->measure() : gui_size(0, 0);
}

} // namespace Toolkit
