// Paint set-up shared by the owner-drawn widgets.
#include "Toolkit/Owner/SkinPaint.h"

#include "Toolkit/App.h"
#include "Toolkit/NativeWindow.h"
#include "Toolkit/Widget.h"

namespace Toolkit {

// A null front is allowed: the style map is then a default one, and both own colours give their
// fallback.
gui_skin_paint::gui_skin_paint(gui_paint_event& event, gui_widget* front)
    : painter(event)
    , theme(gui_app::instance().get_theme())
    , m_front(front)
    , m_style(front ? front->get_style() : gui_style())
{
    if (front)
        painter.set_font(front->get_font());
    // The look gets the address of this object's own painter, so it must not be used after this
    // object is gone.
    look.init(&painter, &event, front);
    // A sender that is no widget leaves the size at its default.
    if (auto* surface = dynamic_cast<gui_widget*>(event.sender))
        size = surface->get_current_size();
}

gui_color gui_skin_paint::own_foreground(gui_color fallback) const
{
    // The flag decides, not the colour's value, so a set colour counts even when it equals the
    // fallback.
    if (m_front && (m_front->get_style_flags() & gui_style_foreground_set))
        return m_front->get_foreground_color();
    return fallback;
}

gui_color gui_skin_paint::own_background(gui_color fallback) const
{
    if (m_front && (m_front->get_style_flags() & gui_style_background_set))
        return m_front->get_background_color();
    return fallback;
}

void gui_skin_paint::text(
    const gui_rect& rect, const std::string& text, gui_color color, int32_t alignment, bool wrap, int32_t underlined)
{
    painter.draw_text(rect, text, { color, color, false, 1 }, alignment, wrap, underlined);
}

std::string gui_skin_paint::mnemonic_caption(const std::string& caption, int32_t& underlined) const
{
    char32_t key = 0;
    std::string shown = gui_painter::mnemonic_text(caption, underlined, key);
    gui_widget* surface = painter.get_widget();
    gui_native_window* window = surface ? surface->get_native_widget() : nullptr;
    // The marker is already gone from the text here; only the underline is dropped, also when
    // there is no window to ask.
    if (!window || !window->shows_mnemonics())
        underlined = -1;
    return shown;
}

void gui_skin_paint::button(int32_t state, const std::string& caption, caption_kind kind)
{
    int32_t w = size.width;
    int32_t h = size.height;
    // On a 100 by 30 surface the caption gets (4, 4, 92, 22), pressed (6, 6, 90, 20): the right
    // and bottom edges stay at 96 and 26.
    look.draw_button({ 0, 0, w, h }, state);
    // The caption moves two pixels right and down while pressed.
    gui_rect area = state == 3 ? gui_rect(6, 6, w - 10, h - 10) : gui_rect(4, 4, w - 8, h - 8);
    // Three sources in falling order: the style's text-color, the front's own foreground, the
    // theme's button part.
    gui_color color = own_foreground(theme.get_button_part(m_front).foreground_color);
    int32_t underlined = -1;
    const std::string shown = kind == caption_kind::mnemonic ? mnemonic_caption(caption, underlined) : caption;
    text(area, shown, style("text-color", color), gui_skin_centre_middle, true, underlined);
}

} // namespace Toolkit
