// Rectangle intersection.
#include "Toolkit/Rect.h"

#include <algorithm>

namespace Toolkit {

gui_rect gui_rect::intersection(const gui_rect& o) const
{
    int32_t x0 = std::max(x, o.x);
    int32_t x1 = std::min(right(), o.right());
    int32_t y0 = std::max(y, o.y);
    int32_t y1 = std::min(bottom(), o.bottom());
    if (x0 < x1 && y0 < y1)
        return { x0, y0, x1 - x0, y1 - y0 };
    return {};
}

bool gui_rect::intersects(const gui_rect& o) const
{
    return !(right() < o.x || bottom() < o.y || o.right() < x || o.bottom() < y);
}

} // namespace Toolkit
