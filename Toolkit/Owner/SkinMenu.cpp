// The owner-drawn menu entry's surface.
#include "Toolkit/Owner/SkinMenu.h"

#include "Toolkit/Canvas.h"
#include "Toolkit/Menu.h"

namespace Toolkit {

gui_skin_menu::gui_skin_menu() = default;

gui_skin_menu::~gui_skin_menu() = default;

// Under the front, the surface leaves its window to the front, as every skin implementation does.
gui_native_window* gui_skin_menu::create(gui_menu* front, int32_t, const std::string&, int32_t)
{
    m_surface = std::make_unique<gui_canvas>();
    m_surface->set_parent(front);
    return m_surface->get_native_widget();
}

} // namespace Toolkit
