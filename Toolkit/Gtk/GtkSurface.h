// Cairo image surfaces made from toolkit images. Back-end private.
#pragma once

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

namespace Toolkit {

class gui_image;

// A premultiplied BGRA copy of the image's pixels; null when the image has none or an unknown format.
cairo_surface_t* gui_gtk_make_surface(const gui_image& image);
// A straight RGBA copy for the system's icons; null as above.
GdkPixbuf* gui_gtk_make_pixbuf(const gui_image& image);

} // namespace Toolkit
