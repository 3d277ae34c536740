// The picture front.
#include "Toolkit/StaticImage.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

gui_staticimage::gui_staticimage(gui_image* picture, int32_t style)
{
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_staticimage_impl(style < 0);
    if (!m_impl)
        return;
    m_native = m_impl->create(this, picture);
    if (m_impl->needs_subclassing())
        subclass_window(true);
}

gui_staticimage::~gui_staticimage()
{
    m_impl.reset();
}

gui_size gui_staticimage::get_natural_size()
{
    return m_impl ? m_impl->measure() : gui_size(0, 0);
}

void gui_staticimage::set_image(gui_image* picture)
{
    if (m_impl)
        m_impl->set_image(picture);
}

void gui_staticimage::clear_image()
{
    if (m_impl)
        m_impl->clear_image();
}

gui_image* gui_staticimage::get_image() const
{
    return m_impl ? m_impl->get_image() : nullptr;
}

} // namespace Toolkit
