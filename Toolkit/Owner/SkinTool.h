// The owner-drawn tool: a small surface of its own that paints itself as a button, a radio mark or a
// separator and sizes itself from its label.
#pragma once

#include "Toolkit/ControlImpl.h"
#include "Toolkit/Owner/SkinWidget.h"

namespace Toolkit {

class gui_skin_tool : public gui_tool_impl, public gui_skin_widget {
public:
    gui_native_window* create(gui_tool* front, int32_t kind, const std::string& label, gui_image* icon) override;
    void set_label(const std::string& text) override;
    // Kept only: nothing here shows it.
    void set_tooltip(const std::string& text) override { m_tooltip = text; }
    gui_size measure() override { return { 32, 30 }; }
    std::string get_label() const override { return m_caption; }
    std::string get_tooltip() const override { return m_tooltip; }
    int32_t get_tool_kind() const override { return m_kind; }
    void set_icon(gui_image* icon) override;
    gui_image* get_icon() const override { return m_icon; }
    bool is_checked() const override { return m_checked; }
    // Raises nothing.
    void set_checked(bool checked) override;
    void set_enabled(bool enabled) override;
    bool is_enabled() const override { return m_enabled; }
    bool needs_subclassing() const override { return false; }

    // The width the last paint needed for the label.
    static int32_t needed_width(int32_t kind, int32_t labelWidth);

private:
    friend class gui_skin_tool_handler;
    void paint(gui_paint_event& event);

    gui_image* m_icon = nullptr;
    int32_t m_kind = 0;
    std::string m_tooltip;
    bool m_checked = false;
    bool m_enabled = true;
};

} // namespace Toolkit
