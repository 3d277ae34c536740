// The list box front: sorting and content bookkeeping here, the items in the implementation.
#include "Toolkit/ListBox.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

namespace {

std::unique_ptr<gui_listbox_impl> MakeImpl(int32_t style)
{
    gui_backend* backend = gui_backend::get();
    return backend ? backend->make_listbox_impl(style < 0, false) : nullptr;
}

} // namespace

gui_listbox::gui_listbox(int32_t style)
    : gui_listbox(MakeImpl(style), style, nullptr)
{
}

gui_listbox::gui_listbox(std::unique_ptr<gui_listbox_impl> impl, int32_t style, gui_font* font)
    : m_impl(std::move(impl))
    , m_ownerDrawn(style < 0)
{
    if (font)
        gui_item_widget::set_font(font);
    if (!m_impl)
        return;
    m_native = m_impl->create(this, style);
    if (m_impl->needs_subclassing())
        subclass_window(true);
}

gui_listbox::~gui_listbox()
{
    m_impl.reset();
}

void gui_listbox::set_style(const gui_style& style)
{
    gui_item_widget::set_style(style);
    if (m_impl)
        m_impl->apply_style();
}

gui_size gui_listbox::get_natural_size()
{
    return m_impl ? m_impl->measure() : gui_size(0, 0);
}

void gui_listbox::set_style_flags(uint32_t flags)
{
    if (m_impl)
        m_impl->set_flags(flags);
}

bool gui_listbox::has_focus() const
{
    if (m_ownerDrawn)
        return m_impl && m_impl->has_focus();
    return gui_item_widget::has_focus();
}

void gui_listbox::insert_item(const std::string& text, int32_t index)
{
    if (!m_impl)
        return;
    m_impl->insert_item(text, insert_position(text, index));
    mark_items_changed();
}

std::string gui_listbox::get_item_text(int32_t index) const
{
    return m_impl ? m_impl->get_item_text(index) : std::string();
}

void gui_listbox::set_item_text(const std::string& text, int32_t index)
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

void gui_listbox::select_all()
{
    if (m_impl)
        m_impl->select_all();
}

void gui_listbox::deselect_all()
{
    if (m_impl)
        m_impl->deselect_all();
}

void gui_listbox::select(int32_t index)
{
    if (m_impl)
        m_impl->select(index);
}

void gui_listbox::deselect(int32_t index)
{
    if (m_impl)
        m_impl->deselect(index);
}

void gui_listbox::remove_item(int32_t index)
{
    if (!m_impl)
        return;
    m_impl->remove_item(index);
    mark_items_changed();
}

int32_t gui_listbox::get_selection() const
{
    return m_impl ? m_impl->get_selection() : -1;
}

std::string gui_listbox::get_selected_text() const
{
    return m_impl ? m_impl->get_selected_text() : std::string();
}

int32_t gui_listbox::get_count() const
{
    return m_impl ? m_impl->get_count() : 0;
}

bool gui_listbox::is_selected(int32_t index) const
{
    return m_impl && m_impl->is_selected(index);
}

int32_t gui_listbox::get_selected_indices(std::vector<int32_t>& indices) const
{
    return m_impl ? m_impl->get_selected_indices(indices) : 0;
}

int32_t gui_listbox::find_item(const std::string& text) const
{
    return m_impl ? m_impl->find_item(text) : -1;
}

void gui_listbox::set_items(const std::vector<std::string>& items)
{
    if (!m_impl)
        return;
    m_impl->set_items(items);
    mark_items_changed();
}

void gui_listbox::clear()
{
    if (!m_impl)
        return;
    m_impl->clear();
    mark_items_changed();
}

int32_t gui_listbox::item_at(int32_t y) const
{
    return m_impl ? m_impl->item_at(y) : -1;
}

} // namespace Toolkit
