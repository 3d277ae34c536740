// The owner-drawn separator: a surface that only takes room.
#pragma once

#include "Toolkit/Owner/SkinWidget.h"

namespace Toolkit {

class gui_skin_separator : public gui_skin_widget {
public:
    // Only the paint handler is connected: the separator reports no events to the front's listeners.
    gui_native_window* create(gui_widget* front);
    gui_size get_best_size() const { return { 0, 0 }; }
    bool is_native() const { return false; }
};

} // namespace Toolkit
