// The owner-drawn toolbar: a strip that lays its tools out in one row and hides those that do not fit,
// with a pop-up column of further tools for each drop-down tool.
#pragma once

#include "Toolkit/ControlImpl.h"
#include "Toolkit/Sizer.h"

#include <map>
#include <memory>
#include <set>

namespace Toolkit {

class gui_popup;
class gui_tool;
class gui_toolbar;

// The column of one drop-down group inside its pop-up: tools stacked 35 pixels apart.
class gui_skin_tool_group : public gui_sizer {
public:
    explicit gui_skin_tool_group(gui_popup* popup);

    // Places the tools and sizes the column and its pop-up to fit them.
    void layout() override;

    gui_popup* get_popup() const { return m_popup; }
    gui_tool* last_radio = nullptr;

private:
    gui_popup* m_popup;
};

class gui_skin_toolbar : public gui_toolbar_impl {
public:
    gui_skin_toolbar();
    ~gui_skin_toolbar() override;

    gui_native_window* create(gui_toolbar* owner) override;
    gui_size measure() override { return { 16, 32 }; }
    // With a group tool the tool goes into that group's pop-up column.
    void add_tool(gui_tool* tool, gui_tool* group) override;
    void remove_tool(gui_tool* tool) override;
    bool needs_subclassing() const override { return false; }
    // The strip takes the toolbar's background colour; the tools are drawn again in the toolbar's colours.
    void apply_colors() override;

    // Places the strip's tools for a strip of that size.
    void layout_strip(gui_size size);
    bool is_layout_pending() const { return m_layoutPending; }
    gui_sizer* get_layout() const { return m_layout.get(); }
    // The pop-up of a group identifier, or null.
    gui_popup* get_popup(int32_t identifier) const;

private:
    friend class gui_skin_toolbar_handler;

    gui_toolbar* m_owner = nullptr;
    std::unique_ptr<gui_sizer> m_layout;
    gui_tool* m_lastRadio = nullptr;
    bool m_layoutPending = false;
    std::map<int32_t, std::unique_ptr<gui_popup>> m_popups;
    std::map<int32_t, std::unique_ptr<gui_skin_tool_group>> m_columns;
    std::set<gui_tool*> m_popupMembers;
};

} // namespace Toolkit
