// The canvas front: its window comes from the back-end.
#include "Toolkit/Canvas.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

gui_canvas::gui_canvas()
{
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_canvas_impl();
    if (!m_impl)
        return;
    m_native = m_impl->create(this);
    if (m_impl->needs_subclassing())
        subclass_window(true);
}

gui_canvas::~gui_canvas() = default;

} // namespace Toolkit
