// The owner-drawn radio button: a round mark with the caption beside it; a click checks it and unchecks
// the first checked radio button of its sizer.
#pragma once

#include "Toolkit/ControlImpl.h"
#include "Toolkit/Owner/SkinWidget.h"

namespace Toolkit {

class gui_sizer;

class gui_skin_radiobutton : public gui_radiobutton_impl, public gui_skin_widget {
public:
    gui_skin_radiobutton() = default;
    ~gui_skin_radiobutton() override;

    gui_native_window* create(gui_checkable* front, const std::string& text) override;
    void set_text(const std::string& text) override { set_caption(text); }
    gui_size measure() override { return get_best_size(); }
    std::string get_text() const override { return m_caption; }
    // The group is looked up again at the next click.
    void regroup() override { m_group = nullptr; }
    bool needs_subclassing() const override { return false; }

    gui_native_window* create(gui_widget* front, const std::string& caption);
    void set_caption(const std::string& caption);
    // Raises no event.
    void set_checked(bool checked) override;
    bool is_checked() const override { return m_checked; }
    gui_size get_best_size() const;
    std::string get_caption() const { return m_caption; }
    bool is_native() const { return false; }
    // The nearest sizer among the front's ancestors, or null.
    void find_group();
    gui_sizer* get_group() const { return m_group; }

    // The skin radio button behind a front widget, or null.
    static gui_skin_radiobutton* of(const gui_widget* front);

private:
    friend class gui_skin_radiobutton_handler;
    void click();
    void paint(gui_paint_event& event);

    bool m_pressed = false;
    bool m_checked = false;
    gui_sizer* m_group = nullptr;
};

} // namespace Toolkit
