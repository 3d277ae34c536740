// The owner-drawn radio button's input, grouping, size and painting.
#include "Toolkit/Owner/SkinRadiobutton.h"

#include "Toolkit/App.h"
#include "Toolkit/Checkable.h"
#include "Toolkit/Owner/SkinCheckbox.h"
#include "Toolkit/Owner/SkinPaint.h"
#include "Toolkit/Sizer.h"
#include "Toolkit/SystemColor.h"

#include <map>

namespace Toolkit {

namespace {

// Siblings are found by their fronts; their checked state lives in their implementations.
std::map<const gui_widget*, gui_skin_radiobutton*>& Registry()
{
    // Built at first use. The pointers are not owned: create enters them and the destructor takes
    // them out.
    static std::map<const gui_widget*, gui_skin_radiobutton*> registry;
    return registry;
}

} // namespace

// One handler object serves all the radio buttons; self tells which one an event is for, so
// nothing may be kept in the handler.
class gui_skin_radiobutton_handler : public gui_event_handler {
public:
    void on_mouse_down(gui_mouse_event& e, void* self) override
    {
        auto* r = static_cast<gui_skin_radiobutton*>(self);
        if (e.button != 1 || r->m_state == gui_skin_disabled)
            return;
        r->m_pressed = true;
        r->set_state(gui_skin_pressed);
    }
    void on_mouse_up(gui_mouse_event& e, void* self) override
    {
        auto* r = static_cast<gui_skin_radiobutton*>(self);
        if (e.button != 1 || r->m_state == gui_skin_disabled)
            return;
        r->m_pressed = false;
        r->set_state(gui_skin_hot);
    }
    void on_click(gui_mouse_event& e, void* self) override
    {
        auto* r = static_cast<gui_skin_radiobutton*>(self);
        // A click on a checked button does nothing, so a radio button is never unchecked by its
        // own click and raises no second toggle.
        if (e.button == 1 && r->m_state != gui_skin_disabled && !r->m_checked)
            r->click();
    }
    void on_mouse_enter(gui_mouse_event&, void* self) override
    {
        static_cast<gui_skin_radiobutton*>(self)->set_state(gui_skin_hot);
    }
    void on_mouse_leave(gui_mouse_event&, void* self) override
    {
        static_cast<gui_skin_radiobutton*>(self)->set_state(gui_skin_normal);
    }
    void on_paint(gui_paint_event& e, void* self) override { static_cast<gui_skin_radiobutton*>(self)->paint(e); }
};

namespace {

gui_skin_radiobutton_handler g_radioHandler;

} // namespace

gui_skin_radiobutton::~gui_skin_radiobutton()
{
    // Without this, of() would hand a later click on a sibling a deleted implementation.
    if (m_front)
        Registry().erase(m_front);
}

gui_skin_radiobutton* gui_skin_radiobutton::of(const gui_widget* front)
{
    // Looked up with find, since indexing the map would add a null entry for each foreign widget
    // asked about.
    auto it = Registry().find(front);
    return it == Registry().end() ? nullptr : it->second;
}

gui_native_window* gui_skin_radiobutton::create(gui_checkable* front, const std::string& text)
{
    // The cast picks the overload for a plain widget; without it this method would call itself
    // without end.
    return create(static_cast<gui_widget*>(front), text);
}

gui_native_window* gui_skin_radiobutton::create(gui_widget* front, const std::string& caption)
{
    gui_native_window* native = create_surface(front, g_radioHandler, this);
    m_caption = caption;
    m_pressed = m_checked = false;
    m_group = nullptr;
    // From here on a click on a sibling can find this button through its front.
    Registry()[front] = this;
    return native;
}

void gui_skin_radiobutton::set_caption(const std::string& caption)
{
    m_caption = caption;
    refresh();
}

void gui_skin_radiobutton::set_checked(bool checked)
{
    // Leaves the siblings alone and raises nothing; click relies on this and raises the sibling's
    // event itself.
    m_checked = checked;
    refresh();
}

void gui_skin_radiobutton::find_group()
{
    m_group = nullptr;
    // The search starts at the parent and stops at the nearest sizer, so a radio button in an
    // inner sizer does not belong to the outer one.
    for (gui_widget* w = m_front->get_parent(); w; w = w->get_parent()) {
        if (w->get_kind() == gui_kind_sizer) {
            m_group = static_cast<gui_sizer*>(w);
            return;
        }
    }
}

// Only the first checked sibling is unchecked; it hears of it before this one does.
void gui_skin_radiobutton::click()
{
    // The group is kept between clicks until regroup clears it. While no sizer is found, each
    // click searches again, and checking unchecks nobody.
    if (!m_group)
        find_group();
    if (m_group) {
        for (gui_widget* child : m_group->get_children()) {
            // Only direct children of the sizer count, and a radio button without a skin
            // implementation gives null and is passed over.
            gui_skin_radiobutton* sibling = child->get_kind() == gui_kind_radiobutton ? of(child) : nullptr;
            if (!sibling || !sibling->is_checked())
                continue;
            // Unchecked before its event is raised, so that its handler already reads the new
            // state. The loop ends right after the handler has run and does not go on through the
            // children.
            sibling->set_checked(false);
            gui_event record(child);
            gui_object::raise_event(record, gui_slot::on_toggle);
            break;
        }
    }
    // The state is set before the event here too, and the event comes last because its handler may
    // do anything to the widget.
    m_checked = true;
    refresh();
    gui_event record(m_front);
    gui_object::raise_event(record, gui_slot::on_toggle);
}

gui_size gui_skin_radiobutton::get_best_size() const
{
    gui_theme_part part = gui_app::instance().get_theme().radio;
    gui_size text = gui_painter::measure(m_front->get_font(), m_caption, 0);
    gui_size mark = gui_skin_checkbox::mark_size(part, gui_painter::measure(m_front->get_font(), "M", 0).height);
    // Room for the caption rectangle paint uses, which leaves margins on both of its sides: at any less the
    // caption would wrap inside its own best size.
    const gui_rect& margins = part.margins;
    // With a text 60 wide, a mark 13 wide and margins x and width of 4, this gives 60 + 13 + 12 +
    // 8 = 93. Paint then starts the caption at 8 + 13 + 4 = 25 and leaves it 93 - 25 - 4 - 4 = 60,
    // just the text. Change both formulas together.
    return { text.width + mark.width + 3 * margins.x + 2 * margins.width, std::max(text.height, mark.height) };
}

void gui_skin_radiobutton::paint(gui_paint_event& event)
{
    gui_skin_paint paint(event, m_front);
    const gui_theme_part& part = paint.theme.radio;
    int32_t w = paint.size.width;
    int32_t h = paint.size.height;
    paint.look.fill_background({ 0, 0, w, h });
    // Sized from the height of an M, as in get_best_size, so that the painted mark fits the
    // measured room.
    gui_size mark = gui_skin_checkbox::mark_size(part, paint.painter.measure_text("M", 0).height);
    const gui_rect& margins = part.margins;
    // The mark sits half the y margin below the middle: height 24, mark 13 and margin 2 give (24 -
    // 13 + 2) / 2 = 6.
    paint.look.draw_radio(
        { margins.x, (h - mark.height + margins.y) / 2, mark.width, mark.height }, m_state, m_checked);
    int32_t x = 2 * margins.x + mark.width + margins.width;
    gui_rect caption { x, margins.y / 2, w - x - margins.x - margins.width, h - margins.y };
    // Grey or the theme's colour is only the fallback; a foreground set on the front wins over
    // either.
    gui_color color
        = m_state == gui_skin_disabled ? gui_color::from_system(gui_system_gray_text) : part.foreground_color;
    paint.text(caption, m_caption, paint.own_foreground(color), gui_skin_left_middle, true);
}

} // namespace Toolkit
