// The owner-drawn check list box's items, checks, input and painting.
#include "Toolkit/Owner/SkinCheckListbox.h"

#include "Toolkit/ItemWidget.h"
#include "Toolkit/Owner/SkinPaint.h"
#include "Toolkit/ScrollBar.h"

#include <algorithm>

namespace Toolkit {

gui_native_window* gui_skin_check_listbox::create(gui_item_widget* front, int32_t style)
{
    return create(front, uint32_t(style), front->get_font());
}

int32_t gui_skin_check_listbox::get_selected_indices(std::vector<int32_t>& indices) const
{
    indices.insert(indices.end(), m_checked.begin(), m_checked.end());
    return int32_t(m_checked.size());
}

gui_native_window* gui_skin_check_listbox::create(gui_widget* front, uint32_t style, gui_font* font)
{
    m_styleFlags = style;
    front->set_font(font);
    return create_parts(front);
}

void gui_skin_check_listbox::insert(const std::string& text, int32_t index)
{
    if (index < 0 || index >= count())
        m_items.push_back(text);
    else
        m_items.insert(m_items.begin() + index, text);
    m_layoutDirty = true;
}

std::string gui_skin_check_listbox::get_item_text(int32_t index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)] : std::string();
}

void gui_skin_check_listbox::set_item_text(const std::string& text, int32_t index)
{
    if (index >= 0 && index < count())
        m_items[size_t(index)] = text;
}

void gui_skin_check_listbox::check_all()
{
    for (int32_t i = 0; i < count(); ++i)
        m_checked.insert(i);
    refresh();
}

void gui_skin_check_listbox::uncheck_all()
{
    m_checked.clear();
    refresh();
}

void gui_skin_check_listbox::check(int32_t index)
{
    if (index < 0 || index >= count() || is_checked(index))
        return;
    m_checked.insert(index);
    show_row(index);
    refresh();
    gui_event record(m_front);
    gui_object::raise_event(record, gui_slot::on_select);
}

void gui_skin_check_listbox::uncheck(int32_t index)
{
    if (!is_checked(index))
        return;
    m_checked.erase(index);
    m_layoutDirty = true;
    refresh();
    // Last: the handler may delete the list.
    gui_event record(m_front);
    gui_object::raise_event(record, gui_slot::on_select);
}

void gui_skin_check_listbox::remove(int32_t index)
{
    if (index < 0 || index >= count())
        return;
    m_items.erase(m_items.begin() + index);
    std::set<int32_t> kept;
    for (int32_t i : m_checked) {
        if (i != index)
            kept.insert(i > index ? i - 1 : i);
    }
    m_checked = std::move(kept);
    m_layoutDirty = true;
}

std::string gui_skin_check_listbox::get_checked_text() const
{
    if ((m_styleFlags & 0x1) || m_checked.empty())
        return {};
    return m_items[size_t(*m_checked.begin())];
}

int32_t gui_skin_check_listbox::get_checked(std::vector<int32_t>& indices) const
{
    indices.assign(m_checked.begin(), m_checked.end());
    return int32_t(indices.size());
}

void gui_skin_check_listbox::set_style_flags(uint32_t flags)
{
    m_styleFlags = flags;
    refresh();
}

int32_t gui_skin_check_listbox::find(const std::string& text) const
{
    auto it = std::find(m_items.begin(), m_items.end(), text);
    return it == m_items.end() ? -1 : int32_t(it - m_items.begin());
}

void gui_skin_check_listbox::set_items(const std::vector<std::string>& texts)
{
    clear();
    m_items = texts;
    m_layoutDirty = true;
}

void gui_skin_check_listbox::clear()
{
    m_items.clear();
    m_checked.clear();
    m_layoutDirty = true;
}

int32_t gui_skin_check_listbox::row_at(int32_t y) const
{
    if (m_rowHeight == 0)
        return 0;
    int32_t row = (y + m_rowHeight * scroll_position()) / m_rowHeight;
    return row < count() && row >= 0 ? row : -1;
}

void gui_skin_check_listbox::press_row(int32_t row)
{
    if (is_checked(row))
        uncheck(row);
    else
        check(row);
}

void gui_skin_check_listbox::paint(gui_paint_event& event)
{
    gui_skin_paint paint(event, m_front);
    gui_color text = begin_paint(paint);
    int32_t h = m_rowHeight;
    int32_t box = h - 2;
    int32_t textWidth = paint.size.width - box - 4;
    int32_t y = -(scroll_position() * h);
    for (int32_t i = 0; i < count() && y <= paint.size.height && h > 0; ++i, y += h) {
        if (y <= -h)
            continue;
        paint.look.draw_check({ 2, y + 1, box, box }, m_state, is_checked(i) ? 1 : 0);
        paint_text(paint, { box + 4, y, textWidth, h }, i, text, textWidth);
    }
}

} // namespace Toolkit
