// The tool front: the separator and state checks, everything else in the implementation.
#include "Toolkit/Tool.h"

#include "Toolkit/App.h"
#include "Toolkit/Backend.h"
#include "Toolkit/Toolbar.h"

namespace Toolkit {

namespace {

const char* const g_noLabel = "GUI_TOOL_SEPARATOR does not have a label property.";
const char* const g_noTooltip = "GUI_TOOL_SEPARATOR does not have a tooltip property.";
const char* const g_noIcon = "GUI_TOOL_SEPARATOR does not have an icon property.";
const char* const g_noState = "Only GUI_TOOL_RADIOBUTTON and GUI_TOOL_TOGGLEBUTTON have a state property.";

} // namespace

gui_tool::gui_tool(int32_t kind, const std::string& label, gui_image* icon, int32_t style)
    : m_toolKind(kind)
{
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_tool_impl(style < 0);
    if (!m_impl)
        return;
    m_native = m_impl->create(this, kind, label, icon);
    if (m_impl->needs_subclassing())
        subclass_window(true);
}

// A tool deleted while its toolbar still lists it leaves the toolbar first.
gui_tool::~gui_tool()
{
    if (m_toolbar)
        m_toolbar->remove_tool(this);
    m_impl.reset();
}

bool gui_tool::refuse_separator(const char* report) const
{
    if (get_tool_kind() != GUI_TOOL_SEPARATOR)
        return false;
    gui_app::report_error(report);
    return true;
}

gui_size gui_tool::get_natural_size()
{
    return m_impl ? m_impl->measure() : gui_size(0, 0);
}

void gui_tool::set_text(const std::string& text)
{
    if (!refuse_separator(g_noLabel) && m_impl)
        m_impl->set_label(text);
}

std::string gui_tool::get_text() const
{
    if (refuse_separator(g_noLabel) || !m_impl)
        return {};
    return m_impl->get_label();
}

void gui_tool::enable(bool enabled)
{
    if (m_impl)
        m_impl->set_enabled(enabled);
}

bool gui_tool::is_enabled() const
{
    return m_impl && m_impl->is_enabled();
}

void gui_tool::set_tooltip(const std::string& text)
{
    if (!refuse_separator(g_noTooltip) && m_impl)
        m_impl->set_tooltip(text);
}

std::string gui_tool::get_tooltip() const
{
    if (refuse_separator(g_noTooltip) || !m_impl)
        return {};
    return m_impl->get_tooltip();
}

int32_t gui_tool::get_tool_kind() const
{
    return m_impl ? m_impl->get_tool_kind() : m_toolKind;
}

void gui_tool::set_icon(gui_image* icon)
{
    if (!refuse_separator(g_noIcon) && m_impl)
        m_impl->set_icon(icon);
}

gui_image* gui_tool::get_icon() const
{
    if (refuse_separator(g_noIcon) || !m_impl)
        return nullptr;
    return m_impl->get_icon();
}

void gui_tool::set_state(bool checked)
{
    int32_t kind = get_tool_kind();
    if (kind != GUI_TOOL_TOGGLEBUTTON && kind != GUI_TOOL_RADIOBUTTON) {
        gui_app::report_error(g_noState);
        return;
    }
    if (m_impl)
        m_impl->set_checked(checked);
}

bool gui_tool::get_state() const
{
    int32_t kind = get_tool_kind();
    if (kind != GUI_TOOL_TOGGLEBUTTON && kind != GUI_TOOL_RADIOBUTTON) {
        gui_app::report_error(g_noState);
        return false;
    }
    return m_impl && m_impl->is_checked();
}

} // namespace Toolkit
