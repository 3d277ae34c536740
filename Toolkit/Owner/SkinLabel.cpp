// The owner-drawn label's painting.
#include "Toolkit/Owner/SkinLabel.h"

#include "Toolkit/Label.h"
#include "Toolkit/Owner/SkinPaint.h"
#include "Toolkit/SystemColor.h"

namespace Toolkit {

class gui_skin_label_handler : public gui_event_handler {
public:
    void on_paint(gui_paint_event& e, void* self) override { static_cast<gui_skin_label*>(self)->paint(e); }
};

namespace {

gui_skin_label_handler g_labelHandler;

} // namespace

gui_native_window* gui_skin_label::create(gui_label* front, const std::string& text)
{
    gui_native_window* native = create_surface(front, g_labelHandler, this);
    m_caption = text;
    return native;
}

void gui_skin_label::set_text(const std::string& text)
{
    m_caption = text;
    refresh();
}

gui_size gui_skin_label::measure()
{
    int32_t underlined = -1;
    char32_t key = 0;
    return gui_painter::measure(m_front->get_font(), gui_painter::mnemonic_text(m_caption, underlined, key), 0);
}

void gui_skin_label::paint(gui_paint_event& event)
{
    gui_skin_paint paint(event, m_front);
    gui_rect all { 0, 0, paint.size.width, paint.size.height };
    paint.look.fill_background(all);
    // The default label part's colour is all zero, which draws black.
    gui_color color = m_state == gui_skin_disabled ? gui_color::from_system(gui_system_gray_text)
                                                   : paint.theme.get_label_part(m_front).foreground_color;
    int32_t underlined = -1;
    const std::string shown = paint.mnemonic_caption(m_caption, underlined);
    paint.text(all, shown, paint.own_foreground(color), gui_text_left_top, true, underlined);
}

} // namespace Toolkit
