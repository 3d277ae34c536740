// The skin look behind the part painter: every piece is drawn by the skin look.
#pragma once

#include "Toolkit/Owner/SkinLook.h"
#include "Toolkit/PartRenderer.h"

namespace Toolkit {

class gui_skin_renderer : public gui_part_renderer {
public:
    void attach(gui_part_painter* painter, gui_paint_event* event, gui_widget* widget) override;
    void draw_button_face(const gui_rect& rect, int32_t state) override { m_look.draw_button(rect, state); }
    void draw_check_box(const gui_rect& rect, int32_t state, int32_t check) override
    {
        m_look.draw_check(rect, state, check);
    }
    void draw_radio(const gui_rect& rect, int32_t state, int32_t checked) override
    {
        m_look.draw_radio(rect, state, checked != 0);
    }
    void fill_background(const gui_rect& rect) override { m_look.fill_background(rect); }
    // A strip on the left has its tabs touch the page with their right edge, and so on round: the
    // numbers of the strip's side and of the touching edge agree.
    void draw_tab(const gui_rect& rect, int32_t state, int32_t side) override { m_look.draw_tab(rect, state, side); }
    void draw_focus() override { }
    void draw_frame(const gui_rect& rect) override { m_look.draw_border(rect); }
    void fill_selection(const gui_rect& rect) override { m_look.fill_selection(rect); }
    gui_size get_check_size() override { return m_look.get_check_size(); }

private:
    gui_skin_look m_look;
};

} // namespace Toolkit
