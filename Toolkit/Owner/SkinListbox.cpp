// The owner-drawn list box's items, selection rules, input and painting.
#include "Toolkit/Owner/SkinListbox.h"

#include "Toolkit/ItemWidget.h"
#include "Toolkit/Owner/SkinKeys.h"
#include "Toolkit/Owner/SkinPaint.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/Sizer.h"
#include "Toolkit/SystemColor.h"

#include <algorithm>

namespace Toolkit {

gui_native_window* gui_skin_listbox::create(gui_item_widget* front, int32_t style)
{
    return create(static_cast<gui_widget*>(front), uint32_t(style));
}

int32_t gui_skin_listbox::get_selected_indices(std::vector<int32_t>& indices) const
{
    indices.insert(indices.end(), m_selection.begin(), m_selection.end());
    return int32_t(m_selection.size());
}

gui_native_window* gui_skin_listbox::create(gui_widget* front, uint32_t style)
{
    m_styleFlags = style;
    m_lastSelected = -1;
    return create_parts(front);
}

void gui_skin_listbox::insert_item(const std::string& text, int32_t index)
{
    if (compare) {
        // The first item that does not sort below the text.
        auto it = std::lower_bound(m_items.begin(), m_items.end(), text,
            [&](const std::string& a, const std::string& b) { return compare(a, b) < 0; });
        index = it == m_items.end() ? -1 : int32_t(it - m_items.begin());
    }
    if (index < 0 || index >= count()) {
        m_items.push_back(text);
    } else {
        m_items.insert(m_items.begin() + index, text);
        std::set<int32_t> moved;
        for (int32_t i : m_selection)
            moved.insert(i >= index ? i + 1 : i);
        m_selection = std::move(moved);
    }
    m_layoutDirty = true;
}

std::string gui_skin_listbox::get_item(int32_t index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)] : std::string();
}

void gui_skin_listbox::set_item(const std::string& text, int32_t index)
{
    if (index < 0 || index >= count())
        return;
    if (is_selected(index))
        deselect(index);
    remove_index(index);
    insert_item(text, index);
}

void gui_skin_listbox::select_all()
{
    if (!multiple())
        return;
    for (int32_t i = 0; i < count(); ++i)
        m_selection.insert(i);
    refresh();
}

void gui_skin_listbox::clear_selection()
{
    m_selection.clear();
    refresh();
}

void gui_skin_listbox::select(int32_t index)
{
    if (index < 0 || index >= count() || is_selected(index))
        return;
    if (!multiple()) {
        m_selection.clear();
        m_lastSelected = index;
    }
    m_selection.insert(index);
    show_row(index);
    gui_event record(m_front);
    gui_object_watch alive(m_front);
    gui_object::raise_event(record, gui_slot::on_select);
    if (alive)
        refresh();
}

void gui_skin_listbox::deselect(int32_t index)
{
    if (index == m_lastSelected)
        m_lastSelected = -1;
    m_selection.erase(index);
    gui_event record(m_front);
    gui_object_watch alive(m_front);
    gui_object::raise_event(record, gui_slot::on_select);
    if (alive)
        refresh();
}

// Indices above the removed one move down; no event.
void gui_skin_listbox::remove_index(int32_t index)
{
    m_items.erase(m_items.begin() + index);
    std::set<int32_t> kept;
    for (int32_t i : m_selection) {
        if (i != index)
            kept.insert(i > index ? i - 1 : i);
    }
    m_selection = std::move(kept);
    m_layoutDirty = true;
}

void gui_skin_listbox::remove_item(int32_t index)
{
    if (index >= 0 && index < count())
        remove_index(index);
}

int32_t gui_skin_listbox::get_selected_index() const
{
    return multiple() || m_selection.empty() ? -1 : *m_selection.begin();
}

std::string gui_skin_listbox::get_selected_text() const
{
    int32_t index = get_selected_index();
    return index < 0 ? std::string() : m_items[size_t(index)];
}

int32_t gui_skin_listbox::get_selection(std::vector<int32_t>& indices) const
{
    indices.assign(m_selection.begin(), m_selection.end());
    return int32_t(indices.size());
}

void gui_skin_listbox::set_style(uint32_t flags)
{
    m_styleFlags = flags;
    refresh();
}

int32_t gui_skin_listbox::find_item(const std::string& text) const
{
    auto it = std::find(m_items.begin(), m_items.end(), text);
    return it == m_items.end() ? -1 : int32_t(it - m_items.begin());
}

void gui_skin_listbox::set_items(const std::vector<std::string>& texts)
{
    clear_items();
    m_items = texts;
    m_layoutDirty = true;
}

void gui_skin_listbox::clear_items()
{
    m_items.clear();
    m_selection.clear();
    m_layoutDirty = true;
}

int32_t gui_skin_listbox::row_at(int32_t y) const
{
    if (m_rowHeight == 0)
        return -1;
    int32_t scroll = m_scrollbar->is_visible() ? scroll_position() : 0;
    int32_t index = (y + scroll * m_rowHeight) / m_rowHeight;
    return index >= count() || index < 0 ? -1 : index;
}

bool gui_skin_listbox::has_focus() const
{
    return m_surface->has_focus() || m_layout->has_focus() || m_scrollbar->has_focus();
}

// A press on the selected row unselects it; below the last row nothing changes.
void gui_skin_listbox::press_row(int32_t row)
{
    gui_object_watch alive(m_front);
    if (is_selected(row))
        deselect(row);
    else
        select(row);
    if (alive)
        refresh();
}

void gui_skin_listbox::key(uint16_t key)
{
    if (multiple())
        return;
    if (key == gui_key_up && m_lastSelected > 0)
        select(m_lastSelected - 1);
    else if (key == gui_key_down && m_lastSelected < count())
        select(m_lastSelected + 1);
}

void gui_skin_listbox::paint(gui_paint_event& event)
{
    gui_skin_paint paint(event, m_front);
    gui_color text = begin_paint(paint);
    gui_color selection = paint.style("selection-color", gui_color::from_system(gui_system_highlight));
    gui_color selectionText = paint.style("selection-text-color", gui_color::from_system(gui_system_highlight_text));
    // The list box control names its selection colours as it hands them to a drop-down's list.
    selection = paint.style("listbox-selection-color", selection);
    selectionText = paint.style("listbox-selection-text-color", selectionText);
    int32_t w = paint.size.width;
    int32_t h = m_rowHeight;
    int32_t y = m_scrollbar->is_visible() ? -(scroll_position() * h) : 0;
    for (int32_t i = 0; i < count() && y <= paint.size.height && h > 0; ++i, y += h) {
        if (y <= -h)
            continue;
        bool highlighted = is_selected(i) || ((m_styleFlags & 0x200) && i == m_hoverItem);
        if (highlighted) {
            paint.painter.draw_rectangle({ 0, y, w, h }, { selection, selection, true, 1 });
            paint_text(paint, { 2, y, w, h }, i, selectionText, w);
        } else {
            paint_text(paint, { 2, y, w - 2, h }, i, text, w);
        }
    }
    // The front's listeners may draw over the list.
    gui_paint_event record = event;
    record.handled = false;
    record.sender = m_front;
    gui_object::raise_event(record, gui_slot::on_paint);
}

} // namespace Toolkit
