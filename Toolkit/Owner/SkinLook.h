// The skin look: button faces, check boxes, radio marks, backgrounds, tabs, borders and selections drawn
// from the theme, the widget's own colours and its style entries.
#pragma once

#include "Toolkit/PainterLook.h"
#include "Toolkit/Style.h"
#include "Toolkit/Theme.h"

namespace Toolkit {

class gui_image;

class gui_skin_look : public gui_painter_look {
public:
    gui_skin_look();

    void init(gui_painter* painter, gui_paint_event* event, gui_widget* widget) override;
    void draw_button(const gui_rect& rect, int32_t state) override;
    void draw_check(const gui_rect& rect, int32_t state, int32_t check) override;
    void draw_radio(const gui_rect& rect, int32_t state, bool checked) override;
    void fill_background(const gui_rect& rect) override;
    void draw_tab(const gui_rect& rect, int32_t state, int32_t side) override;
    void draw_border(const gui_rect& rect) override;
    void fill_selection(const gui_rect& rect) override;
    gui_size get_check_size() override;

    // One-pixel edges, each in its colour: left and right top to bottom, top and bottom left to right.
    static void draw_frame(
        gui_painter& painter, const gui_rect& rect, gui_color left, gui_color top, gui_color right, gui_color bottom);
    // Corners unscaled, edges stretched along, the centre both ways; the margins are the border widths.
    static void draw_nine_part(
        gui_painter& painter, const gui_rect& destination, const gui_image& image, const gui_rect& margins);
    // An outlined rectangle filled with the same colour.
    static void fill(gui_painter& painter, const gui_rect& rect, gui_color color);

private:
    gui_color style_color(const char* name, gui_color fallback) const;

    gui_painter* m_painter = nullptr;
    gui_widget* m_widget = nullptr;
    gui_paint_event* m_event = nullptr;
    gui_theme m_theme;
    gui_style m_style;
};

} // namespace Toolkit
