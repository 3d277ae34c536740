// The text box front forwards every operation to its implementation.
#include "Toolkit/TextBox.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

gui_textbox::gui_textbox(const std::string& text, int32_t style)
{
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_textbox_impl(style < 0);
    if (!m_impl)
        return;
    m_native = m_impl->create(this, text, style);
    if (m_impl->needs_subclassing())
        subclass_window(true);
}

gui_textbox::~gui_textbox()
{
    m_impl.reset();
}

gui_size gui_textbox::get_natural_size()
{
    return m_impl ? m_impl->measure() : gui_size(0, 0);
}

// The front keeps the flags for every implementation, so that they read back the same from each.
void gui_textbox::set_style(const gui_style& style)
{
    gui_widget::set_style(style);
    if (m_impl)
        m_impl->apply_style();
}

void gui_textbox::set_style_flags(uint32_t flags)
{
    gui_widget::set_style_flags(flags);
    if (m_impl)
        m_impl->set_flags(flags);
}

void gui_textbox::set_contents(const std::string& text)
{
    if (m_impl)
        m_impl->set_contents(text);
}

std::string gui_textbox::get_contents() const
{
    return m_impl ? m_impl->get_contents() : std::string();
}

void gui_textbox::replace_selection(const std::string& text)
{
    if (m_impl)
        m_impl->replace_selection(text);
}

std::string gui_textbox::get_selected_text() const
{
    return m_impl ? m_impl->get_selected_text() : std::string();
}

void gui_textbox::set_selection(int32_t start, int32_t end)
{
    if (m_impl)
        m_impl->set_selection(start, end);
}

int32_t gui_textbox::get_selection_start() const
{
    return m_impl ? m_impl->get_selection_start() : 0;
}

int32_t gui_textbox::get_selection_end() const
{
    return m_impl ? m_impl->get_selection_end() : 0;
}

void gui_textbox::set_password_character(char32_t character)
{
    if (m_impl)
        m_impl->set_password_character(character);
}

char32_t gui_textbox::get_password_character() const
{
    return m_impl ? m_impl->get_password_character() : 0;
}

} // namespace Toolkit
