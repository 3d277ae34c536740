// Pop-up windows shown below an anchor widget.
#include "Toolkit/Popup.h"

#include "Toolkit/Backend.h"
#include "Toolkit/NativeWindow.h"
#include "Toolkit/Sizer.h"
#include "Toolkit/Window.h"

namespace Toolkit {

gui_popup::gui_popup(const std::string& text, int32_t a, int32_t b, int32_t c, int32_t d)
{
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_popup_impl();
    if (m_impl)
        m_native = m_impl->create(this, text, a, b, c, d);
    subclass_window(false);
}

gui_popup::~gui_popup()
{
    if (m_sizer)
        gui_container::remove_child(m_sizer.get());
    m_sizer.reset();
}

gui_sizer* gui_popup::make_sizer(uint32_t flags)
{
    if (m_sizer || !m_native)
        return m_sizer.get();
    m_sizer = std::make_unique<gui_sizer>(flags, 1);
    gui_container::add_child(m_sizer.get(), gui_align_expand_x | gui_align_expand_y, 1, false);
    return m_sizer.get();
}

void gui_popup::add_child(gui_widget* child, uint8_t alignment, int32_t weight, bool relayout)
{
    if (m_sizer)
        m_sizer->add_child(child, alignment, weight, relayout);
    else
        gui_container::add_child(child, alignment, weight, relayout);
}

void gui_popup::layout()
{
    if (m_sizer)
        m_sizer->layout();
    gui_container::layout();
}

gui_size gui_popup::get_natural_size()
{
    return m_impl ? m_impl->get_natural_size() : gui_size(0, 0);
}

void gui_popup::show_popup(bool show, gui_window* owner)
{
    if (m_impl)
        m_impl->show(show, owner);
}

void gui_popup::show_below(bool show, gui_widget* anchor, gui_window* owner)
{
    if (anchor) {
        gui_point origin;
        gui_native_window* native = anchor->get_native_widget();
        if (!native || !native->get_screen_position(origin))
            origin = { 0, 0 };
        set_native_position(origin.x, origin.y + anchor->get_current_size().height);
        for (gui_widget* w = anchor; w && !owner; w = w->get_parent()) {
            if (w->get_kind() == gui_kind_window)
                owner = static_cast<gui_window*>(w);
        }
    }
    show_popup(show, owner);
}

} // namespace Toolkit
