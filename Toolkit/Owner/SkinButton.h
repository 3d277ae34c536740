// The owner-drawn push button: a face by the skin look with the caption centred on it.
#pragma once

#include "Toolkit/Owner/SkinWidget.h"
#include "Toolkit/WidgetImpl.h"

namespace Toolkit {

class gui_skin_button : public gui_button_impl, public gui_skin_widget {
public:
    gui_native_window* create(gui_button* front, const std::string& text) override;
    void set_text(const std::string& text) override;
    // The caption's size plus 12 each way.
    gui_size measure() override;
    std::string get_text() const override { return m_caption; }
    bool needs_subclassing() const override { return false; }

private:
    friend class gui_skin_button_handler;
    void paint(gui_paint_event& event);
};

} // namespace Toolkit
