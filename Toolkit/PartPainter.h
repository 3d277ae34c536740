// A painter that draws the standard pieces of controls, in the system's look or the current skin.
#pragma once

#include "Toolkit/Painter.h"
#include "Toolkit/PartRenderer.h"

#include <memory>

namespace Toolkit {

class gui_widget;

class gui_part_painter : public gui_painter {
public:
    // A negative style draws with the skin. With a widget its font is selected.
    gui_part_painter(gui_paint_event& event, gui_widget* widget, int32_t style);
    ~gui_part_painter();

    void draw_button_face(const gui_rect& rect, int32_t state);
    void draw_check_box(const gui_rect& rect, int32_t state, int32_t check);
    void draw_radio(const gui_rect& rect, int32_t state, int32_t checked);
    void fill_background(const gui_rect& rect);
    void draw_tab(const gui_rect& rect, int32_t state, int32_t side);
    void draw_focus();
    void draw_frame(const gui_rect& rect);
    void fill_selection(const gui_rect& rect);
    gui_size get_check_size();

private:
    std::unique_ptr<gui_part_renderer> m_renderer;
};

} // namespace Toolkit
