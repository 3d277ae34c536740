// The sizer's layout strategies; internal to the sizer.
#pragma once

#include "Toolkit/Widget.h"

#include <memory>
#include <vector>

namespace Toolkit {

class gui_sizer_layout {
public:
    virtual ~gui_sizer_layout() = default;
    virtual void layout_children(
        const std::vector<gui_widget*>& children, gui_size available, gui_size total, gui_size fixed, gui_size weights)
        = 0;
    // The smallest inner size that holds the children.
    virtual gui_size min_size(const std::vector<gui_widget*>& children) = 0;
    // Grows a running minimum by one child.
    virtual gui_size add_to_min(gui_widget* child, gui_size minimum, int32_t childCount) = 0;

    // The strategy the style flags select, or null when they select none.
    static std::unique_ptr<gui_sizer_layout> make(uint32_t styleFlags, int32_t count);
    // Places a child in a slot by its alignment, at its best size unless it expands.
    static void place(gui_widget* child, gui_point position, gui_size size);
};

} // namespace Toolkit
