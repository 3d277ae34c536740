// A list that stores no items: it knows its row count, the selected rows and the row under the pointer,
// and asks its user to measure and draw each visible row through on_item_draw.
#pragma once

#include "Toolkit/Color.h"
#include "Toolkit/ScrollSizer.h"

#include <vector>

namespace Toolkit {

class gui_painter;

struct gui_dataless_options {
    int32_t row_height = 20;
    // Kept for the list's users; the list itself paints empty space with the widget's background.
    gui_size padding;
    gui_color colors[4];
};

// Raised through on_item_draw: first with measure set (a handler may change rect's height), then to draw.
struct gui_row_event : gui_event {
    gui_painter* painter = nullptr;
    int32_t row = 0;
    gui_rect rect;
    bool measure = false;
};

class gui_dataless_listbox : public gui_scroll_sizer {
public:
    explicit gui_dataless_listbox(const gui_dataless_options& options);
    ~gui_dataless_listbox() override;

    gui_size get_natural_size() override { return { 0, 0 }; }
    const char* get_type_name() const override { return "gui_dataless_listbox"; }
    int32_t get_kind() const override { return gui_kind_dataless_listbox; }
    void set_background_color(gui_color color) override;
    void set_foreground_color(gui_color color) override;
    void set_focus() override;
    bool has_focus() const override;
    void draw_content(gui_paint_event& record, int32_t offsetX, int32_t offsetY) override;

    // Selected rows at or past the new count leave the selection.
    virtual void set_count(int32_t count);
    virtual void select_all();
    virtual void deselect_all();
    // Adds the row to the selection; rows selected before stay selected.
    virtual void select(int32_t row);
    virtual void deselect(int32_t row);
    virtual int32_t get_selection() const;
    virtual int32_t get_count() const { return m_count; }
    virtual bool is_selected(int32_t row) const;
    // The array receives a copy of the selection; answers its length.
    virtual int32_t get_selected_indices(std::vector<int32_t>& rows) const;
    virtual void scroll_to_row(int32_t row);
    virtual void clear();

    int32_t get_hover_row() const { return m_hoverRow; }
    const gui_dataless_options& get_options() const { return m_options; }
    // The row under a point of the canvas, by the heights of the last painting.
    int32_t row_at(gui_point point) const;

    // Input from the canvas.
    void handle_mouse_down(gui_point point);
    void handle_mouse_move(gui_point point);
    void handle_mouse_leave();
    void handle_key_down(uint16_t key);
    void handle_wheel(double dx, double dy);
    void handle_size();

private:
    // Makes the row the only selected one, unless it is that already.
    void select_only(int32_t row);
    void raise_select();

    std::vector<int32_t> m_selection;
    int32_t m_count = 0;
    std::vector<int32_t> m_drawnHeights;
    std::vector<int32_t> m_drawnRows;
    gui_dataless_options m_options;
    int32_t m_hoverRow = -1;
};

} // namespace Toolkit
