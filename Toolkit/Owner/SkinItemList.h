// What the owner-drawn list box and check list box share: a surface of one-line rows beside a skin
// scroll bar in a layout, the hover row and its tooltip, and the scroll update at idle.
#pragma once

#include "Toolkit/Owner/SkinWidget.h"

#include <memory>
#include <string>
#include <vector>

namespace Toolkit {

class gui_scrollbar;
class gui_sizer;
class gui_skin_paint;

class gui_skin_item_list : public gui_skin_widget {
public:
    gui_scrollbar* get_scrollbar() const { return m_scrollbar.get(); }
    gui_sizer* get_layout() const { return m_layout.get(); }
    int32_t get_row_height() const { return m_rowHeight; }
    int32_t get_hover_item() const { return m_hoverItem; }
    bool is_layout_dirty() const { return m_layoutDirty; }
    int32_t count() const { return int32_t(m_items.size()); }
    // The size of "M" in the front's font.
    gui_size get_row_size() const;
    // Hands the front's "scrollbar-" entries to the scroll bar.
    void apply_style();
    // Recomputes the scroll bar from the items and the layout's size, and sizes the surface beside it.
    void update_scroll();
    // The row under a surface y, or -1.
    virtual int32_t row_at(int32_t y) const = 0;
    // Scrolls the fewest rows that bring the row whole into view; before the rows are measured, once they are.
    void show_row(int32_t row);

protected:
    gui_skin_item_list();
    ~gui_skin_item_list();

    // Surface, hidden scroll bar and layout; the layout's window is the front's.
    gui_native_window* create_parts(gui_widget* front);
    // A press on a row by the left button on an enabled surface.
    virtual void press_row(int32_t row) = 0;
    virtual void key(uint16_t) { }
    virtual void paint(gui_paint_event& event) = 0;

    // Border, background and the row height of the paint; answers the text colour.
    gui_color begin_paint(gui_skin_paint& paint);
    // Draws one row's text and decides the hover tooltip for it.
    void paint_text(gui_skin_paint& paint, const gui_rect& area, int32_t item, gui_color color, int32_t tooltipWidth);
    int32_t scroll_position() const;
    void scroll_to_shown_row();

    std::vector<std::string> m_items;
    std::unique_ptr<gui_scrollbar> m_scrollbar;
    std::unique_ptr<gui_sizer> m_layout;
    uint32_t m_styleFlags = 0;
    int32_t m_rowHeight = 0;
    bool m_layoutDirty = false;
    bool m_tooltipCheck = true;
    int32_t m_hoverItem = -1;
    // The row a selection asked to see, until the scroll bar has shown it; -1 for none.
    int32_t m_rowToShow = -1;
    bool m_scrolling = false;

private:
    friend class gui_skin_item_list_handler;
};

} // namespace Toolkit
