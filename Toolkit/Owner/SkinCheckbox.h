// The owner-drawn check box: a box by the skin look with the caption beside it.
#pragma once

#include "Toolkit/Owner/SkinWidget.h"
#include "Toolkit/WidgetImpl.h"

namespace Toolkit {

struct gui_theme_part;

class gui_skin_checkbox : public gui_checkbox_impl, public gui_skin_widget {
public:
    gui_native_window* create(gui_checkable* front, const std::string& text) override;
    void set_text(const std::string& text) override;
    void set_checked(bool checked) override;
    bool is_checked() const override { return m_checked; }
    gui_size measure() override;
    std::string get_text() const override { return m_caption; }
    bool needs_subclassing() const override { return false; }

    // The box's size for a font whose "M" is m pixels high: three quarters of it, held within the part's limits.
    static gui_size mark_size(const gui_theme_part& part, int32_t m);

private:
    friend class gui_skin_checkbox_handler;
    void paint(gui_paint_event& event);

    bool m_checked = false;
};

} // namespace Toolkit
