// The popup menu front.
#include "Toolkit/PopupMenu.h"

#include "Toolkit/Backend.h"
#include "Toolkit/NativeWindow.h"

namespace Toolkit {

gui_popupmenu::gui_popupmenu(int32_t x, int32_t y, int32_t width, int32_t height, int32_t style)
{
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_popupmenu_impl();
    if (!m_impl)
        return;
    m_native = m_impl->create(this, x, y, width, height, style);
    subclass_window(false);
}

gui_popupmenu::~gui_popupmenu()
{
    m_impl.reset();
}

gui_size gui_popupmenu::get_natural_size()
{
    return m_impl ? m_impl->measure() : gui_size(-1, -1);
}

void gui_popupmenu::open(bool open, gui_widget* owner)
{
    if (m_impl)
        m_impl->open(open, owner);
}

void gui_popupmenu::open_below(bool open, gui_widget* anchor, gui_widget* owner)
{
    if (anchor) {
        gui_point position = anchor->get_outer_position();
        if (gui_native_window* window = anchor->get_native_widget())
            window->get_screen_position(position);
        position.y += anchor->get_current_size().height;
        if (!owner) {
            owner = anchor;
            while (owner && owner->get_kind() != gui_kind_window)
                owner = owner->get_parent();
        }
        if (m_impl)
            m_impl->set_position(position.x, position.y);
    }
    gui_popupmenu::open(open, owner);
}

void gui_popupmenu::add_entry(gui_menu* entry, gui_menu* parent)
{
    if (m_impl && entry)
        m_impl->add_entry(entry, parent);
}

} // namespace Toolkit
