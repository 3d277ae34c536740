// The combo box front: sorting and content bookkeeping here, the items in the implementation.
#include "Toolkit/ComboBox.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

gui_combobox::gui_combobox(int32_t style)
{
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_combobox_impl(style < 0);
    if (!m_impl)
        return;
    m_native = m_impl->create(this, style);
    if (m_impl->needs_subclassing())
        subclass_window(true);
}

gui_combobox::~gui_combobox()
{
    m_impl.reset();
}

void gui_combobox::set_style(const gui_style& style)
{
    gui_item_widget::set_style(style);
    if (m_impl)
        m_impl->apply_style();
}

gui_size gui_combobox::get_natural_size()
{
    return m_impl ? m_impl->measure() : gui_size(0, 0);
}

void gui_combobox::set_style_flags(uint32_t flags)
{
    if (m_impl)
        m_impl->set_flags(flags);
}

void gui_combobox::enable_edit(bool enabled)
{
    if (m_impl)
        m_impl->enable_edit(enabled);
}

void gui_combobox::set_text(const std::string& text)
{
    if (!m_impl)
        return;
    int32_t index = find_item(text);
    if (index < 0)
        m_impl->set_text(text);
    else
        m_impl->select(index);
}

std::string gui_combobox::get_text() const
{
    return m_impl ? m_impl->get_text() : std::string();
}

void gui_combobox::insert_item(const std::string& text, int32_t index)
{
    if (!m_impl)
        return;
    m_impl->insert_item(text, insert_position(text, index));
    mark_items_changed();
}

std::string gui_combobox::get_item_text(int32_t index) const
{
    return m_impl ? m_impl->get_item_text(index) : std::string();
}

void gui_combobox::set_item_text(const std::string& text, int32_t index)
{
    if (!m_impl || index < 0 || index >= m_impl->get_count())
        return;
    if (m_comparator) {
        m_impl->remove_item(index);
        m_impl->insert_item(text, find_insert_position(text));
    } else {
        m_impl->set_item_text(text, index);
    }
    mark_items_changed();
}

void gui_combobox::select(int32_t index)
{
    if (m_impl)
        m_impl->select(index);
}

void gui_combobox::deselect(int32_t index)
{
    if (m_impl)
        m_impl->deselect(index);
}

void gui_combobox::remove_item(int32_t index)
{
    if (!m_impl)
        return;
    m_impl->remove_item(index);
    mark_items_changed();
}

int32_t gui_combobox::get_selection() const
{
    return m_impl ? m_impl->get_selection() : -1;
}

std::string gui_combobox::get_selected_text() const
{
    return m_impl ? m_impl->get_selected_text() : std::string();
}

int32_t gui_combobox::get_count() const
{
    return m_impl ? m_impl->get_count() : 0;
}

bool gui_combobox::is_selected(int32_t index) const
{
    return m_impl && m_impl->is_selected(index);
}

int32_t gui_combobox::get_selected_indices(std::vector<int32_t>& indices) const
{
    return m_impl ? m_impl->get_selected_indices(indices) : 0;
}

int32_t gui_combobox::find_item(const std::string& text) const
{
    return m_impl ? m_impl->find_item(text) : -1;
}

void gui_combobox::set_items(const std::vector<std::string>& items)
{
    if (!m_impl)
        return;
    m_impl->set_items(items);
    mark_items_changed();
}

void gui_combobox::clear()
{
    if (!m_impl)
        return;
    m_impl->clear();
    mark_items_changed();
}

int32_t gui_combobox::item_at(int32_t y) const
{
    return m_impl ? m_impl->item_at(y) : -1;
}

} // namespace Toolkit
