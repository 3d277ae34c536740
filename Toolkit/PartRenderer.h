// The renderer behind gui_part_painter: draws the standard pieces of controls in one look.
#pragma once

#include "Toolkit/Rect.h"

#include <cstdint>

namespace Toolkit {

class gui_part_painter;
class gui_widget;
struct gui_paint_event;

// States of button faces, check boxes and radio circles.
enum gui_part_state : int32_t {
    gui_part_normal = 0,
    gui_part_disabled = 1,
    gui_part_hot = 2,
    gui_part_pressed = 3,
    gui_part_default = 4,
};

class gui_part_renderer {
public:
    virtual ~gui_part_renderer() = default;

    // widget may be null; the objects outlive the renderer.
    virtual void attach(gui_part_painter* painter, gui_paint_event* event, gui_widget* widget) = 0;
    virtual void draw_button_face(const gui_rect& rect, int32_t state) = 0;
    // check: 0 unchecked, 1 checked, 2 mixed.
    virtual void draw_check_box(const gui_rect& rect, int32_t state, int32_t check) = 0;
    virtual void draw_radio(const gui_rect& rect, int32_t state, int32_t checked) = 0;
    virtual void fill_background(const gui_rect& rect) = 0;
    // side: 0 left, 1 top, 2 right, 3 bottom; state 3 is the selected tab.
    virtual void draw_tab(const gui_rect& rect, int32_t state, int32_t side) = 0;
    virtual void draw_focus() = 0;
    virtual void draw_frame(const gui_rect& rect) = 0;
    virtual void fill_selection(const gui_rect& rect) = 0;
    virtual gui_size get_check_size() = 0;
};

} // namespace Toolkit
