// The owner-drawn push button's input and painting.
#include "Toolkit/Owner/SkinButton.h"

#include "Toolkit/Button.h"
#include "Toolkit/NativeWindow.h"
#include "Toolkit/Owner/SkinKeys.h"
#include "Toolkit/Owner/SkinPaint.h"

namespace Toolkit {

namespace {

bool IsButtonPressKey(uint16_t key)
{
    return key == gui_key_return || key == gui_key_space;
}

} // namespace

// A mouse click needs no handling here: the surface's own click reaches the front through the forwarder.
class gui_skin_button_handler : public gui_event_handler {
public:
    void on_mouse_down(gui_mouse_event& e, void* self) override
    {
        auto* b = static_cast<gui_skin_button*>(self);
        if (e.button == 1 && b->m_state != gui_skin_disabled)
            b->set_state(gui_skin_pressed);
    }
    void on_mouse_up(gui_mouse_event& e, void* self) override
    {
        auto* b = static_cast<gui_skin_button*>(self);
        if (e.button == 1 && b->m_state != gui_skin_disabled)
            b->set_state(gui_skin_hot);
    }
    void on_mouse_enter(gui_mouse_event&, void* self) override
    {
        static_cast<gui_skin_button*>(self)->set_state(gui_skin_hot);
    }
    void on_mouse_leave(gui_mouse_event&, void* self) override
    {
        static_cast<gui_skin_button*>(self)->set_state(gui_skin_normal);
    }
    void on_key_down(gui_key_event& e, void* self) override
    {
        auto* b = static_cast<gui_skin_button*>(self);
        if (b->m_state != gui_skin_disabled && IsButtonPressKey(e.key))
            b->set_state(gui_skin_pressed);
    }
    void on_key_up(gui_key_event& e, void* self) override
    {
        auto* b = static_cast<gui_skin_button*>(self);
        if (b->m_state == gui_skin_disabled || !IsButtonPressKey(e.key))
            return;
        b->set_state(gui_skin_hot);
        gui_mouse_event click;
        click.sender = b->m_front;
        click.position = { 0, 0 };
        click.button = 1;
        gui_object::raise_event(click, gui_slot::on_click);
    }
    void on_paint(gui_paint_event& e, void* self) override { static_cast<gui_skin_button*>(self)->paint(e); }
};

namespace {

gui_skin_button_handler g_buttonHandler;

} // namespace

gui_native_window* gui_skin_button::create(gui_button* front, const std::string& text)
{
    gui_native_window* native = create_surface(front, g_buttonHandler, this);
    set_text(text);
    return native;
}

// The caption's mnemonic is the surface's: Alt with its key clicks the button.
void gui_skin_button::set_text(const std::string& text)
{
    m_caption = text;
    int32_t underlined = -1;
    char32_t key = 0;
    (void)gui_painter::mnemonic_text(text, underlined, key);
    if (gui_native_window* window = m_surface ? m_surface->get_native_widget() : nullptr)
        window->set_mnemonic(key);
    refresh();
}

gui_size gui_skin_button::measure()
{
    int32_t underlined = -1;
    char32_t key = 0;
    gui_size text
        = gui_painter::measure(m_front->get_font(), gui_painter::mnemonic_text(m_caption, underlined, key), 0);
    return { text.width + 12, text.height + 12 };
}

void gui_skin_button::paint(gui_paint_event& event)
{
    gui_skin_paint paint(event, m_front);
    paint.button(m_state, m_caption, gui_skin_paint::caption_kind::mnemonic);
}

} // namespace Toolkit
