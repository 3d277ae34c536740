// The owner-drawn static image's painting.
#include "Toolkit/Owner/SkinStaticImage.h"

#include "Toolkit/Image.h"
#include "Toolkit/Painter.h"
#include "Toolkit/StaticImage.h"

namespace Toolkit {

class gui_skin_staticimage_handler : public gui_event_handler {
public:
    // Outside the image the surface keeps what it had.
    void on_paint(gui_paint_event& e, void* self) override
    {
        auto* s = static_cast<gui_skin_staticimage*>(self);
        gui_painter painter(e);
        if (s->m_image)
            painter.draw_image({ 0, 0 }, *s->m_image);
    }
};

namespace {

gui_skin_staticimage_handler g_staticImageHandler;

} // namespace

gui_native_window* gui_skin_staticimage::create(gui_staticimage* front, gui_image* image)
{
    return create(static_cast<gui_widget*>(front), image);
}

gui_native_window* gui_skin_staticimage::create(gui_widget* front, gui_image* image)
{
    gui_native_window* native = create_surface(front, g_staticImageHandler, this);
    set_image(image);
    return native;
}

void gui_skin_staticimage::set_image(gui_image* image)
{
    m_image = image;
    refresh();
}

gui_size gui_skin_staticimage::get_best_size() const
{
    return m_image ? m_image->get_size() : gui_size(0, 0);
}

} // namespace Toolkit
