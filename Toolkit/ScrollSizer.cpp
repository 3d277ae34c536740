// Scroll sizers: arranging canvas and bars, and painting the content shifted by the scroll positions.
#include "Toolkit/ScrollSizer.h"

#include "Toolkit/Canvas.h"
#include "Toolkit/ScrollBar.h"

namespace Toolkit {

namespace {

int32_t PositionOf(gui_scrollbar* bar)
{
    return bar ? bar->get_position() : 0;
}

// The handlers are shared by every scroll sizer; the user data is the scroll sizer.
class PaintHandler : public gui_event_handler {
public:
    void on_paint(gui_paint_event& record, void* userData) override
    {
        auto* sizer = static_cast<gui_scroll_sizer*>(userData);
        sizer->draw_content(record, -PositionOf(sizer->get_horizontal_bar()), -PositionOf(sizer->get_vertical_bar()));
    }
};

class ResizeHandler : public gui_event_handler {
public:
    void on_size(gui_size_event& record, void* userData) override
    {
        static_cast<gui_scroll_sizer*>(userData)->arrange(record.size);
    }
};

class ScrollBarHandler : public gui_event_handler {
public:
    void on_change(gui_event&, void* userData) override
    {
        static_cast<gui_scroll_sizer*>(userData)->get_canvas()->refresh();
    }

    void on_show(gui_event&, void* userData) override
    {
        auto* sizer = static_cast<gui_scroll_sizer*>(userData);
        sizer->arrange(sizer->get_current_size());
    }
};

PaintHandler g_paintHandler;
ResizeHandler g_resizeHandler;
ScrollBarHandler g_scrollBarHandler;

} // namespace

gui_scroll_sizer::gui_scroll_sizer(uint32_t flags)
    : gui_sizer(gui_sizer_manual, 1)
{
    m_canvas = std::make_unique<gui_canvas>();
    if (m_canvas->has_native_widget()) {
        m_canvas->connect(&g_paintHandler, this);
        m_canvas->set_border(0);
        m_canvas->set_outer_size(50, 50);
        add_child(m_canvas.get(), gui_align_left, 0, true);
        // The sizer's own size events, not the canvas's: hence the base connect.
        gui_sizer::connect(&g_resizeHandler, this);
    }
    if (flags & gui_scroll_vertical_bar)
        m_verticalBar = make_bar(flags | gui_scrollbar_vertical);
    if (flags & gui_scroll_horizontal_bar)
        m_horizontalBar = make_bar(flags | gui_scrollbar_horizontal);
}

std::unique_ptr<gui_scrollbar> gui_scroll_sizer::make_bar(uint32_t flags)
{
    auto bar = std::make_unique<gui_scrollbar>(int32_t(flags));
    bar->set_border(0);
    bar->connect(&g_scrollBarHandler, this);
    add_child(bar.get(), gui_align_left, 0, true);
    return bar;
}

gui_scroll_sizer::~gui_scroll_sizer()
{
    for (auto* bar : { &m_verticalBar, &m_horizontalBar }) {
        if (*bar) {
            (*bar)->show(false);
            remove_child(bar->get());
            bar->reset();
        }
    }
    remove_child(m_canvas.get());
    m_canvas.reset();
}

void gui_scroll_sizer::connect(gui_event_handler* handler, void* userData, bool owned, bool append)
{
    m_canvas->connect(handler, userData, owned, append);
}

void gui_scroll_sizer::disconnect(gui_event_handler* handler, void* userData)
{
    m_canvas->disconnect(handler, userData);
}

void gui_scroll_sizer::set_style(const gui_style& style)
{
    gui_sizer::set_style(style);
    for (gui_scrollbar* bar : { m_horizontalBar.get(), m_verticalBar.get() }) {
        if (bar)
            hand_style("scrollbar-", bar);
    }
}

void gui_scroll_sizer::set_font(gui_font* font)
{
    m_canvas->set_font(font);
}

void gui_scroll_sizer::refresh(int32_t flags, const gui_rect* area)
{
    m_canvas->refresh(flags, area);
}

void gui_scroll_sizer::arrange(gui_size area)
{
    if (m_verticalBar && m_showVerticalBar) {
        int32_t thickness = m_verticalBar->get_natural_size().width;
        area.width -= thickness;
        m_verticalBar->set_native_position(area.width, 0);
        m_verticalBar->resize(thickness, area.height, true);
        if (m_horizontalBar && m_showHorizontalBar) {
            // The horizontal bar is as thick as the vertical one.
            area.height -= thickness;
            m_horizontalBar->set_native_position(0, area.height);
            m_horizontalBar->resize(area.width, thickness, true);
        }
    } else if (m_horizontalBar && m_showHorizontalBar) {
        int32_t thickness = m_horizontalBar->get_natural_size().height;
        area.height -= thickness;
        m_horizontalBar->set_native_position(0, area.height);
        m_horizontalBar->resize(area.width, thickness, true);
    }
    m_canvas->resize(area.width, area.height, true);
    m_canvas->refresh();
}

} // namespace Toolkit
