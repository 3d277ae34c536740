// The dataless list: selection, row painting through the owner's events, scrolling and input.
#include "Toolkit/DatalessListBox.h"

#include "Base/NumberCast.h"
#include "Toolkit/App.h"
#include "Toolkit/Canvas.h"
#include "Toolkit/Owner/SkinKeys.h"
#include "Toolkit/Painter.h"
#include "Toolkit/ScrollBar.h"

#include <algorithm>
#include <cmath>

namespace Toolkit {

namespace {

// Routes the canvas's events to the list given as user data.
class gui_dataless_handler : public gui_event_handler {
public:
    static gui_dataless_listbox& Of(void* data) { return *static_cast<gui_dataless_listbox*>(data); }

    void on_mouse_down(gui_mouse_event& event, void* data) override { Of(data).handle_mouse_down(event.position); }
    void on_mouse_move(gui_mouse_event& event, void* data) override { Of(data).handle_mouse_move(event.position); }
    void on_mouse_leave(gui_mouse_event&, void* data) override { Of(data).handle_mouse_leave(); }
    void on_key_down(gui_key_event& event, void* data) override { Of(data).handle_key_down(event.key); }
    void on_wheel(gui_wheel_event& event, void* data) override { Of(data).handle_wheel(event.dx, event.dy); }
    void on_size(gui_size_event&, void* data) override { Of(data).handle_size(); }
};

gui_dataless_handler g_datalessHandler;

int32_t ValueOf(gui_scrollbar* bar)
{
    return bar ? bar->get_position() : 0;
}

} // namespace

gui_dataless_listbox::gui_dataless_listbox(const gui_dataless_options& options)
    : gui_scroll_sizer(0x80000004u)
    , m_options(options)
{
    gui_scroll_sizer::connect(&g_datalessHandler, this, false, false);
}

gui_dataless_listbox::~gui_dataless_listbox()
{
    gui_scroll_sizer::disconnect(&g_datalessHandler, this);
}

void gui_dataless_listbox::set_background_color(gui_color color)
{
    if (gui_canvas* canvas = get_canvas())
        canvas->set_background_color(color);
    gui_scroll_sizer::set_background_color(color);
}

void gui_dataless_listbox::set_foreground_color(gui_color color)
{
    if (gui_canvas* canvas = get_canvas())
        canvas->set_foreground_color(color);
    gui_scroll_sizer::set_foreground_color(color);
}

void gui_dataless_listbox::set_focus()
{
    if (gui_canvas* canvas = get_canvas())
        canvas->set_focus();
}

bool gui_dataless_listbox::has_focus() const
{
    const gui_canvas* canvas = get_canvas();
    return canvas && canvas->has_focus();
}

// ---- Selection ------------------------------------------------------------------------------------------------------

void gui_dataless_listbox::raise_select()
{
    gui_event record(get_canvas());
    gui_object::raise_event(record, gui_slot::on_select);
}

void gui_dataless_listbox::set_count(int32_t count)
{
    m_count = count;
    std::erase_if(m_selection, [count](int32_t row) { return row >= count; });
    refresh();
}

void gui_dataless_listbox::select_all()
{
    m_selection.clear();
    for (int32_t row = 0; row < m_count; ++row)
        m_selection.push_back(row);
    refresh();
    raise_select();
}

void gui_dataless_listbox::deselect_all()
{
    if (m_selection.empty())
        return;
    m_selection.clear();
    refresh();
    raise_select();
}

void gui_dataless_listbox::select(int32_t row)
{
    if (is_selected(row))
        return;
    m_selection.push_back(row);
    scroll_to_row(row);
    refresh();
    raise_select();
}

void gui_dataless_listbox::deselect(int32_t row)
{
    auto it = std::find(m_selection.begin(), m_selection.end(), row);
    if (it == m_selection.end())
        return;
    m_selection.erase(it);
    refresh();
    raise_select();
}

int32_t gui_dataless_listbox::get_selection() const
{
    return m_selection.empty() ? -1 : m_selection.front();
}

bool gui_dataless_listbox::is_selected(int32_t row) const
{
    return std::find(m_selection.begin(), m_selection.end(), row) != m_selection.end();
}

int32_t gui_dataless_listbox::get_selected_indices(std::vector<int32_t>& rows) const
{
    rows = m_selection;
    return int32_t(rows.size());
}

void gui_dataless_listbox::clear()
{
    m_count = 0;
    m_selection.clear();
    refresh();
}

void gui_dataless_listbox::select_only(int32_t row)
{
    if (m_selection.size() == 1 && m_selection.front() == row)
        return;
    m_selection.assign(1, row);
    scroll_to_row(row);
    refresh();
    raise_select();
}

// ---- Painting and scrolling -----------------------------------------------------------------------------------------

void gui_dataless_listbox::draw_content(gui_paint_event& record, int32_t offsetX, int32_t offsetY)
{
    gui_canvas* canvas = get_canvas();
    gui_scrollbar* bar = get_vertical_bar();
    if (!canvas)
        return;
    gui_painter painter(record);
    gui_size area = canvas->get_current_size();
    int32_t h = std::max(m_options.row_height, 1);
    bool connected = gui_object::find_connections(canvas) != nullptr;
    gui_draw_style background { get_background_color(), get_background_color(), true, 0 };
    for (int pass = 0; pass < 8; ++pass) {
        gui_point position { offsetX, offsetY % h };
        m_drawnHeights.clear();
        m_drawnRows.clear();
        int32_t row = -(offsetY / h);
        int32_t last = (area.height + h - offsetY - 1) / h;
        while (row < last && row < m_count) {
            gui_row_event measure;
            measure.sender = canvas;
            measure.painter = &painter;
            measure.row = row;
            measure.rect = { position.x, position.y, area.width, h };
            measure.measure = true;
            gui_rect rect = measure.rect;
            gui_object::raise_event(measure, gui_slot::on_item_draw);
            if (connected)
                rect = measure.rect;
            m_drawnHeights.push_back(rect.height);
            m_drawnRows.push_back(row);
            painter.draw_rectangle(rect, background);
            gui_row_event draw;
            draw.sender = canvas;
            draw.painter = &painter;
            draw.row = row;
            draw.rect = rect;
            gui_object::raise_event(draw, gui_slot::on_item_draw);
            position.y += rect.height;
            ++row;
        }
        if (position.y < area.height)
            painter.draw_rectangle({ 0, position.y, area.width, area.height - position.y }, background);
        if (!bar)
            break;
        int32_t value = bar->get_position();
        bar->set_range(0, h * m_count);
        if (bar->get_position() == value)
            break;
        // The range moved the value: draw again at the new offsets.
        offsetX = -ValueOf(get_horizontal_bar());
        offsetY = -bar->get_position();
    }
    if (bar)
        bar->set_steps(gui_app::get_wheel_lines() * h, area.height);
}

void gui_dataless_listbox::scroll_to_row(int32_t row)
{
    gui_scrollbar* bar = get_vertical_bar();
    gui_canvas* canvas = get_canvas();
    if (!bar || !canvas)
        return;
    int32_t h = m_options.row_height;
    bar->set_range(0, m_count * h);
    gui_size size = canvas->get_current_size();
    int32_t value = bar->get_position();
    int32_t top = row * h - value;
    for (size_t i = 0; i < m_drawnRows.size(); ++i)
        if (m_drawnRows[i] < row)
            top += m_drawnHeights[i] - h;
    if (h >= size.height)
        return;
    if (top < 0)
        bar->set_position(value + top);
    else if (top + h > size.height)
        bar->set_position(value + top + h - size.height);
}

// ---- Input ----------------------------------------------------------------------------------------------------------

int32_t gui_dataless_listbox::row_at(gui_point point) const
{
    int32_t h = std::max(m_options.row_height, 1);
    int32_t row = ValueOf(get_vertical_bar()) / h;
    int32_t y = point.y;
    for (int32_t height : m_drawnHeights) {
        if (y < height)
            break;
        y -= height;
        ++row;
    }
    return row;
}

void gui_dataless_listbox::handle_mouse_down(gui_point point)
{
    int32_t row = row_at(point);
    if (row < m_count)
        select_only(row);
}

void gui_dataless_listbox::handle_mouse_move(gui_point point)
{
    int32_t row = row_at(point);
    if (row == m_hoverRow)
        return;
    m_hoverRow = row;
    refresh();
}

void gui_dataless_listbox::handle_mouse_leave()
{
    m_hoverRow = -1;
    refresh();
}

void gui_dataless_listbox::handle_key_down(uint16_t key)
{
    int32_t rows = get_count();
    if (rows <= 0)
        return;
    int32_t current = get_selection();
    int32_t row = 0;
    switch (key) {
    case gui_key_down:
        row = std::min(current + 1, rows - 1);
        break;
    case gui_key_up:
        row = std::max(current - 1, 0);
        break;
    case gui_key_home:
        row = 0;
        break;
    case gui_key_end:
        row = rows - 1;
        break;
    default:
        return;
    }
    select_only(row);
}

void gui_dataless_listbox::handle_wheel(double dx, double dy)
{
    double step = double(gui_app::get_wheel_lines()) * m_options.row_height;
    gui_scrollbar* vertical = get_vertical_bar();
    gui_scrollbar* horizontal = get_horizontal_bar();
    // Summed in floating point and truncated there: a script's row height may be any integer.
    auto moved = [](gui_scrollbar* bar, double by) {
        bar->set_position(QEN::SaturatingCast<int32_t>(double(bar->get_position()) + std::trunc(by)));
    };
    if (vertical) {
        moved(vertical, -dy * step);
        if (horizontal)
            moved(horizontal, dx * step);
    } else if (horizontal) {
        moved(horizontal, (dx - dy) * step);
    }
}

void gui_dataless_listbox::handle_size()
{
    int32_t row = get_selection();
    if (row != -1)
        scroll_to_row(row);
}

} // namespace Toolkit
