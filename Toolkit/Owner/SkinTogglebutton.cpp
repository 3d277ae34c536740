// The owner-drawn toggle button's input and painting.
#include "Toolkit/Owner/SkinTogglebutton.h"

#include "Toolkit/Checkable.h"
#include "Toolkit/Owner/SkinPaint.h"

namespace Toolkit {

class gui_skin_togglebutton_handler : public gui_event_handler {
public:
    // A press that will uncheck the button shows the normal face while held.
    void on_mouse_down(gui_mouse_event& e, void* self) override
    {
        auto* t = static_cast<gui_skin_togglebutton*>(self);
        if (e.button == 1 && t->m_state != gui_skin_disabled)
            t->set_state(t->m_checked ? gui_skin_normal : gui_skin_pressed);
    }
    void on_mouse_up(gui_mouse_event& e, void* self) override
    {
        auto* t = static_cast<gui_skin_togglebutton*>(self);
        if (e.button == 1 && t->m_state != gui_skin_disabled)
            t->refresh();
    }
    void on_click(gui_mouse_event& e, void* self) override
    {
        auto* t = static_cast<gui_skin_togglebutton*>(self);
        if (e.button == 1 && t->m_state != gui_skin_disabled)
            t->toggle(t->m_checked);
    }
    void on_double_click(gui_mouse_event&, void* self) override
    {
        auto* t = static_cast<gui_skin_togglebutton*>(self);
        t->toggle(t->m_checked);
    }
    void on_mouse_enter(gui_mouse_event&, void* self) override
    {
        static_cast<gui_skin_togglebutton*>(self)->set_state(gui_skin_hot);
    }
    void on_mouse_leave(gui_mouse_event&, void* self) override
    {
        auto* t = static_cast<gui_skin_togglebutton*>(self);
        t->set_state(t->m_checked ? gui_skin_pressed : gui_skin_normal);
    }
    void on_paint(gui_paint_event& e, void* self) override { static_cast<gui_skin_togglebutton*>(self)->paint(e); }
};

namespace {

gui_skin_togglebutton_handler g_toggleHandler;

} // namespace

gui_native_window* gui_skin_togglebutton::create(gui_checkable* front, const std::string& text)
{
    gui_native_window* native = create_surface(front, g_toggleHandler, this);
    m_caption = text;
    m_checked = false;
    return native;
}

void gui_skin_togglebutton::set_text(const std::string& text)
{
    set_caption_text(text);
}

void gui_skin_togglebutton::set_checked(bool checked)
{
    m_checked = checked;
    refresh();
}

gui_size gui_skin_togglebutton::measure()
{
    gui_size text = gui_painter::measure(m_front->get_font(), m_caption, 0);
    return { text.width + 8, text.height + 8 };
}

void gui_skin_togglebutton::paint(gui_paint_event& event)
{
    gui_skin_paint paint(event, m_front);
    paint.button(m_state, m_caption);
}

} // namespace Toolkit
