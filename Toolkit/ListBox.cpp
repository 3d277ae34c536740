// The list box front: sorting and content bookkeeping here, the items in the implementation.
#include "Toolkit/ListBox.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

namespace {

// A negative style, meaning bit 31 is set, asks the back-end for the owner-drawn kind. The result
// is null without a back-end, and the constructor then stops early.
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
    // Resetting in the body destroys the implementation while the object is still a gui_listbox.
    // The pointer is already null by then, so item operations called meanwhile do nothing.
    m_impl.reset();
}

bool gui_listbox::has_focus() const
{
    // An owner-drawn list asks its implementation about the focus; otherwise the base class
    // answers.
    if (m_ownerDrawn)
        return m_impl && m_impl->has_focus();
    return gui_item_widget::has_focus();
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

gui_item_list_impl* gui_listbox::item_impl() const
{
    return m_impl.get();
}

} // namespace Toolkit
