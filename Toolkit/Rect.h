// The toolkit's integer rectangle: position and size, right and bottom edges excluded.
#pragma once

#include "Toolkit/Point.h"

namespace Toolkit {

struct gui_rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    constexpr gui_rect() = default;
    constexpr gui_rect(int32_t x_, int32_t y_, int32_t w, int32_t h)
        : x(x_)
        , y(y_)
        , width(w)
        , height(h)
    {
    }
    constexpr gui_rect(gui_point position, gui_size size)
        : x(position.x)
        , y(position.y)
        , width(size.width)
        , height(size.height)
    {
    }
    // From the top-left corner and the opposite corner.
    constexpr gui_rect(gui_point p1, gui_point p2)
        : x(p1.x)
        , y(p1.y)
        , width(p2.x - p1.x)
        , height(p2.y - p1.y)
    {
    }

    bool contains(gui_point p) const { return x <= p.x && p.x < x + width && y <= p.y && p.y < y + height; }

    gui_point top_left() const { return { x, y }; }
    gui_point top_right() const { return { x + width - 1, y }; }
    gui_point bottom_left() const { return { x, y + height - 1 }; }
    gui_point bottom_right() const { return { x + width - 1, y + height - 1 }; }
    gui_point centre() const { return { centre_x(), centre_y() }; }
    int32_t centre_x() const { return x + width / 2; }
    int32_t centre_y() const { return y + height / 2; }
    int32_t right() const { return x + width; }
    int32_t bottom() const { return y + height; }
    gui_point position() const { return { x, y }; }
    gui_size size() const { return { width, height }; }

    void set_x(int32_t v) { x = v; }
    void set_y(int32_t v) { y = v; }
    void set_width(int32_t v) { width = v; }
    void set_height(int32_t v) { height = v; }
    void set_position(gui_point p) { x = p.x, y = p.y; }
    void set_size(gui_size s) { width = s.width, height = s.height; }

    gui_rect intersection(const gui_rect& o) const;
    // Rectangles that only touch count as intersecting.
    bool intersects(const gui_rect& o) const;

    friend bool operator==(const gui_rect&, const gui_rect&) = default;
};

} // namespace Toolkit
