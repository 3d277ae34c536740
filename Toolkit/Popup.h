// An owned pop-up window that does not take the activation when shown.
#pragma once

#include "Toolkit/Container.h"

#include <memory>

namespace Toolkit {

class gui_popup_impl;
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

private:
    std::unique_ptr<gui_popup_impl> m_impl;
};

} // namespace Toolkit
