// The base of the self-drawn lists and tabs: a canvas and up to two scroll bars kept arranged in its area.
#pragma once

#include "Toolkit/Sizer.h"

#include <memory>

namespace Toolkit {

class gui_canvas;
class gui_scrollbar;
struct gui_paint_event;

// Construction flags of gui_scroll_sizer and gui_panel.
enum gui_scroll_flag : uint32_t {
    gui_scroll_horizontal_bar = 0x02,
    gui_scroll_vertical_bar = 0x04,
};

class gui_scroll_sizer : public gui_sizer {
public:
    // 0x04 makes the vertical bar, 0x02 the horizontal bar; the flags also go to the bars.
    explicit gui_scroll_sizer(uint32_t flags);
    ~gui_scroll_sizer() override;

    // Handlers connected to the scroll sizer receive the canvas's events, with the canvas as sender.
    void connect(gui_event_handler* handler, void* userData, bool owned = false, bool append = false) override;
    void disconnect(gui_event_handler* handler, void* userData) override;
    void set_style(const gui_style& style) override;
    void set_font(gui_font* font) override;
    void refresh(int32_t flags = 0, const gui_rect* area = nullptr) override;

    // Draws the content moved by the offsets (minus the scroll positions).
    virtual void draw_content(gui_paint_event& record, int32_t offsetX, int32_t offsetY) = 0;

    // Places the bars along the right and bottom edges of an area of this size and gives the canvas the rest.
    void arrange(gui_size size);

    gui_canvas* get_canvas() const { return m_canvas.get(); }
    gui_scrollbar* get_horizontal_bar() const { return m_horizontalBar.get(); }
    gui_scrollbar* get_vertical_bar() const { return m_verticalBar.get(); }
    bool get_show_horizontal_bar() const { return m_showHorizontalBar; }
    bool get_show_vertical_bar() const { return m_showVerticalBar; }
    void set_show_horizontal_bar(bool show) { m_showHorizontalBar = show; }
    void set_show_vertical_bar(bool show) { m_showVerticalBar = show; }

protected:
    std::unique_ptr<gui_scrollbar> m_horizontalBar;
    std::unique_ptr<gui_scrollbar> m_verticalBar;
    std::unique_ptr<gui_canvas> m_canvas;
    bool m_showHorizontalBar = true;
    bool m_showVerticalBar = true;

private:
    std::unique_ptr<gui_scrollbar> make_bar(uint32_t flags);
};

} // namespace Toolkit
