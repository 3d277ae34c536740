// The skin renderer's attachment to its part painter.
#include "Toolkit/Owner/SkinRenderer.h"

#include "Toolkit/PartPainter.h"

namespace Toolkit {

void gui_skin_renderer::attach(gui_part_painter* painter, gui_paint_event* event, gui_widget* widget)
{
    m_look.init(painter, event, widget);
}

} // namespace Toolkit
