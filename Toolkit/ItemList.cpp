// The item operations of the list box, check list box and combo box fronts, forwarded to their implementation.
#include "Toolkit/ItemList.h"

#include "Toolkit/ControlImpl.h"

namespace Toolkit {

// The base class takes the style before the implementation is told, since apply_style() is passed
// no style of its own.
void gui_item_list::set_style(const gui_style& style)
{
    gui_item_widget::set_style(style);
    if (gui_item_list_impl* impl = item_impl())
        impl->apply_style();
}

gui_size gui_item_list::get_natural_size()
{
    gui_item_list_impl* impl = item_impl();
    return impl ? impl->measure() : gui_size(0, 0);
}

void gui_item_list::set_style_flags(uint32_t flags)
{
    if (gui_item_list_impl* impl = item_impl())
        impl->set_flags(flags);
}

void gui_item_list::insert_item(const std::string& text, int32_t index)
{
    gui_item_list_impl* impl = item_impl();
    if (!impl)
        return;
    // With a comparator set, insert_position ignores the given index and searches for the sorted
    // place; otherwise the index goes through unchanged, including the -1 that append_item uses.
    impl->insert_item(text, insert_position(text, index));
    mark_items_changed();
}

std::string gui_item_list::get_item_text(int32_t index) const
{
    gui_item_list_impl* impl = item_impl();
    return impl ? impl->get_item_text(index) : std::string();
}

void gui_item_list::set_item_text(const std::string& text, int32_t index)
{
    gui_item_list_impl* impl = item_impl();
    // The range is checked here because the sorted branch removes and then inserts: with a bad
    // index, the insertion would still add an item.
    if (!impl || index < 0 || index >= impl->get_count())
        return;
    // A new text may belong elsewhere in a sorted list, so the item is taken out and inserted
    // again. The removal comes first so that the search sees only items still in order: changing
    // "apple" to "zoo" in apple, cherry, pear leaves cherry, pear, and the search returns -1 to
    // append.
    if (m_comparator) {
        impl->remove_item(index);
        impl->insert_item(text, find_insert_position(text));
    } else {
        impl->set_item_text(text, index);
    }
    mark_items_changed();
}

// Selecting and deselecting leave the items as they are, so neither sets the items-changed mark.
void gui_item_list::select(int32_t index)
{
    gui_item_list_impl* impl = item_impl();
    if (impl)
        impl->select(index);
}

void gui_item_list::deselect(int32_t index)
{
    gui_item_list_impl* impl = item_impl();
    if (impl)
        impl->deselect(index);
}

void gui_item_list::remove_item(int32_t index)
{
    gui_item_list_impl* impl = item_impl();
    if (!impl)
        return;
    impl->remove_item(index);
    mark_items_changed();
}

int32_t gui_item_list::get_selection() const
{
    gui_item_list_impl* impl = item_impl();
    return impl ? impl->get_selection() : -1;
}

std::string gui_item_list::get_selected_text() const
{
    gui_item_list_impl* impl = item_impl();
    return impl ? impl->get_selected_text() : std::string();
}

int32_t gui_item_list::get_count() const
{
    gui_item_list_impl* impl = item_impl();
    return impl ? impl->get_count() : 0;
}

bool gui_item_list::is_selected(int32_t index) const
{
    gui_item_list_impl* impl = item_impl();
    return impl && impl->is_selected(index);
}

// Without an implementation the result is 0 and the caller's vector is left untouched, so earlier
// contents stay in it.
int32_t gui_item_list::get_selected_indices(std::vector<int32_t>& indices) const
{
    gui_item_list_impl* impl = item_impl();
    return impl ? impl->get_selected_indices(indices) : 0;
}

// Returns -1 without an implementation, where the base class version returns 0, which would read
// as the first item.
int32_t gui_item_list::find_item(const std::string& text) const
{
    gui_item_list_impl* impl = item_impl();
    return impl ? impl->find_item(text) : -1;
}

// The items are passed on in the order given, even when a comparator is set. Sorting happens
// beforehand in set_items_sorted or set_comparator, which both end in this call.
void gui_item_list::set_items(const std::vector<std::string>& items)
{
    gui_item_list_impl* impl = item_impl();
    if (!impl)
        return;
    impl->set_items(items);
    mark_items_changed();
}

void gui_item_list::clear()
{
    gui_item_list_impl* impl = item_impl();
    if (!impl)
        return;
    impl->clear();
    mark_items_changed();
}

int32_t gui_item_list::item_at(int32_t y) const
{
    gui_item_list_impl* impl = item_impl();
    return impl ? impl->item_at(y) : -1;
}

} // namespace Toolkit
