// The combo box front: sorting and content bookkeeping here, the items in the implementation.
#include "Toolkit/ComboBox.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

gui_combobox::gui_combobox(int32_t style)
{
    // The sign picks the implementation; the whole style still goes to create, where bit 0x1 is
    // read.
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
    // The pointer is null while the implementation is being destroyed, so calls back into this
    // front are ignored.
    m_impl.reset();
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
    // The list is searched first so that a known text also moves the selection; index 0 is a
    // match, only a negative one means none.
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

gui_item_list_impl* gui_combobox::item_impl() const
{
    return m_impl.get();
}

} // namespace Toolkit
