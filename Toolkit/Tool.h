// One button of a toolbar: plain, toggle, radio, drop-down or a separating gap.
#pragma once

#include "Toolkit/Widget.h"

#include <memory>

namespace Toolkit {

class gui_image;
class gui_tool_impl;
class gui_toolbar;

enum gui_tool_kind : int32_t {
    GUI_TOOL_BUTTON = 1,
    GUI_TOOL_TOGGLEBUTTON = 2,
    GUI_TOOL_RADIOBUTTON = 3,
    GUI_TOOL_DROPDOWN = 5,
    GUI_TOOL_SEPARATOR = 6,
};

class gui_tool : public gui_widget {
public:
    // The icon is not owned.
    gui_tool(int32_t kind, const std::string& label, gui_image* icon, int32_t style);
    ~gui_tool() override;

    gui_size get_natural_size() override;
    const char* get_type_name() const override { return "gui_tool"; }
    int32_t get_kind() const override { return gui_kind_tool; }
    void set_text(const std::string& text) override;
    std::string get_text() const override;
    void enable(bool enabled) override;
    bool is_enabled() const override;
    void set_tooltip(const std::string& text) override;
    std::string get_tooltip() const override;

    int32_t get_tool_kind() const;
    void set_icon(gui_image* icon);
    gui_image* get_icon() const;
    // Only toggle and radio tools have a state.
    void set_state(bool checked);
    bool get_state() const;
    gui_tool_impl* get_impl() const { return m_impl.get(); }
    // The toolbar that lists the tool, kept by the toolbar so that either may go first.
    gui_toolbar* get_toolbar() const { return m_toolbar; }
    void set_toolbar(gui_toolbar* toolbar) { m_toolbar = toolbar; }

private:
    // Reports the misuse when the tool is a separator.
    bool refuse_separator(const char* report) const;

    int32_t m_toolKind;
    gui_toolbar* m_toolbar = nullptr;
    std::unique_ptr<gui_tool_impl> m_impl;
};

} // namespace Toolkit
