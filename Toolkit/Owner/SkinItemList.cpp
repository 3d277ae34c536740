// The owner-drawn lists' shared parts: construction, scroll update, hover and tooltip, wheel and idle.
#include "Toolkit/Owner/SkinItemList.h"

#include "Toolkit/App.h"
#include "Toolkit/Owner/SkinPaint.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/Sizer.h"
#include "Toolkit/SystemColor.h"

#include <algorithm>
#include <cmath>

namespace Toolkit {

// Connected to the surface, the layout, the scroll bar and the application object, which raise events of
// the same kinds: each reaction names the one it is for.
class gui_skin_item_list_handler : public gui_event_handler {
public:
    void on_mouse_down(gui_mouse_event& e, void* self) override
    {
        auto* l = surface_list(e, self);
        if (l && e.button == 1 && l->m_surface->is_enabled())
            l->press_row(l->row_at(e.position.y));
    }
    void on_mouse_move(gui_mouse_event& e, void* self) override
    {
        auto* l = surface_list(e, self);
        if (!l)
            return;
        int32_t row = l->row_at(e.position.y);
        if (row == l->m_hoverItem)
            return;
        l->m_hoverItem = row;
        l->m_surface->set_tooltip("");
        l->m_tooltipCheck = true;
        l->refresh();
    }
    void on_mouse_leave(gui_mouse_event& e, void* self) override
    {
        auto* l = surface_list(e, self);
        if (!l)
            return;
        l->m_hoverItem = -1;
        l->refresh();
        l->m_surface->set_tooltip("");
    }
    void on_key_down(gui_key_event& e, void* self) override
    {
        auto* l = surface_list(e, self);
        if (!l)
            return;
        // The key may select, and the selection's handler delete the list.
        gui_object_watch alive(l->m_front);
        l->key(e.key);
        if (alive)
            l->refresh();
    }
    // The scroll bar scrolls itself on the wheel.
    void on_wheel(gui_wheel_event& e, void* self) override
    {
        auto* l = surface_list(e, self);
        if (!l)
            return;
        gui_wheel_event record = e;
        record.handled = false;
        record.sender = l->m_scrollbar.get();
        gui_object::raise_event(record, gui_slot::on_wheel);
    }
    void on_size(gui_size_event& e, void* self) override
    {
        auto* l = static_cast<gui_skin_item_list*>(self);
        if (e.sender != l->m_layout.get())
            return;
        l->m_layoutDirty = true;
        l->update_scroll();
        l->refresh();
    }
    void on_change(gui_event& e, void* self) override
    {
        auto* l = static_cast<gui_skin_item_list*>(self);
        if (e.sender == l->m_scrollbar.get())
            l->refresh();
    }
    // The front's window is the layout's: focus given to the front belongs to the surface, which reads the keys.
    void on_focus_in(gui_event& e, void* self) override
    {
        auto* l = static_cast<gui_skin_item_list*>(self);
        if (e.sender == l->m_layout.get())
            l->m_surface->set_focus();
    }
    void on_idle(gui_event&, void* self) override
    {
        auto* l = static_cast<gui_skin_item_list*>(self);
        if (!l->m_layoutDirty)
            return;
        l->update_scroll();
        l->refresh();
        l->m_layoutDirty = false;
    }
    void on_paint(gui_paint_event& e, void* self) override
    {
        if (auto* l = surface_list(e, self))
            l->paint(e);
    }

private:
    static gui_skin_item_list* surface_list(const gui_event& e, void* self)
    {
        auto* l = static_cast<gui_skin_item_list*>(self);
        return e.sender == l->m_surface.get() ? l : nullptr;
    }
};

namespace {

gui_skin_item_list_handler g_itemListHandler;

} // namespace

gui_skin_item_list::gui_skin_item_list() = default;

gui_skin_item_list::~gui_skin_item_list()
{
    gui_app::instance().disconnect(&g_itemListHandler, this);
    // The parts go before the layout that holds them; the layout's window stays with the front.
    m_scrollbar.reset();
    destroy_surface();
    m_layout.reset();
}

// The handlers take the list as this base, wherever the base lies in the derived object.
gui_native_window* gui_skin_item_list::create_parts(gui_widget* front)
{
    void* self = this;
    create_surface(front, g_itemListHandler, self);
    m_tooltipCheck = true;
    m_hoverItem = -1;
    m_scrollbar
        = std::make_unique<gui_scrollbar>(int32_t(uint32_t(gui_style_owner_drawn) | uint32_t(gui_scrollbar_vertical)));
    m_scrollbar->set_border(0);
    m_scrollbar->show(false);
    m_scrollbar->connect(&g_itemListHandler, self);
    m_layout = std::make_unique<gui_sizer>(gui_sizer_manual, 1);
    m_layout->connect(&g_itemListHandler, self);
    m_surface->set_parent(nullptr);
    m_layout->add_child(m_surface.get(), gui_align_left, 0, true);
    m_layout->add_child(m_scrollbar.get(), gui_align_left, 0, true);
    m_layout->set_parent(front);
    gui_app::instance().connect(&g_itemListHandler, self);
    return m_layout->get_native_widget();
}

gui_size gui_skin_item_list::get_row_size() const
{
    return gui_painter::measure(m_front->get_font(), "M", 0);
}

void gui_skin_item_list::apply_style()
{
    m_front->hand_style("scrollbar-", m_scrollbar.get());
}

int32_t gui_skin_item_list::scroll_position() const
{
    return m_scrollbar->get_position();
}

void gui_skin_item_list::update_scroll()
{
    gui_size viewport = m_layout->get_current_size();
    int32_t content = count() * m_rowHeight;
    bool shown = m_rowHeight > 0 && content > viewport.height;
    if (shown) {
        m_scrollbar->set_range(0, int32_t(std::ceil(float(content) / float(m_rowHeight))));
        m_scrollbar->set_steps(gui_app::get_wheel_lines(), viewport.height / m_rowHeight);
    }
    m_scrollbar->show(shown);
    m_scrolling = shown;
    if (shown) {
        int32_t width = m_scrollbar->get_natural_size().width;
        viewport.width -= width;
        m_scrollbar->set_native_position(viewport.width, 0);
        m_scrollbar->resize(width, viewport.height, true);
        m_scrollbar->refresh();
    }
    m_surface->resize(viewport.width, viewport.height, true);
    scroll_to_shown_row();
}

void gui_skin_item_list::show_row(int32_t row)
{
    m_rowToShow = row;
    if (!m_layoutDirty)
        scroll_to_shown_row();
}

void gui_skin_item_list::scroll_to_shown_row()
{
    int32_t row = m_rowToShow;
    if (row < 0 || m_rowHeight <= 0)
        return;
    m_rowToShow = -1;
    if (!m_scrolling || row >= count())
        return;
    int32_t rows = std::max(1, m_surface->get_current_size().height / m_rowHeight);
    int32_t top = scroll_position();
    if (row < top)
        m_scrollbar->set_position(row);
    else if (row >= top + rows)
        m_scrollbar->set_position(row - rows + 1);
}

gui_color gui_skin_item_list::begin_paint(gui_skin_paint& paint)
{
    int32_t w = paint.size.width;
    int32_t h = paint.size.height;
    gui_color border = paint.style("border-color", gui_color::from_system(gui_system_button_shadow));
    gui_color background = paint.style("background-color", { 255, 255, 255, 255 });
    paint.painter.draw_rectangle({ 0, 0, w, h }, { border, background, true, 1 });
    int32_t rowHeight = paint.painter.measure_text("M", 0).height;
    if (rowHeight != m_rowHeight) {
        m_rowHeight = rowHeight;
        m_layoutDirty = true;
    }
    gui_color color = m_state == gui_skin_disabled ? gui_color::from_system(gui_system_gray_text)
                                                   : paint.theme.get_check_part(m_front).foreground_color;
    return paint.own_foreground(paint.style("text-color", color));
}

void gui_skin_item_list::paint_text(
    gui_skin_paint& paint, const gui_rect& area, int32_t item, gui_color color, int32_t tooltipWidth)
{
    const std::string& text = m_items[size_t(item)];
    paint.text(area, text, color, gui_text_left_top, false);
    if (item != m_hoverItem || !m_tooltipCheck)
        return;
    if (paint.painter.measure_text(text, 0).width > tooltipWidth)
        m_surface->set_tooltip(text);
    m_tooltipCheck = false;
}

} // namespace Toolkit
