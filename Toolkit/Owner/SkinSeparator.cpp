// The owner-drawn separator draws nothing.
#include "Toolkit/Owner/SkinSeparator.h"

#include "Toolkit/Painter.h"
#include "Toolkit/Separator.h"

namespace Toolkit {

namespace {

class gui_skin_separator_handler : public gui_event_handler {
public:
    void on_paint(gui_paint_event& e, void*) override { gui_painter painter(e); }
};

gui_skin_separator_handler g_separatorHandler;

} // namespace

gui_native_window* gui_skin_separator::create(gui_separator* front, int32_t)
{
    return create(static_cast<gui_widget*>(front));
}

gui_native_window* gui_skin_separator::create(gui_widget* front)
{
    m_front = front;
    m_state = gui_skin_normal;
    m_surface = std::make_unique<gui_canvas>();
    m_surface->connect(&g_separatorHandler, this);
    m_surface->set_parent(front);
    return m_surface->get_native_widget();
}

} // namespace Toolkit
