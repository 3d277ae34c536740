// Panels: which bars the content needs, their ranges, and moving the content against the scroll positions.
#include "Toolkit/Panel.h"

#include "Toolkit/App.h"
#include "Toolkit/ScrollBar.h"

#include <algorithm>

namespace Toolkit {

namespace {

// Moving a bar scrolls the content unless a handler of the panel takes the change.
class BarHandler : public gui_event_handler {
public:
    void on_change(gui_event&, void* userData) override
    {
        auto* panel = static_cast<gui_panel*>(userData);
        gui_widget* content = panel->get_content();
        if (!content)
            return;
        gui_event record(panel);
        if (!gui_object::deliver(panel->get_holder(), record, gui_slot::on_change))
            panel->scroll_content();
        content->refresh();
    }
};

// The wheel over the content goes to the vertical bar, whose own handling scrolls.
class WheelHandler : public gui_event_handler {
public:
    void on_wheel(gui_wheel_event& record, void* userData) override
    {
        gui_scrollbar* bar = static_cast<gui_panel*>(userData)->get_vertical_bar();
        if (!bar || !bar->is_visible())
            return;
        gui_wheel_event forwarded;
        forwarded.sender = bar;
        forwarded.position = record.position;
        forwarded.dx = record.dx;
        forwarded.dy = record.dy;
        gui_object::raise_event(forwarded, gui_slot::on_wheel);
    }
};

BarHandler g_barHandler;
WheelHandler g_wheelHandler;

} // namespace

gui_panel::gui_panel(uint32_t flags)
    : gui_sizer(gui_sizer_table, 2)
    , m_panelFlags(flags)
{
    m_holder = std::make_unique<gui_sizer>(gui_sizer_fill, 1);
    m_holder->connect(&g_wheelHandler, this);
    add_child(m_holder.get(), gui_align_expand_x | gui_align_expand_y, 0, true);
    if (flags & (gui_scroll_horizontal_bar | gui_scroll_vertical_bar)) {
        m_verticalBar = make_bar(flags | gui_scrollbar_vertical);
        m_horizontalBar = make_bar(flags | gui_scrollbar_horizontal);
    }
}

std::unique_ptr<gui_scrollbar> gui_panel::make_bar(uint32_t flags)
{
    auto bar = std::make_unique<gui_scrollbar>(int32_t(flags));
    bar->set_border(0);
    bar->connect(&g_barHandler, this);
    add_child(bar.get(), gui_align_left, 0, true);
    return bar;
}

gui_panel::~gui_panel()
{
    if (gui_widget* content = get_content()) {
        content->show(false);
        m_holder->remove_child(content);
    }
    remove_child(m_holder.get());
    m_holder.reset();
    for (auto* bar : { &m_verticalBar, &m_horizontalBar }) {
        remove_child(bar->get());
        bar->reset();
    }
}

void gui_panel::set_name(std::string name)
{
    if (m_holder)
        m_holder->set_name(name + " holder");
    if (m_horizontalBar)
        m_horizontalBar->set_name(name + " horizontal scrollbar");
    if (m_verticalBar)
        m_verticalBar->set_name(name + " vertical scrollbar");
    gui_sizer::set_name(std::move(name));
}

void gui_panel::connect(gui_event_handler* handler, void* userData, bool owned, bool append)
{
    m_holder->connect(handler, userData, owned, append);
}

void gui_panel::disconnect(gui_event_handler* handler, void* userData)
{
    m_holder->disconnect(handler, userData);
}

void gui_panel::set_style(const gui_style& style)
{
    gui_sizer::set_style(style);
    for (gui_scrollbar* bar : { m_horizontalBar.get(), m_verticalBar.get() }) {
        if (bar)
            hand_style("scrollbar-", bar);
    }
}

void gui_panel::set_background_color(gui_color color)
{
    gui_sizer::set_background_color(color);
    if (m_holder)
        m_holder->set_background_color(color);
}

gui_color gui_panel::get_background_color() const
{
    return m_holder ? m_holder->get_background_color() : gui_sizer::get_background_color();
}

void gui_panel::refresh(int32_t flags, const gui_rect* area)
{
    m_holder->refresh(flags, area);
}

void gui_panel::resize(int32_t width, int32_t height, bool apply)
{
    gui_sizer::resize(width, height, apply);
    update_scrollbars(true);
}

void gui_panel::set_bar_thickness(int32_t pixels)
{
    for (gui_scrollbar* bar : { m_horizontalBar.get(), m_verticalBar.get() }) {
        if (bar)
            bar->set_thickness(pixels);
    }
}

void gui_panel::set_bar_arrows(bool shown)
{
    for (gui_scrollbar* bar : { m_horizontalBar.get(), m_verticalBar.get() }) {
        if (bar)
            bar->set_arrows(shown);
    }
}

gui_widget* gui_panel::get_content() const
{
    if (!m_content || !m_holder)
        return nullptr;
    const std::vector<gui_widget*>& held = m_holder->get_children();
    return std::find(held.begin(), held.end(), m_content) != held.end() ? m_content : nullptr;
}

void gui_panel::set_content(gui_widget* content, uint8_t alignment)
{
    // The old content stays where the holder put it unless it is hidden: it would show through the new one.
    if (gui_widget* old = get_content()) {
        m_holder->remove_child(old);
        if (old != content)
            old->show(false);
    }
    m_content = content;
    if (content) {
        m_holder->add_child(content, alignment, 0, true);
        m_contentAlignment = alignment;
    }
}

gui_size gui_panel::compute_view(gui_size available)
{
    gui_size content = m_contentSize;
    gui_widget* held = get_content();
    if (content.is_default() && held)
        content = held->get_best_size();
    int32_t barHeight = 0;
    int32_t barWidth = 0;
    if (m_horizontalBar)
        barHeight = std::max(m_horizontalBar->get_size().height, m_horizontalBar->get_best_size().height);
    if (m_verticalBar)
        barWidth = std::max(m_verticalBar->get_size().width, m_verticalBar->get_best_size().width);
    bool horizontal = false;
    bool vertical = false;
    gui_size view = available;
    // Each bar only makes the view smaller, which can only make the other bar needed: this settles quickly.
    gui_size previous;
    do {
        previous = view;
        if (m_horizontalBar)
            horizontal = content.width > view.width || (m_panelFlags & gui_panel_always_horizontal);
        if (m_verticalBar)
            vertical = content.height > view.height || (m_panelFlags & gui_panel_always_vertical);
        view = { available.width - (vertical ? barWidth : 0), available.height - (horizontal ? barHeight : 0) };
    } while (view != previous);
    int32_t line = gui_app::get_wheel_lines() * m_scrollStep;
    if (horizontal) {
        m_horizontalBar->set_range(0, content.width);
        m_horizontalBar->set_steps(line, view.width);
    }
    if (vertical) {
        m_verticalBar->set_range(0, content.height);
        m_verticalBar->set_steps(line, view.height);
    }
    m_horizontalNeeded = horizontal;
    m_verticalNeeded = vertical;
    if (m_verticalBar)
        m_verticalBar->enable(vertical);
    if (m_horizontalBar)
        m_horizontalBar->enable(horizontal);
    if (get_content())
        scroll_content();
    return view;
}

void gui_panel::update_scrollbars(bool force)
{
    gui_size size = get_size();
    if (size == m_lastSize && !force)
        return;
    m_lastSize = size;
    gui_size view = compute_view(size);
    bool showVertical = m_verticalBar && (m_verticalNeeded || (m_panelFlags & gui_panel_always_vertical));
    bool showHorizontal = m_horizontalBar && (m_horizontalNeeded || (m_panelFlags & gui_panel_always_horizontal));
    if (showVertical) {
        int32_t thickness = m_verticalBar->get_best_size().width;
        m_verticalBar->set_native_position(view.width, 0);
        m_verticalBar->resize(thickness, view.height, true);
    }
    if (showHorizontal) {
        int32_t thickness = m_horizontalBar->get_best_size().height;
        m_horizontalBar->set_native_position(0, view.height);
        m_horizontalBar->resize(view.width, thickness, true);
    }
    if (m_verticalBar)
        m_verticalBar->show(showVertical);
    if (m_horizontalBar)
        m_horizontalBar->show(showHorizontal);
    m_holder->resize(view.width, view.height, true);
}

gui_rect gui_panel::view_rect()
{
    auto position = [](gui_scrollbar* bar) { return bar && bar->is_enabled() ? bar->get_position() : 0; };
    return { gui_point(position(m_horizontalBar.get()), position(m_verticalBar.get())), m_holder->get_size() };
}

void gui_panel::scroll_content()
{
    gui_rect view = view_rect();
    if (gui_widget* content = get_content())
        content->set_outer_position(-view.x, -view.y);
}

} // namespace Toolkit
