// A strip of tools, each with an identifier chosen by the caller (0: none).
#pragma once

#include "Toolkit/Widget.h"

#include <memory>
#include <vector>

namespace Toolkit {

class gui_tool;
class gui_toolbar_impl;

struct gui_tool_entry {
    gui_tool* tool = nullptr;
    int32_t identifier = 0;
};

class gui_toolbar : public gui_widget {
public:
    explicit gui_toolbar(int32_t style);
    ~gui_toolbar() override;

    gui_size get_natural_size() override;
    const char* get_type_name() const override { return "gui_toolbar"; }
    int32_t get_kind() const override { return gui_kind_toolbar; }
    // The tools show the toolbar's own colours and font.
    void set_background_color(gui_color color) override;
    void set_foreground_color(gui_color color) override;
    void clear_background_color() override;
    void clear_foreground_color() override;
    void set_font(gui_font* font) override;

    // parentIdentifier names a tool already added whose pop-up the tool joins; 0 for none.
    void add_tool(gui_tool* tool, int32_t identifier, int32_t parentIdentifier);
    void remove_tool(gui_tool* tool);
    void remove_tool_by_id(int32_t identifier);
    void remove_tool_at(int32_t position);
    std::vector<gui_tool_entry> get_tools() const { return m_tools; }
    // Null for 0 or when no tool has the identifier.
    gui_tool* find_tool(int32_t identifier) const;
    int32_t get_tool_id(gui_tool* tool) const;
    gui_tool* tool_at(int32_t position) const;
    int32_t id_at(int32_t position) const;
    // The number of tools when not found.
    int32_t index_of_tool(gui_tool* tool) const;
    int32_t index_of_id(int32_t identifier) const;

    // The user clicked the tool's button: on_click on the tool, then on_tool_click on the toolbar.
    void click_tool(gui_tool* tool, gui_point position);
    // on_tool_click on the toolbar alone, for a tool whose own click was raised already.
    void raise_tool_click(gui_tool* tool);

private:
    std::unique_ptr<gui_toolbar_impl> m_impl;
    std::vector<gui_tool_entry> m_tools;
};

} // namespace Toolkit
