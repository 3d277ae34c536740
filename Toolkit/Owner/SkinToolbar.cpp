// The owner-drawn toolbar: adding tools, the strip and column layouts, drop-downs and radio groups.
#include "Toolkit/Owner/SkinToolbar.h"

#include "Toolkit/App.h"
#include "Toolkit/Owner/SkinKeys.h"
#include "Toolkit/Owner/SkinPaint.h"
#include "Toolkit/Owner/SkinTool.h"
#include "Toolkit/Owner/SkinWidget.h"
#include "Toolkit/Popup.h"
#include "Toolkit/SystemColor.h"
#include "Toolkit/Tool.h"
#include "Toolkit/Toolbar.h"

#include <algorithm>

namespace Toolkit {

namespace {

// A click on a radio tool checks it and unchecks the one checked last by a click in the same group.
void RadioGroup(gui_tool*& last, gui_event& e)
{
    // The caller owns last: the strip passes m_lastRadio and a column its own last_radio, so radio
    // tools in different columns do not uncheck one another.
    auto* tool = dynamic_cast<gui_tool*>(e.sender);
    if (!tool || tool->get_tool_kind() != GUI_TOOL_RADIOBUTTON)
        return;
    // A second click on the same tool must not uncheck it. With A clicked before and B now, A is
    // unchecked and last moves on to B.
    if (last && last != tool)
        last->set_state(false);
    last = tool;
}

void HidePopup(gui_popup* popup)
{
    popup->show_popup(false, nullptr);
}

// A click on an enabled tool reaches the toolbar's listeners as the toolkit toolbar's does; a gap takes no clicks.
void RaiseToolClick(gui_mouse_event& e)
{
    auto* tool = dynamic_cast<gui_tool*>(e.sender);
    if (!tool || !tool->is_enabled() || tool->get_tool_kind() == GUI_TOOL_SEPARATOR)
        return;
    if (gui_toolbar* toolbar = tool->get_toolbar())
        toolbar->raise_tool_click(tool);
}

} // namespace

// The strip's layout, the strip's tools, and the application's idle event.
class gui_skin_toolbar_handler : public gui_event_handler {
public:
    void on_size(gui_size_event& e, void* self) override
    {
        auto* t = static_cast<gui_skin_toolbar*>(self);
        // This handler is connected to the strip, to the strip's tools and to the application, so
        // the sender decides. A resized strip is laid out at once; a resized tool just sets the
        // flag and waits for on_idle.
        if (e.sender == t->m_layout.get())
            t->layout_strip(e.size);
        t->m_layoutPending = true;
    }
    void on_idle(gui_event&, void* self) override
    {
        auto* t = static_cast<gui_skin_toolbar*>(self);
        // Several tool changes before the next idle event are settled by one layout, at the size
        // the owner has by then.
        if (t->m_layoutPending)
            t->layout_strip(t->m_owner->get_current_size());
    }
    void on_click(gui_mouse_event& e, void* self) override
    {
        auto* t = static_cast<gui_skin_toolbar*>(self);
        auto* tool = dynamic_cast<gui_tool*>(e.sender);
        if (tool && tool->get_tool_kind() == GUI_TOOL_DROPDOWN) {
            // The pop-up is found under the tool's identifier, the key add_tool stored it by. A
            // drop-down that was given no tools has none, and nothing opens.
            if (gui_popup* popup = t->get_popup(t->m_owner->get_tool_id(tool)))
                popup->show_below(true, tool, nullptr);
        }
        RaiseToolClick(e);
    }
    void on_toggle(gui_event& e, void* self) override
    {
        RadioGroup(static_cast<gui_skin_toolbar*>(self)->m_lastRadio, e);
    }
};

// The tools of one pop-up column.
class gui_skin_group_handler : public gui_event_handler {
public:
    void on_click(gui_mouse_event& e, void* column) override
    {
        // The pop-up is hidden before the toolbar's listeners hear of the click.
        HidePopup(static_cast<gui_skin_tool_group*>(column)->get_popup());
        RaiseToolClick(e);
    }
    // A size change of a tool lays its column out at once, where the strip waits for idle.
    void on_size(gui_size_event&, void* column) override { static_cast<gui_skin_tool_group*>(column)->layout(); }
    void on_toggle(gui_event& e, void* column) override
    {
        RadioGroup(static_cast<gui_skin_tool_group*>(column)->last_radio, e);
    }
};

// The pop-ups and their columns' paint.
class gui_skin_popup_handler : public gui_event_handler {
public:
    void on_key_down(gui_key_event& e, void* popup) override
    {
        if (e.key == gui_key_escape)
            HidePopup(static_cast<gui_popup*>(popup));
    }
    void on_focus_out(gui_event&, void* popup) override
    {
        auto* p = static_cast<gui_popup*>(popup);
        if (!p->has_focus())
            HidePopup(p);
    }
    void on_paint(gui_paint_event& e, void* column) override
    {
        auto* c = static_cast<gui_skin_tool_group*>(column);
        gui_skin_paint paint(e, c);
        gui_rect all { gui_point { 0, 0 }, c->get_current_size() };
        paint.look.fill_background(all);
        gui_color shadow = gui_color::from_system(gui_system_button_shadow);
        gui_skin_look::draw_frame(paint.painter, all, shadow, shadow, shadow, shadow);
    }
};

namespace {

// One instance of each handler serves all toolbars. They hold no state; the self pointer given to
// connect says which object an event is for.
gui_skin_toolbar_handler g_strip;
gui_skin_group_handler g_group;
gui_skin_popup_handler g_popup;

} // namespace

gui_skin_tool_group::gui_skin_tool_group(gui_popup* popup)
    : gui_sizer(gui_sizer_column, 1)
    , m_popup(popup)
{
}

void gui_skin_tool_group::layout()
{
    // Tools are 30 high with 5 pixels around them. Three tools 40, 60 and 50 wide stand at y 5, 40
    // and 75, which makes the column 70 by 110. The widths are the tools' own; the height alone is
    // imposed.
    int32_t y = 5;
    int32_t widest = 0;
    for (gui_widget* child : get_children()) {
        child->set_native_position(5, y);
        int32_t width = child->get_current_size().width;
        child->resize(width, 30, true);
        y += 35;
        child->refresh();
        widest = std::max(widest, width);
    }
    gui_size size { widest + 10, y };
    // Sizes are set just when they differ, so a layout that changes nothing leaves the column and
    // its pop-up alone.
    if (size != get_current_size()) {
        set_size(size.width, size.height);
        if (gui_widget* parent = get_parent())
            parent->set_size(size.width, size.height);
    }
    set_layout_pending(false);
}

gui_skin_toolbar::gui_skin_toolbar() = default;

gui_skin_toolbar::~gui_skin_toolbar()
{
    // The application object does not belong to this toolbar, so its idle event must be cut off
    // before the members that on_idle uses go away.
    gui_app::instance().disconnect(&g_strip, this);
    // The columns go first, while the pop-ups they point to still exist.
    m_columns.clear();
    m_popups.clear();
    m_layout.reset();
}

gui_native_window* gui_skin_toolbar::create(gui_toolbar* owner)
{
    m_owner = owner;
    m_layout = std::make_unique<gui_sizer>(gui_sizer_manual, 1);
    // The forwarder is connected first and g_strip second, as in gui_skin_widget::create_surface:
    // the later one runs first, so the strip is laid out before the owner sees the event.
    m_layout->connect(&gui_skin_widget::forwarder(), owner);
    m_layout->connect(&g_strip, this);
    // Deferred layouts hang on this connection: without it the pending flag would be set and
    // nobody would act on it.
    gui_app::instance().connect(&g_strip, this);
    m_layout->set_parent(owner);
    return m_layout->get_native_widget();
}

void gui_skin_toolbar::apply_colors()
{
    if (m_owner->get_style_flags() & gui_style_background_set)
        m_layout->set_background_color(m_owner->get_background_color());
    else
        m_layout->clear_background_color();
    m_layout->refresh();
    for (const gui_tool_entry& entry : m_owner->get_tools()) {
        if (entry.tool) {
            // A changed font changes the labels' widths: the first paint sizes each tool again.
            entry.tool->refresh();
        }
    }
}

gui_popup* gui_skin_toolbar::get_popup(int32_t identifier) const
{
    // find, not operator[], which would insert an empty entry and make add_tool believe that the
    // pop-up exists.
    auto it = m_popups.find(identifier);
    return it == m_popups.end() ? nullptr : it->second.get();
}

void gui_skin_toolbar::add_tool(gui_tool* tool, gui_tool* group)
{
    // The height is provisional: layout_strip and the column's layout keep the tool's width and
    // set the height themselves.
    tool->resize(16, 24, true);
    tool->set_border(1);
    if (!group) {
        // A strip tool is added to the layout and then parented to the toolbar itself. remove_tool
        // undoes this in the opposite order.
        m_layout->add_child(tool, gui_align_left, 0, true);
        tool->set_parent(m_owner);
        tool->connect(&g_strip, this);
        m_layoutPending = true;
        return;
    }
    int32_t key = m_owner->get_tool_id(group);
    // The first tool of a group makes the pop-up and its column; later ones find both under the
    // same key.
    if (!m_popups.count(key)) {
        auto popup = std::make_unique<gui_popup>("", 0, 0, 100, 100);
        popup->set_size(32, 32);
        auto column = std::make_unique<gui_skin_tool_group>(popup.get());
        column->connect(&g_popup, column.get());
        popup->connect(&g_popup, popup.get());
        column->set_border(1);
        popup->add_child(column.get(), gui_align_left, 0, true);
        // Moving a unique_ptr leaves its object in place, so the pointers already given to connect
        // and add_child stay valid.
        m_columns[key] = std::move(column);
        m_popups[key] = std::move(popup);
    }
    gui_skin_tool_group* column = m_columns[key].get();
    column->add_child(tool, gui_align_left, 0, true);
    tool->connect(&g_group, column);
    // layout_strip walks all the toolbar's tools, so it needs this set to pass over those that
    // live in a column.
    if (group->get_tool_kind() == GUI_TOOL_DROPDOWN)
        m_popupMembers.insert(tool);
    m_layoutPending = true;
}

// A tool of a pop-up column stays in its column.
void gui_skin_toolbar::remove_tool(gui_tool* tool)
{
    if (tool->get_parent() == m_owner)
        tool->set_parent(m_layout.get());
    m_layout->remove_child(tool);
    tool->disconnect(&g_strip, this);
    m_layoutPending = true;
}

// A tool that does not fit is hidden, and a later, narrower one may still take the room that is left.
void gui_skin_toolbar::layout_strip(gui_size size)
{
    // room is the right-hand limit. In a strip 200 wide it is 190: a tool 80 wide takes 5 to 85,
    // the next would start at 90 and is hidden if it is 120 wide, and a third of 50 then takes
    // that place at 90.
    int32_t room = size.width - 10;
    int32_t x = 5;
    for (const gui_tool_entry& entry : m_owner->get_tools()) {
        gui_tool* tool = entry.tool;
        if (!tool || m_popupMembers.count(tool))
            continue;
        // A hidden tool is measured too, so it comes back once the strip is wide enough.
        int32_t width = tool->get_current_size().width;
        if (x + width > room) {
            tool->show(false);
            continue;
        }
        if (!tool->is_visible())
            tool->show(true);
        tool->set_native_position(x, 5);
        // Five pixels stay free above and below: a strip 32 high gives tools 22 high.
        tool->resize(width, size.height - 10, true);
        x += width + 5;
        tool->refresh();
    }
    m_layoutPending = false;
}

} // namespace Toolkit
