// Top-level windows: limits, fitting to the content and placement on the desktop.
#include "Toolkit/Window.h"

#include "Toolkit/Backend.h"
#include "Toolkit/NativeWindow.h"

namespace Toolkit {

// Forwards a top-level window's caption, position, size, icon and visibility to a back-end
// implementation and keeps its own record of position and client size. Without an implementation
// those calls are skipped. Size changes go through resize, which records the size and passes it on
// only when asked; layout is a separate step that set_size, set_size_keep and on_native_size run
// afterwards. fit and set_size_keep go through set_limits, which raises the size event.
gui_window::gui_window(
    const std::string& caption, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags, gui_image* icon)
{
    m_styleFlags = flags;
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_window_impl();
    if (m_impl)
        m_native = m_impl->create(this, caption, x, y, width, height, flags);
    if (icon)
        set_icon(icon);
    if (m_native) {
        subclass_window(false);
        m_currentSize = { width, height };
        m_position = { x, y };
    }
}

// The icon is cleared here while m_impl still exists; the member is released after this body and
// before the base destructors run.
gui_window::~gui_window()
{
    if (m_impl)
        m_impl->set_icon(nullptr);
}

void gui_window::set_outer_position(int32_t x, int32_t y)
{
    if (!m_impl)
        return;
    m_position = { x, y };
    m_impl->set_outer_position(x, y);
}

void gui_window::set_size(int32_t width, int32_t height)
{
    m_requestedSize = { width, height };
    resize(width, height, true);
    layout();
}

void gui_window::set_text(const std::string& caption)
{
    if (m_impl)
        m_impl->set_text(caption);
}

std::string gui_window::get_text() const
{
    return m_impl ? m_impl->get_text() : std::string();
}

void gui_window::set_focus()
{
    if (m_impl)
        m_impl->set_focus();
}

// Unlike other containers, a window does not lay out when resized: its callers decide.
void gui_window::resize(int32_t width, int32_t height, bool apply)
{
    m_currentSize = { width, height };
    if (apply)
        set_native_size(width, height);
}

void gui_window::set_native_size(int32_t width, int32_t height)
{
    if (m_impl)
        m_impl->set_native_size(width, height);
}

void gui_window::fit(bool force)
{
    // Only the first child is measured; with no children the limits and the size stay as they
    // were.
    if (m_children.empty())
        return;
    m_childrenMinSize = m_children.front()->get_best_size();
    gui_size size = get_size().max(m_childrenMinSize);
    set_limits(m_childrenMinSize.width, m_childrenMinSize.height, size.width, size.height);
}

void gui_window::show_window(bool show, gui_window* owner)
{
    if (show && m_alignment != 0) {
        gui_backend* backend = gui_backend::get();
        gui_size desktop = backend ? backend->get_desktop_client_size() : gui_size(0, 0);
        gui_point position;
        // Only the position is used: a size the alignment stretches is not applied. Placed for the size the
        // window will have, not the one asked for.
        gui_size size = m_impl ? m_impl->get_shown_size(m_currentSize) : m_currentSize;
        align_in_area(m_alignment, { 0, 0 }, desktop, position, size);
        set_native_position(position.x, position.y);
    }
    if (m_impl)
        m_impl->show_window(show, owner, m_styleFlags);
}

void gui_window::set_size_keep(int32_t width, int32_t height)
{
    // Stored first, because set_limits raises its minimum to the requested size and an older,
    // larger request would still hold. In a window of 640 by 480, asking for 300 by 200 lowers the
    // minimum and leaves the size.
    m_requestedSize = { width, height };
    set_limits(width, height, m_currentSize.width, m_currentSize.height);
    layout();
}

void gui_window::set_icon(gui_image* icon)
{
    if (m_impl)
        m_impl->set_icon(icon);
}

void gui_window::set_limits(int32_t minWidth, int32_t minHeight, int32_t width, int32_t height)
{
    auto unset = [](int32_t v) { return v < 0 ? -1 : v; };
    // After a request of 800 by 600, limits of 300 by 200 with a size of 400 by 300 end as 800 by
    // 600 for both.
    gui_size minimum = gui_size(unset(minWidth), unset(minHeight)).max(m_requestedSize);
    gui_size size(unset(width), unset(height));
    if (size < minimum)
        size = minimum;
    // Comes before the early return, so a new minimum takes effect even when the size stays the
    // same.
    set_min_size(minimum.width, minimum.height);
    if (size == m_currentSize)
        return;
    resize(size.width, size.height, true);
    gui_size_event record;
    record.sender = this;
    record.size = size;
    raise_event(record, gui_slot::on_size);
}

void gui_window::set_min_size(int32_t width, int32_t height)
{
    m_secondCache = { width, height };
    if (m_impl)
        m_impl->set_min_size(width, height);
}

void gui_window::set_display_state(int32_t state)
{
    if (m_impl && state >= 0 && state <= 2)
        m_impl->set_display_state(state);
}

bool gui_window::is_iconic() const
{
    return m_impl && m_impl->is_iconic();
}

bool gui_window::is_zoomed() const
{
    return m_impl && m_impl->is_zoomed();
}

gui_window* gui_window::get_active_window()
{
    gui_backend* backend = gui_backend::get();
    return backend ? backend->get_active_window() : nullptr;
}

void gui_window::on_native_size(int32_t width, int32_t height)
{
    // resize records the size before calling the implementation, so a report of that same size
    // stops here without another layout.
    if (gui_size(width, height) == m_currentSize)
        return;
    // Passing false records the size without sending it back to the system that reported it.
    resize(width, height, false);
    layout();
}

} // namespace Toolkit
