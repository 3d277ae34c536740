// Check boxes and toggle buttons: the front forwards everything to the implementation.
#include "Toolkit/Checkable.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

namespace {

// Only the sign of the style counts here: -1 asks for the owner-drawn control, 0 or 1 for the
// native one.
std::unique_ptr<gui_checkbox_impl> MakeImpl(int32_t style, bool toggle)
{
    gui_backend* backend = gui_backend::get();
    return backend ? backend->make_checkbox_impl(style < 0, toggle) : nullptr;
}

} // namespace

gui_checkable::gui_checkable(const std::string& text, int32_t style, bool toggle)
    : gui_checkable(MakeImpl(style, toggle), text)
{
}

// Both constructors end here. With a null implementation no window is made, and the control reads
// as unchecked, without text and 0 by 0.
gui_checkable::gui_checkable(std::unique_ptr<gui_checkbox_impl> impl, const std::string& text)
    : m_impl(std::move(impl))
{
    if (!m_impl)
        return;
    m_native = m_impl->create(this, text);
    if (m_impl->needs_subclassing())
        subclass_window(true);
}

gui_checkable::~gui_checkable()
{
    // reset clears the pointer before it deletes the implementation, so a call back into this
    // front meanwhile finds none and does nothing.
    m_impl.reset();
}

void gui_checkable::set_checked(bool checked)
{
    if (m_impl)
        m_impl->set_checked(checked);
}

bool gui_checkable::is_checked() const
{
    return m_impl && m_impl->is_checked();
}

gui_size gui_checkable::get_natural_size()
{
    return m_impl ? m_impl->measure() : gui_size(0, 0);
}

void gui_checkable::set_text(const std::string& text)
{
    if (m_impl)
        m_impl->set_text(text);
}

std::string gui_checkable::get_text() const
{
    return m_impl ? m_impl->get_text() : std::string();
}

} // namespace Toolkit
