// An owned pop-up window that does not take the activation when shown.
#pragma once

#include "Toolkit/Container.h"

#include <memory>

namespace Toolkit {

class gui_popup_impl;
class gui_sizer;
class gui_window;

class gui_popup : public gui_container {
public:
    // The four integers are handed to the implementation, which may ignore them.
    gui_popup(const std::string& text, int32_t a, int32_t b, int32_t c, int32_t d);
    ~gui_popup() override;

    gui_size get_natural_size() override;
    const char* get_type_name() const override { return "gui_popup"; }
    int32_t get_kind() const override { return gui_kind_popup; }

    virtual void show_popup(bool show, gui_window* owner);
    // Places the pop-up under the anchor; without an owner the anchor's window owns it.
    virtual void show_below(bool show, gui_widget* anchor, gui_window* owner);

    // An inner sizer of the sizer flags, filling the pop-up and kept by it; from then on children added to the
    // pop-up go into the sizer, so that it holds several. The one made first is kept.
    gui_sizer* make_sizer(uint32_t flags);
    gui_sizer* get_sizer() const { return m_sizer.get(); }
    void add_child(gui_widget* child, uint8_t alignment, int32_t weight, bool relayout) override;
    void layout() override;

private:
    std::unique_ptr<gui_popup_impl> m_impl;
    std::unique_ptr<gui_sizer> m_sizer;
};

} // namespace Toolkit
