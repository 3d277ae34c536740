// The owner-drawn separator: a surface that only takes room.
#pragma once

#include "Toolkit/ControlImpl.h"
#include "Toolkit/Owner/SkinWidget.h"

namespace Toolkit {

class gui_skin_separator : public gui_separator_impl, public gui_skin_widget {
public:
    gui_native_window* create(gui_separator* front, int32_t) override;
    gui_size measure() override { return get_best_size(); }
    bool needs_subclassing() const override { return false; }
    // Only the paint handler is connected: the separator reports no events to the front's listeners.
    gui_native_window* create(gui_widget* front);
    gui_size get_best_size() const { return { 0, 0 }; }
    bool is_native() const { return false; }
};

} // namespace Toolkit
