// The owner-drawn frame's painting and content placement. Its colours are the fixed system ones.
#include "Toolkit/Owner/SkinFrame.h"

#include "Toolkit/Frame.h"
#include "Toolkit/Owner/SkinPaint.h"
#include "Toolkit/SystemColor.h"

namespace Toolkit {

// Paints a group frame and places its content in the same pass: paint measures the caption, draws
// the border through the middle of that line, then hands the height to place_content. The height
// also stays in m_captionHeight for the margins and the natural size, which count it as 0 until
// the first paint.
class gui_skin_frame_handler : public gui_event_handler {
public:
    void on_paint(gui_paint_event& e, void* self) override { static_cast<gui_skin_frame*>(self)->paint(e); }
};

namespace {

gui_skin_frame_handler g_frameHandler;

} // namespace

// The surface's events go to the front's listeners like every other owner-drawn widget's.
gui_native_window* gui_skin_frame::create(gui_frame* front, const std::string& caption)
{
    gui_native_window* native = create_surface(front, g_frameHandler, this);
    m_caption = caption;
    return native;
}

void gui_skin_frame::get_margins(int32_t& a, int32_t& b)
{
    // A caption 16 high gives a top inset of 21.
    a = m_captionHeight + 5;
    b = 5;
}

void gui_skin_frame::paint(gui_paint_event& event)
{
    gui_skin_paint paint(event, m_front);
    int32_t w = paint.size.width;
    int32_t h = paint.size.height;
    gui_color face = gui_color::from_system(gui_system_button_face);
    gui_color light = gui_color::from_system(gui_system_button_highlight);
    gui_color dark = gui_color::from_system(gui_system_button_shadow);
    paint.look.fill_background({ 0, 0, w, h });
    gui_color text
        = gui_color::from_system(m_state == gui_skin_disabled ? gui_system_gray_text : gui_system_button_text);
    gui_size caption = paint.painter.measure_text(m_caption, 0);
    m_captionHeight = caption.height;
    int32_t th = caption.height;
    gui_point a { 5, th / 2 };
    gui_point b { w - 5, th / 2 };
    gui_point c { 5, h - 5 };
    gui_point d { w - 5, h - 5 };
    // Filled, so it has to come before the light lines. The top and left ones run one pixel inside
    // the dark edge, which makes the border look etched.
    paint.painter.draw_rectangle(gui_rect(a, d), { dark, face, true, 1 });
    gui_draw_style etch { light, light, false, 1 };
    paint.painter.draw_line({ a.x + 1, a.y + 1 }, { b.x + 1, b.y + 1 }, etch);
    paint.painter.draw_line({ a.x + 1, a.y + 1 }, { c.x + 1, c.y + 1 }, etch);
    paint.painter.draw_line(b, d, etch);
    paint.painter.draw_line(c, d, etch);
    gui_rect captionArea { 25, 0, caption.width, th };
    // Wipes out the piece of the border behind the caption before the text goes on top.
    gui_skin_look::fill(paint.painter, captionArea, face);
    paint.text(captionArea, m_caption, text, gui_text_left_top, false);
    place_content(th);
}

void gui_skin_frame::place_content(int32_t th)
{
    auto* frame = static_cast<gui_frame*>(m_front);
    if (frame->get_children().empty())
        return;
    // Only the first child is placed; others keep their position.
    gui_widget* child = frame->get_children().front();
    gui_size frameSize = frame->get_current_size();
    gui_point position { 10, th + 5 };
    // A 200 by 100 frame with a caption of 16 gives 180 by 69 at (10, 21), which ends 5 pixels
    // inside the border on the right and at the bottom.
    gui_size size { frameSize.width - 20, frameSize.height - th - 15 };
    gui_point current = child->get_inner_position();
    // This runs at every paint, so the child is moved or resized only when something differs.
    if (current.x != position.x || current.y != position.y)
        child->set_native_position(position.x, position.y);
    if (child->get_current_size() != size)
        child->resize(size.width, size.height, true);
    child->refresh();
}

} // namespace Toolkit
