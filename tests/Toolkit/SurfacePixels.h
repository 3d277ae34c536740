// Reads back the pixels of an ARGB image surface for the painting tests.
#pragma once

#include "Toolkit/Color.h"
#include "Toolkit/Rect.h"

#include <cairo.h>

namespace ToolkitTest {

inline Toolkit::gui_color SurfacePixel(cairo_surface_t* surface, int x, int y)
{
    cairo_surface_flush(surface);
    const uint8_t* p = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4;
    return { p[2], p[1], p[0], p[3] };
}

// How many pixels of the area have exactly the colour.
inline int SurfaceCount(cairo_surface_t* surface, const Toolkit::gui_rect& area, Toolkit::gui_color color)
{
    int n = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            n += SurfacePixel(surface, x, y) == color;
    return n;
}

} // namespace ToolkitTest
