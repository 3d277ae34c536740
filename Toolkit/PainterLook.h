// The look a part painter draws the standard pieces of controls with: the native one follows the
// system's visual styles, the skin one the theme and the widget's style entries.
#pragma once

#include "Toolkit/Rect.h"

#include <cstdint>

namespace Toolkit {

class gui_painter;
class gui_widget;
struct gui_paint_event;

// Part states: 0 normal, 1 disabled, 2 hot, 3 pressed; buttons also take 4 and above.
class gui_painter_look {
public:
    virtual ~gui_painter_look() = default;

    // The painter draws, the widget supplies colours, style entries and kind; neither is owned.
    virtual void init(gui_painter* painter, gui_paint_event* event, gui_widget* widget) = 0;
    virtual void draw_button(const gui_rect& rect, int32_t state) = 0;
    // check: 0 unchecked, 1 checked, 2 mixed.
    virtual void draw_check(const gui_rect& rect, int32_t state, int32_t check) = 0;
    virtual void draw_radio(const gui_rect& rect, int32_t state, bool checked) = 0;
    virtual void fill_background(const gui_rect& rect) = 0;
    // side: the edge touching the page, 0 right, 1 bottom, 2 left, 3 top; state 3 is the selected tab.
    virtual void draw_tab(const gui_rect& rect, int32_t state, int32_t side) = 0;
    virtual void draw_focus(const gui_rect&) { }
    virtual void draw_border(const gui_rect& rect) = 0;
    virtual void fill_selection(const gui_rect& rect) = 0;
    virtual gui_size get_check_size() = 0;
};

} // namespace Toolkit
