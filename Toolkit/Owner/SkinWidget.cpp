// The owner-drawn base: surface set-up and tear-down, state changes and repaints.
#include "Toolkit/Owner/SkinWidget.h"

#include "Toolkit/Owner/EventForwarder.h"

namespace Toolkit {

gui_skin_widget::~gui_skin_widget()
{
    destroy_surface();
}

gui_event_handler& gui_skin_widget::forwarder()
{
    static gui_event_forwarder forwarder;
    return forwarder;
}

gui_native_window* gui_skin_widget::create_surface(gui_widget* front, gui_event_handler& handler, void* self)
{
    m_front = front;
    m_state = gui_skin_normal;
    m_surface = std::make_unique<gui_canvas>();
    m_surface->connect(&forwarder(), front);
    m_surface->connect(&handler, self);
    m_surface->set_parent(front);
    return m_surface->get_native_widget();
}

// While the surface still names a parent it leaves its window alone when it goes.
void gui_skin_widget::destroy_surface()
{
    m_surface.reset();
}

void gui_skin_widget::set_state(int32_t state)
{
    m_state = state;
    refresh();
}

void gui_skin_widget::set_caption_text(const std::string& text)
{
    m_caption = text;
    refresh();
}

void gui_skin_widget::toggle(bool& checked)
{
    checked = !checked;
    refresh();
    gui_event record(m_front);
    gui_object::raise_event(record, gui_slot::on_toggle);
}

void gui_skin_widget::refresh()
{
    if (m_surface)
        m_surface->refresh();
}

} // namespace Toolkit
