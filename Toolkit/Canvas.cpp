// The canvas front: its window comes from the back-end.
#include "Toolkit/Canvas.h"

#include "Toolkit/Backend.h"
#include "Toolkit/NativeWindow.h"

namespace Toolkit {

// Without a back-end, or with one that makes no canvas, the constructor returns before create and
// the canvas has no window; the methods below then answer false or null.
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

bool gui_canvas::use_gl()
{
    return m_native && m_native->enter_gl_mode();
}

bool gui_canvas::get_system_window(void** display, unsigned long* window) const
{
    return m_native && m_native->get_system_window(display, window);
}

} // namespace Toolkit

namespace Toolkit {

// Asks the implementation and not m_native, so the answer does not depend on a window.
void* gui_canvas::get_system_display() const
{
    return m_impl ? m_impl->get_system_display() : nullptr;
}

} // namespace Toolkit
