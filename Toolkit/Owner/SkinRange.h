// What the owner-drawn scroll bar and slider share: a position kept in a range along one orientation, the
// change event, and the wheel, turned over the surface or over the front, moving it by the widget's wheel step.
#pragma once

#include "Toolkit/Owner/SkinWidget.h"

#include <cstdint>

namespace Toolkit {

class gui_skin_range : public gui_skin_widget {
protected:
    gui_skin_range() = default;
    ~gui_skin_range();

    // Makes the surface with the widget's handler and hears wheel events raised on the front, as the scrolled
    // lists and text boxes raise them.
    gui_native_window* create_range(gui_widget* front, gui_event_handler& handler, void* self, bool horizontal);
    // Keeps the range and puts the position through the widget's clamp again.
    void keep_range(int32_t minimum, int32_t maximum);
    // The widget's own clamp; raises on_change when the position moved.
    virtual void set_position(int32_t position) = 0;
    // The positions one wheel notch moves.
    virtual int32_t wheel_step() const = 0;
    // Turning the wheel away from the user (positive dy) moves back.
    void wheel(double dx, double dy);
    // Raises on_change on the front. Last in a caller: the handler may delete the widget.
    void changed();

    bool m_horizontal = false;
    int32_t m_minimum = 0;
    int32_t m_maximum = 0;
    int32_t m_position = 0;

private:
    friend class gui_skin_range_wheel;
};

} // namespace Toolkit
