// The owner-drawn tool's input and its three painted forms.
#include "Toolkit/Owner/SkinTool.h"

#include "Toolkit/Image.h"
#include "Toolkit/Owner/SkinPaint.h"
#include "Toolkit/SystemColor.h"
#include "Toolkit/Tool.h"
#include "Toolkit/Toolbar.h"

namespace Toolkit {

class gui_skin_tool_handler : public gui_event_handler {
public:
    void on_mouse_down(gui_mouse_event& e, void* self) override
    {
        auto* t = static_cast<gui_skin_tool*>(self);
        if (e.button == 1 && t->m_enabled)
            t->set_state(t->m_kind == GUI_TOOL_TOGGLEBUTTON && t->m_checked ? gui_skin_normal : gui_skin_pressed);
    }
    void on_mouse_up(gui_mouse_event& e, void* self) override
    {
        auto* t = static_cast<gui_skin_tool*>(self);
        if (e.button == 1 && t->m_enabled && t->m_kind != GUI_TOOL_TOGGLEBUTTON)
            t->set_state(gui_skin_normal);
    }
    // A disabled tool still records where the mouse is.
    void on_mouse_enter(gui_mouse_event&, void* self) override
    {
        static_cast<gui_skin_tool*>(self)->set_state(gui_skin_hot);
    }
    void on_mouse_leave(gui_mouse_event&, void* self) override
    {
        auto* t = static_cast<gui_skin_tool*>(self);
        t->set_state(t->m_kind == GUI_TOOL_TOGGLEBUTTON && t->m_checked ? gui_skin_pressed : gui_skin_normal);
    }
    void on_click(gui_mouse_event&, void* self) override
    {
        auto* t = static_cast<gui_skin_tool*>(self);
        if (!t->m_enabled || (t->m_kind != GUI_TOOL_TOGGLEBUTTON && t->m_kind != GUI_TOOL_RADIOBUTTON))
            return;
        t->m_checked = t->m_kind == GUI_TOOL_RADIOBUTTON ? true : !t->m_checked;
        toggled(t);
    }
    void on_double_click(gui_mouse_event&, void* self) override
    {
        auto* t = static_cast<gui_skin_tool*>(self);
        if (!t->m_enabled || t->m_kind != GUI_TOOL_TOGGLEBUTTON)
            return;
        t->m_checked = !t->m_checked;
        toggled(t);
    }
    void on_paint(gui_paint_event& e, void* self) override { static_cast<gui_skin_tool*>(self)->paint(e); }

private:
    static void toggled(gui_skin_tool* t)
    {
        t->refresh();
        gui_event record(t->m_front);
        gui_object::raise_event(record, gui_slot::on_toggle);
    }
};

namespace {

gui_skin_tool_handler g_toolHandler;

} // namespace

gui_native_window* gui_skin_tool::create(gui_tool* front, int32_t kind, const std::string& label, gui_image* icon)
{
    m_kind = kind;
    m_checked = false;
    gui_native_window* native = create_surface(front, g_toolHandler, this);
    set_label(label);
    set_icon(icon);
    m_enabled = true;
    return native;
}

void gui_skin_tool::set_label(const std::string& text)
{
    m_caption = text;
    refresh();
}

void gui_skin_tool::set_icon(gui_image* icon)
{
    m_icon = icon;
    refresh();
}

void gui_skin_tool::set_checked(bool checked)
{
    m_checked = checked;
    m_front->refresh();
}

void gui_skin_tool::set_enabled(bool enabled)
{
    m_enabled = enabled;
    m_front->refresh();
}

int32_t gui_skin_tool::needed_width(int32_t kind, int32_t labelWidth)
{
    switch (kind) {
    case GUI_TOOL_BUTTON:
    case GUI_TOOL_TOGGLEBUTTON:
    case GUI_TOOL_DROPDOWN:
        return labelWidth + 26;
    case GUI_TOOL_RADIOBUTTON:
        return labelWidth + 40;
    case GUI_TOOL_SEPARATOR:
        return 8;
    default:
        return 0;
    }
}

void gui_skin_tool::paint(gui_paint_event& event)
{
    gui_skin_paint paint(event, m_front);
    int32_t w = paint.size.width;
    int32_t h = paint.size.height;
    gui_rect all { 0, 0, w, h };
    // The toolbar's own colours and font are its tools'.
    auto* tool = dynamic_cast<gui_tool*>(m_front);
    const gui_toolbar* toolbar = tool ? tool->get_toolbar() : nullptr;
    const uint32_t flags = toolbar ? toolbar->get_style_flags() : 0;
    if (toolbar && !m_front->get_font() && toolbar->get_font())
        paint.painter.set_font(toolbar->get_font());
    const gui_color face = (flags & gui_style_background_set) ? toolbar->get_background_color()
                                                              : gui_color::from_system(gui_system_button_face);
    gui_skin_look::fill(paint.painter, all, face);
    gui_color text = gui_color::from_system(m_enabled ? gui_system_button_text : gui_system_gray_text);
    if (m_enabled && (flags & gui_style_foreground_set))
        text = toolbar->get_foreground_color();
    gui_size label = m_caption.empty() ? gui_size(0, 0) : paint.painter.measure_text(m_caption, 0);
    int32_t iconTop = (h - 16) / 2;
    if (m_kind == GUI_TOOL_BUTTON || m_kind == GUI_TOOL_TOGGLEBUTTON || m_kind == GUI_TOOL_DROPDOWN) {
        int32_t dx = w - label.width - 22;
        int32_t dy = h - label.height;
        if (m_state == gui_skin_pressed) {
            dx += 2;
            dy += 2;
        }
        // A tool at rest shows no face: the strip is flat.
        if (m_enabled && m_state != gui_skin_normal && m_state != 4)
            paint.look.draw_button(all, m_state);
        paint.text({ dx / 2 + 19, dy / 2, label.width, label.height }, m_caption, text, gui_text_left_top, false);
        if (m_icon)
            paint.painter.draw_image({ 3, iconTop }, { 0, 0, 16, 16 }, *m_icon);
    } else if (m_kind == GUI_TOOL_RADIOBUTTON) {
        paint.look.draw_radio({ 0, (h - 14) / 2, 14, 14 }, m_state, m_checked);
        paint.text(
            { 40, (h - label.height) / 2, label.width, label.height }, m_caption, text, gui_text_left_top, false);
        if (m_icon)
            paint.painter.draw_image({ 21, iconTop }, { 0, 0, 16, 16 }, *m_icon);
    } else if (m_kind == GUI_TOOL_SEPARATOR) {
        gui_color shadow = gui_color::from_system(gui_system_button_shadow);
        paint.painter.draw_line({ 4, 0 }, { 4, h }, { shadow, shadow, false, 1 });
    }
    int32_t needed = needed_width(m_kind, label.width);
    gui_size size = m_front->get_current_size();
    if (size.width == needed)
        return;
    // The strip or the column lays itself out again on this size event.
    m_front->resize(needed, size.height, true);
    gui_size_event record;
    record.sender = m_front;
    record.size = { needed, size.height };
    gui_object::raise_event(record, gui_slot::on_size);
}

} // namespace Toolkit
