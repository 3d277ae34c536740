// The owner-drawn label: wrapped text at the top left.
#pragma once

#include "Toolkit/Owner/SkinWidget.h"
#include "Toolkit/WidgetImpl.h"

namespace Toolkit {

class gui_skin_label : public gui_label_impl, public gui_skin_widget {
public:
    gui_native_window* create(gui_label* front, const std::string& text) override;
    void set_text(const std::string& text) override;
    // The caption's size, nothing added.
    gui_size measure() override;
    std::string get_text() const override { return m_caption; }
    // Kept only: the drawing does not depend on them.
    void set_flags(uint32_t flags) override { m_flags = flags; }
    bool needs_subclassing() const override { return false; }

private:
    friend class gui_skin_label_handler;
    void paint(gui_paint_event& event);

    uint32_t m_flags = 0;
};

} // namespace Toolkit
