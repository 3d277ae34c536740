// The toolbar front keeps the list of tools with their identifiers; the buttons live in the implementation.
#include "Toolkit/Toolbar.h"

#include "Toolkit/Backend.h"
#include "Toolkit/Tool.h"

namespace Toolkit {

gui_toolbar::gui_toolbar(int32_t style)
{
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_toolbar_impl(style < 0);
    if (!m_impl)
        return;
    m_native = m_impl->create(this);
    if (m_impl->needs_subclassing())
        subclass_window(true);
}

// The tools outlive the toolbar: they leave it first, so none keeps a pointer to it.
gui_toolbar::~gui_toolbar()
{
    while (!m_tools.empty())
        remove_tool(m_tools.back().tool);
    m_impl.reset();
}

void gui_toolbar::set_background_color(gui_color color)
{
    gui_widget::set_background_color(color);
    if (m_impl)
        m_impl->apply_colors();
}

void gui_toolbar::set_foreground_color(gui_color color)
{
    gui_widget::set_foreground_color(color);
    if (m_impl)
        m_impl->apply_colors();
}

void gui_toolbar::clear_background_color()
{
    gui_widget::clear_background_color();
    if (m_impl)
        m_impl->apply_colors();
}

void gui_toolbar::clear_foreground_color()
{
    gui_widget::clear_foreground_color();
    if (m_impl)
        m_impl->apply_colors();
}

void gui_toolbar::set_font(gui_font* font)
{
    gui_widget::set_font(font);
    if (m_impl)
        m_impl->apply_colors();
}

gui_size gui_toolbar::get_natural_size()
{
    return m_impl ? m_impl->measure() : gui_size(0, 0);
}

void gui_toolbar::add_tool(gui_tool* tool, int32_t identifier, int32_t parentIdentifier)
{
    if (!tool)
        return;
    // A tool is listed by one toolbar at a time.
    if (tool->get_toolbar() && tool->get_toolbar() != this)
        tool->get_toolbar()->remove_tool(tool);
    gui_tool* parent = find_tool(parentIdentifier);
    m_tools.push_back({ tool, identifier });
    tool->set_toolbar(this);
    if (m_impl)
        m_impl->add_tool(tool, parent);
}

void gui_toolbar::remove_tool(gui_tool* tool)
{
    if (!tool)
        return;
    if (m_impl)
        m_impl->remove_tool(tool);
    int32_t index = index_of_tool(tool);
    if (index < int32_t(m_tools.size()))
        m_tools.erase(m_tools.begin() + index);
    if (index_of_tool(tool) == int32_t(m_tools.size())) {
        if (tool->get_toolbar() == this)
            tool->set_toolbar(nullptr);
        if (tool->get_parent() == this)
            tool->set_parent(nullptr);
    }
}

void gui_toolbar::remove_tool_by_id(int32_t identifier)
{
    remove_tool(find_tool(identifier));
}

void gui_toolbar::remove_tool_at(int32_t position)
{
    remove_tool(tool_at(position));
}

gui_tool* gui_toolbar::find_tool(int32_t identifier) const
{
    if (identifier == 0)
        return nullptr;
    for (const gui_tool_entry& entry : m_tools)
        if (entry.identifier == identifier)
            return entry.tool;
    return nullptr;
}

int32_t gui_toolbar::get_tool_id(gui_tool* tool) const
{
    for (const gui_tool_entry& entry : m_tools)
        if (entry.tool == tool)
            return entry.identifier;
    return 0;
}

gui_tool* gui_toolbar::tool_at(int32_t position) const
{
    return position >= 0 && position < int32_t(m_tools.size()) ? m_tools[size_t(position)].tool : nullptr;
}

int32_t gui_toolbar::id_at(int32_t position) const
{
    return position >= 0 && position < int32_t(m_tools.size()) ? m_tools[size_t(position)].identifier : 0;
}

int32_t gui_toolbar::index_of_tool(gui_tool* tool) const
{
    int32_t index = 0;
    for (; index < int32_t(m_tools.size()); ++index)
        if (m_tools[size_t(index)].tool == tool)
            break;
    return index;
}

int32_t gui_toolbar::index_of_id(int32_t identifier) const
{
    int32_t index = 0;
    for (; index < int32_t(m_tools.size()); ++index)
        if (m_tools[size_t(index)].identifier == identifier)
            break;
    return index;
}

void gui_toolbar::click_tool(gui_tool* tool, gui_point position)
{
    gui_mouse_event click;
    click.sender = tool;
    click.position = position;
    click.button = 1;
    gui_object::raise_event(click, gui_slot::on_click);
    raise_tool_click(tool);
}

void gui_toolbar::raise_tool_click(gui_tool* tool)
{
    // The click handler may have taken the tool away.
    if (index_of_tool(tool) == int32_t(m_tools.size()))
        return;
    gui_tool_event record;
    record.sender = this;
    record.tool = tool;
    record.identifier = get_tool_id(tool);
    gui_object::raise_event(record, gui_slot::on_tool_click);
}

} // namespace Toolkit
