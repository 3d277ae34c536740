// The range, change event and wheel of the owner-drawn scroll bar and slider.
#include "Toolkit/Owner/SkinRange.h"

#include "Toolkit/EventHandler.h"

namespace Toolkit {

// Wheel events raised on the front.
class gui_skin_range_wheel : public gui_event_handler {
public:
    void on_wheel(gui_wheel_event& e, void* self) override { static_cast<gui_skin_range*>(self)->wheel(e.dx, e.dy); }
};

namespace {

gui_skin_range_wheel g_rangeWheel;

} // namespace

gui_skin_range::~gui_skin_range()
{
    // Undoes the connection made in create_range with the same pair, so that the front does not
    // call a deleted widget.
    if (m_front)
        m_front->disconnect(&g_rangeWheel, this);
}

gui_native_window* gui_skin_range::create_range(
    gui_widget* front, gui_event_handler& handler, void* self, bool horizontal)
{
    m_horizontal = horizontal;
    gui_native_window* native = create_surface(front, handler, self);
    front->connect(&g_rangeWheel, this);
    return native;
}

void gui_skin_range::keep_range(int32_t minimum, int32_t maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    // A narrower range can push the position to a new end, which then raises on_change like any
    // other move.
    set_position(m_position);
}

void gui_skin_range::wheel(double dx, double dy)
{
    // With a step of 3, dy = 1 gives 3 * -1, three positions back. The difference is truncated
    // before it is multiplied, so half a notch moves nothing.
    set_position(m_position + wheel_step() * int32_t(dx - dy));
}

void gui_skin_range::changed()
{
    gui_event record(m_front);
    gui_object::raise_event(record, gui_slot::on_change);
}

} // namespace Toolkit
