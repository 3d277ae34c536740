// Widget base: sizes and borders, native forwarding, style hand-over, focus traversal and mouse events.
#include "Toolkit/Widget.h"

#include "Toolkit/App.h"
#include "Toolkit/Container.h"
#include "Toolkit/Font.h"
#include "Toolkit/NativeWindow.h"

#include <algorithm>
#include <cstdlib>

namespace Toolkit {

gui_widget::~gui_widget()
{
    destroy_native();
    // A window left to its parent's may still be delivering an event: it must not reach this widget any more.
    if (m_native && m_native->get_widget() == this)
        m_native->attach(nullptr);
    disconnect_all();
}

// An attached widget's window goes with its parent's window.
void gui_widget::destroy_native()
{
    if (m_parent || !m_native)
        return;
    m_native->destroy();
    m_native = nullptr;
}

gui_size gui_widget::border_extent()
{
    if (get_kind() == gui_kind_window)
        return { 0, 0 };
    uint8_t flags = get_border_flags();
    auto sides = [&](uint8_t first, uint8_t second) {
        return m_border * ((flags & first ? 1 : 0) + (flags & second ? 1 : 0));
    };
    return { sides(gui_border_left, gui_border_right), sides(gui_border_top, gui_border_bottom) };
}

void gui_widget::subclass_window(bool visible)
{
    if (!m_native)
        return;
    if (m_native->get_widget()) {
        // Attached to another widget already: leave the window to that one.
        gui_app::report_error("Already intialized.");
        return;
    }
    m_native->attach(this);
    show(visible);
}

void gui_widget::set_style(const gui_style& style)
{
    if (&style != &m_style)
        m_style = style;
}

void gui_widget::set_outer_position(int32_t x, int32_t y)
{
    if (get_kind() != gui_kind_window) {
        uint8_t flags = get_border_flags();
        if (flags & gui_border_left)
            x += m_border;
        if (flags & gui_border_top)
            y += m_border;
    }
    set_native_position(x, y);
}

void gui_widget::set_native_position(int32_t x, int32_t y)
{
    if (!m_native)
        return;
    if (m_position.x != x || m_position.y != y) {
        m_position = { x, y };
        m_native->move(m_position);
    }
    if (get_kind() == gui_kind_check_listbox)
        refresh();
}

void gui_widget::set_outer_size(int32_t width, int32_t height)
{
    m_requestedSize = gui_size(width, height) - border_extent();
    apply_size(width, height, true);
}

void gui_widget::set_size(int32_t width, int32_t height)
{
    m_requestedSize = { width, height };
    resize(width, height, true);
}

gui_size gui_widget::get_size()
{
    return m_currentSize + border_extent();
}

gui_size gui_widget::get_best_size()
{
    return get_natural_size().max(m_requestedSize) + border_extent();
}

gui_size gui_widget::get_natural_size()
{
    return gui_size(0, 0).max(m_requestedSize);
}

void gui_widget::show(bool visible)
{
    if (m_native)
        m_native->show(visible);
}

void gui_widget::set_font(gui_font* font)
{
    m_font = font;
    if (m_native)
        m_native->set_font(font);
    m_textSizeCache = gui_size();
}

gui_container* gui_widget::get_parent_container() const
{
    return m_parent && m_parent->is_container() ? static_cast<gui_container*>(m_parent) : nullptr;
}

void gui_widget::set_background_color(gui_color color)
{
    m_background = color;
    m_styleFlags |= gui_style_background_set;
    if (m_native)
        m_native->set_background_color(color);
}

bool gui_widget::erases_background() const
{
    if (!(m_styleFlags & gui_style_background_set))
        return false;
    const gui_container* sizer = get_parent_container();
    // The system's colour: alpha plays no part, the fill is opaque. A container without a colour of its own shows
    // none, also when the widget's is black.
    return !sizer || !(sizer->get_style_flags() & gui_style_background_set)
        || sizer->get_background_color().native() != get_background_color().native();
}

void gui_widget::set_foreground_color(gui_color color)
{
    m_foreground = color;
    m_styleFlags |= gui_style_foreground_set;
    if (m_native)
        m_native->set_foreground_color(color);
}

void gui_widget::clear_background_color()
{
    m_background = gui_color();
    m_styleFlags &= ~uint32_t(gui_style_background_set);
    if (m_native)
        m_native->clear_background_color();
}

void gui_widget::clear_foreground_color()
{
    m_foreground = gui_color();
    m_styleFlags &= ~uint32_t(gui_style_foreground_set);
    if (m_native)
        m_native->clear_foreground_color();
}

void gui_widget::enable(bool enabled)
{
    if (m_native)
        m_native->enable(enabled);
}

bool gui_widget::is_enabled() const
{
    return m_native && m_native->is_enabled();
}

bool gui_widget::is_visible() const
{
    return m_native && m_native->is_visible();
}

void gui_widget::refresh(int32_t flags, const gui_rect* area)
{
    if (is_visible())
        m_native->refresh(area, (flags & 0x2) != 0);
}

void gui_widget::set_focus()
{
    if (m_native)
        m_native->set_focus();
}

bool gui_widget::has_focus() const
{
    return m_native && m_native->has_focus();
}

void gui_widget::pass_style(const std::string& prefix, gui_widget* target)
{
    if (!target)
        return;
    gui_style style = target->get_style();
    for (const auto& [name, value] : m_style) {
        if (name.compare(0, prefix.size(), prefix) == 0)
            style.emplace(name.substr(prefix.size()), value);
    }
    target->set_style(style);
}

void gui_widget::hand_style(const std::string& prefix, gui_widget* inner)
{
    if (!inner)
        return;
    inner->set_style(gui_style());
    pass_style(prefix, inner);
    inner->refresh();
}

void gui_widget::set_tooltip(const std::string& text)
{
    m_tooltip = text;
    if (m_native)
        m_native->set_tooltip(text);
}

std::string gui_widget::get_tooltip() const
{
    return m_native ? m_native->get_tooltip() : m_tooltip;
}

void gui_widget::apply_size(int32_t width, int32_t height, bool apply)
{
    gui_size inner = gui_size(width, height) - border_extent();
    inner = inner.max({ -1, -1 });
    // A change of one pixel or less both ways is ignored, so rounding in a layout cannot make it oscillate.
    if (std::abs(inner.width - m_currentSize.width) <= 1 && std::abs(inner.height - m_currentSize.height) <= 1)
        return;
    resize(inner.width, inner.height, apply);
    gui_size_event record;
    record.sender = this;
    record.size = inner;
    raise_event(record, gui_slot::on_size);
}

void gui_widget::resize(int32_t width, int32_t height, bool apply)
{
    gui_size size(width, height);
    if (size == m_currentSize)
        return;
    if (apply)
        set_native_size(width, height);
    m_currentSize = size;
}

void gui_widget::set_native_size(int32_t width, int32_t height)
{
    if (m_native)
        m_native->set_size({ width, height });
}

gui_point gui_widget::get_outer_position() const
{
    if (get_kind() == gui_kind_window)
        return m_position;
    gui_point position = m_position;
    uint8_t flags = get_border_flags();
    if (flags & gui_border_left)
        position.x -= m_border;
    if (flags & gui_border_top)
        position.y -= m_border;
    return position;
}

gui_widget* gui_widget::sibling(bool next) const
{
    gui_container* parent = get_parent_container();
    if (!parent)
        return nullptr;
    const auto& children = parent->get_children();
    auto it = std::find(children.begin(), children.end(), this);
    if (it == children.end())
        return nullptr;
    if (next)
        return it + 1 == children.end() ? nullptr : *(it + 1);
    return it == children.begin() ? nullptr : *(it - 1);
}

namespace {

gui_widget* FirstChild(gui_widget* widget)
{
    if (!widget->is_container())
        return nullptr;
    const auto& children = static_cast<gui_container*>(widget)->get_children();
    return children.empty() ? nullptr : children.front();
}

gui_widget* LastDescendant(gui_widget* widget)
{
    while (widget->is_container()) {
        const auto& children = static_cast<gui_container*>(widget)->get_children();
        if (children.empty())
            break;
        widget = children.back();
    }
    return widget;
}

gui_widget* Root(gui_widget* widget)
{
    while (widget->get_parent())
        widget = widget->get_parent();
    return widget;
}

bool TakesTabFocus(gui_widget* widget)
{
    switch (widget->get_kind()) {
    case gui_kind_window:
    case gui_kind_popup:
    case gui_kind_sizer:
    case gui_kind_frame:
    case gui_kind_separator:
    case gui_kind_spacer:
    case gui_kind_label:
    case gui_kind_staticimage:
        return false;
    default:
        return widget->is_visible() && widget->is_enabled() && widget->has_native_widget();
    }
}

} // namespace

gui_widget* gui_widget::next_in_tab_order(bool forward, bool wrap)
{
    if (forward) {
        if (gui_widget* child = FirstChild(this))
            return child;
        for (gui_widget* w = this; w->get_parent(); w = w->get_parent()) {
            if (gui_widget* next = w->sibling(true))
                return next;
        }
        return wrap ? Root(this) : nullptr;
    }
    if (get_parent_container()) {
        if (gui_widget* previous = sibling(false))
            return LastDescendant(previous);
        return get_parent();
    }
    return wrap ? LastDescendant(Root(this)) : nullptr;
}

gui_widget* gui_widget::step_focus(bool forward)
{
    for (gui_widget* w = next_in_tab_order(forward, true); w && w != this; w = w->next_in_tab_order(forward, true)) {
        if (TakesTabFocus(w)) {
            w->set_focus();
            return w;
        }
    }
    return nullptr;
}

namespace {

template <typename Record> bool RaiseUpwards(gui_widget* widget, gui_slot slot, const Record& original)
{
    for (gui_widget* w = widget; w; w = w->get_parent()) {
        Record record = original;
        record.handled = false;
        record.sender = w;
        gui_object_watch alive(w);
        // A handler that deleted the widget ends the climb: its parent link went with it.
        if (gui_object::raise_event(record, slot) || !alive)
            return true;
    }
    return false;
}

} // namespace

bool gui_widget::raise_key_event(gui_slot slot, const gui_key_event& record)
{
    return RaiseUpwards(this, slot, record);
}

bool gui_widget::raise_char_event(const gui_char_event& record)
{
    return RaiseUpwards(this, gui_slot::on_char, record);
}

void gui_widget::align_in_area(uint8_t a, gui_point p, gui_size s, gui_point& position, gui_size& b)
{
    if (a & gui_align_centre_x)
        position.x = p.x + (s.width - b.width) / 2;
    else if (a & gui_align_left)
        position.x = p.x;
    else if (a & gui_align_right)
        position.x = p.x + s.width - b.width;
    else {
        position.x = p.x;
        if (a & gui_align_expand_x)
            b.width = s.width;
    }
    if (a & gui_align_centre_y)
        position.y = p.y + (s.height - b.height) / 2;
    else if (a & gui_align_top)
        position.y = p.y;
    else if (a & gui_align_bottom)
        position.y = p.y + s.height - b.height;
    else {
        position.y = p.y;
        if (a & gui_align_expand_y)
            b.height = s.height;
    }
}

void gui_widget::raise_mouse_event(int32_t kind, uint8_t mask, bool& handled, int32_t x, int32_t y, int32_t button)
{
    auto raise = [&](gui_slot slot) {
        gui_mouse_event record;
        record.sender = this;
        record.position = { x, y };
        record.button = button;
        handled |= raise_event(record, slot);
    };
    switch (kind) {
    case 1:
        if (mask & 0x01)
            raise(gui_slot::on_mouse_down);
        break;
    case 2:
        if (mask & 0x02)
            raise(gui_slot::on_mouse_up);
        if (mask & 0x10)
            raise(gui_slot::on_click);
        break;
    case 8:
        if (button != 0 && (mask & 0x04))
            raise(gui_slot::on_mouse_drag);
        else if (button == 0 && (mask & 0x08))
            raise(gui_slot::on_mouse_move);
        break;
    default:
        break;
    }
}

} // namespace Toolkit
