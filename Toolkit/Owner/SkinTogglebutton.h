// The owner-drawn toggle button: a push-button face that rests pressed while checked.
#pragma once

#include "Toolkit/Owner/SkinWidget.h"
#include "Toolkit/WidgetImpl.h"

namespace Toolkit {

class gui_skin_togglebutton : public gui_checkbox_impl, public gui_skin_widget {
public:
    gui_native_window* create(gui_checkable* front, const std::string& text) override;
    void set_text(const std::string& text) override;
    // The look follows only at the next mouse event: the state is left as it is.
    void set_checked(bool checked) override;
    bool is_checked() const override { return m_checked; }
    // The caption's size plus 8 each way.
    gui_size measure() override;
    std::string get_text() const override { return m_caption; }
    bool needs_subclassing() const override { return false; }

private:
    friend class gui_skin_togglebutton_handler;
    void paint(gui_paint_event& event);

    bool m_checked = false;
};

} // namespace Toolkit
