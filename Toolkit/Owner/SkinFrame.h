// The owner-drawn group frame: an etched border with the caption on its top edge, and the frame's one
// content widget placed inside.
#pragma once

#include "Toolkit/Owner/SkinWidget.h"
#include "Toolkit/WidgetImpl.h"

namespace Toolkit {

class gui_skin_frame : public gui_frame_impl, public gui_skin_widget {
public:
    gui_native_window* create(gui_frame* front, const std::string& caption) override;
    // (20, caption height + 20); the caption height is that of the last paint, 0 before it.
    gui_size get_natural_size() override { return { 20, m_captionHeight + 20 }; }
    // a: the top inset (caption height + 5), b: the side inset (5).
    void get_margins(int32_t& a, int32_t& b) override;
    // Shown at the next paint.
    void set_text(const std::string& caption) override { m_caption = caption; }
    std::string get_text() const override { return m_caption; }
    bool needs_subclassing() const override { return false; }

    int32_t get_caption_height() const { return m_captionHeight; }

private:
    friend class gui_skin_frame_handler;
    void paint(gui_paint_event& event);
    void place_content(int32_t captionHeight);

    int32_t m_captionHeight = 0;
};

} // namespace Toolkit
