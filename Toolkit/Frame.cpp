// Group frames: caption and margins come from the owner-drawn implementation.
#include "Toolkit/Frame.h"

#include "Toolkit/Backend.h"

namespace Toolkit {

gui_frame::gui_frame(const std::string& caption)
{
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_frame_impl();
    if (m_impl) {
        m_native = m_impl->create(this, caption);
        if (m_impl->needs_subclassing())
            subclass_window(true);
    }
}

gui_frame::~gui_frame() = default;

gui_size gui_frame::get_natural_size()
{
    return m_impl ? m_impl->get_natural_size() : gui_size(0, 0);
}

void gui_frame::set_text(const std::string& caption)
{
    if (m_impl)
        m_impl->set_text(caption);
}

std::string gui_frame::get_text() const
{
    return m_impl ? m_impl->get_text() : std::string();
}

void gui_frame::get_margins(int32_t& a, int32_t& b)
{
    if (m_impl) {
        m_impl->get_margins(a, b);
        return;
    }
    gui_container::get_margins(a, b);
}

} // namespace Toolkit
