// The notebook: a strip of tabs on any side, scrolled by arrow boxes when it overflows, over a pane that
// shows the selected tab's page.
#pragma once

#include "Toolkit/Color.h"
#include "Toolkit/Event.h"
#include "Toolkit/ScrollSizer.h"
#include "Toolkit/SystemColor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Toolkit {

class gui_font;
class gui_image;
class gui_painter;

struct gui_notebook_config {
    gui_size tab_padding { 5, 5 };
    gui_size page_margin { 5, 5 };
    // The width of each arrow box for horizontal strips, its height for vertical ones.
    gui_size arrow_size { 16, 16 };
    gui_size close_size { 7, 7 };
    gui_color background = gui_color::from_system(gui_system_button_face);
    gui_color text = gui_color::from_system(gui_system_gray_text);
    gui_color selected_text = gui_color::from_system(gui_system_button_text);
    gui_color arrow = gui_color::from_system(gui_system_button_text);
    gui_color close;
    gui_color light = gui_color::from_system(gui_system_button_highlight);
    gui_color dark = gui_color::from_system(gui_system_button_shadow);
    // Null: the widget's font.
    gui_font* selected_font = nullptr;
};

struct gui_notebook_tab {
    gui_widget* page = nullptr;
    std::string text;
    // Not owned.
    gui_image* icon = nullptr;
    bool close_button = false;
    // (-1, -1): measure at the next layout.
    gui_size text_size;
    gui_size icon_size;
    gui_size tab_size;
    gui_rect close_area;
    gui_rect tab_area;
};

enum gui_notebook_side : int32_t {
    gui_notebook_left = 0,
    gui_notebook_top = 1,
    gui_notebook_right = 2,
    gui_notebook_bottom = 3,
};

enum gui_notebook_option : int32_t {
    // Tabs keep their own size and spacing.
    gui_notebook_own_size = 0x1,
    // The wheel changes the selected tab instead of scrolling the strip.
    gui_notebook_wheel_selects = 0x2,
};

class gui_notebook : public gui_scroll_sizer {
public:
    // The size of a caption in a font (null: the system's stock font).
    using text_measure = std::function<gui_size(const std::string& text, gui_font* font)>;

    gui_notebook(const gui_notebook_config& config, int32_t side, int32_t options);
    ~gui_notebook() override;

    const char* get_type_name() const override { return "gui_notebook"; }
    int32_t get_kind() const override { return gui_kind_notebook; }
    gui_size get_natural_size() override;
    void set_focus() override;
    bool has_focus() const override;
    void draw_content(gui_paint_event& event, int32_t x, int32_t y) override;

    // A page taken out of the notebook (its owner destroying it, say) leaves its entry, which then shows none.
    void remove_child(gui_widget* child) override;
    void add_page(gui_widget* page, const std::string& text, gui_image* icon, bool closeButton);
    void remove_page(int32_t index);
    void select_page(int32_t index);
    void select_relative(int32_t delta);
    void scroll_tabs(int32_t delta);
    int32_t get_selected() const { return m_selected; }
    void set_tab_text(int32_t index, const std::string& text);
    void set_tab_icon(int32_t index, gui_image* icon);
    // The colours of the record replace the notebook's, which is drawn again in them; sizes and font stay.
    void set_colors(const gui_notebook_config& config);
    // Places the shown page in the page area; answers the shown tab's index, negative when none.
    int32_t layout_page();

    // The layout half of a paint: measures the tabs and places the strip, the tabs, their close marks,
    // the arrow boxes and the page area for a canvas of the given size.
    void layout_tabs(gui_size canvas, const text_measure& measure);

    // Input, as the notebook's own handler receives it from the canvas.
    void handle_click(const gui_mouse_event& event);
    void handle_wheel(const gui_wheel_event& event);

    int32_t get_count() const { return int32_t(m_tabs.size()); }
    const gui_notebook_tab& get_tab(int32_t index) const { return m_tabs[size_t(index)]; }
    int32_t get_max_offset() const { return m_maxOffset; }
    int32_t get_offset() const { return m_offset; }
    gui_size get_largest_tab() const { return m_largestTab; }
    gui_rect get_page_area() const { return m_pageArea; }
    gui_rect get_strip_area() const { return m_stripArea; }
    gui_rect get_arrow_area(int32_t which) const { return which == 0 ? m_firstArrow : m_secondArrow; }

private:
    bool is_horizontal() const { return m_side == gui_notebook_top || m_side == gui_notebook_bottom; }
    void raise_on_canvas(gui_event& event, gui_slot slot);
    void paint(gui_painter& painter);
    void paint_tab(gui_painter& painter, int32_t index);
    void paint_arrow(gui_painter& painter, const gui_rect& box, bool first);

    gui_notebook_config m_config;
    std::vector<gui_notebook_tab> m_tabs;
    int32_t m_selected = -1;
    int32_t m_side;
    int32_t m_options;
    int32_t m_maxOffset = 0;
    int32_t m_offset = 0;
    gui_size m_largestTab { 0, 0 };
    gui_size m_largestIcon { 0, 0 };
    gui_rect m_pageArea;
    gui_rect m_paneArea;
    gui_rect m_stripArea;
    gui_rect m_firstArrow;
    gui_rect m_secondArrow;
};

} // namespace Toolkit
