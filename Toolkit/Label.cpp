// The label front.
#include "Toolkit/Label.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

gui_label::gui_label(const std::string& text, int32_t style)
{
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_label_impl(style < 0);
    if (!m_impl)
        return;
    m_text = text;
    m_native = m_impl->create(this, shown_text(text));
    if (m_impl->needs_subclassing())
        subclass_window(true);
}

gui_label::~gui_label()
{
    m_impl.reset();
}

gui_size gui_label::get_natural_size()
{
    if (!m_impl)
        return gui_size(0, 0);
    // The width asked for is the width the text wraps at.
    const int32_t wrap = get_requested_size().width;
    if (!m_measured || wrap != m_measuredWrap) {
        m_measuredSize = m_impl->measure();
        m_measuredWrap = wrap;
        m_measured = true;
    }
    return m_measuredSize;
}

void gui_label::set_font(gui_font* font)
{
    gui_widget::set_font(font);
    m_measured = false;
}

void gui_label::set_style_flags(uint32_t flags)
{
    m_measured = false;
    if (m_impl)
        m_impl->set_flags(flags);
}

void gui_label::set_text(const std::string& text)
{
    if (!m_impl)
        return;
    m_text = text;
    m_measured = false;
    m_impl->set_text(shown_text(text));
}

std::string gui_label::get_text() const
{
    return m_impl ? m_text : std::string();
}

std::string gui_label::shown_text(const std::string& text)
{
    // Within the bound in bytes, the text is within it in characters too.
    if (text.size() <= max_shown_characters)
        return text;
    size_t characters = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        // A byte that continues a UTF-8 sequence starts no character.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            continue;
        if (characters == max_shown_characters)
            return text.substr(0, at) + "\xE2\x80\xA6";
        ++characters;
    }
    return text;
}

} // namespace Toolkit
