// Pixel copies of toolkit images for Cairo and GDK.
#include "Toolkit/Gtk/GtkSurface.h"

#include "Toolkit/Image.h"

#include <cstdint>

namespace Toolkit {

namespace {

// Colours are straight, not multiplied by alpha, and in a fixed order whatever the image's own
// layout is.
struct Pixel {
    uint8_t red, green, blue, alpha;
};

// Calls write once per pixel, row by row from the first. Returns false, with no call made, for an
// image without data, known format or positive size.
template <typename Write> bool ForEachPixel(const gui_image& image, Write write)
{
    const gui_image_layout* layout = image.get_data() ? gui_image::get_layout(image.get_format()) : nullptr;
    gui_size size = image.get_size();
    if (!layout || size.width <= 0 || size.height <= 0)
        return false;
    int32_t bytes = layout->bits / 8;
    const uint8_t* source = image.get_data();
    for (int32_t y = 0; y < size.height; ++y) {
        for (int32_t x = 0; x < size.width; ++x) {
            // Source rows follow each other without padding. With width 10 and 3 bytes a pixel, x
            // 4 in row 2 starts at (20 + 4) * 3 = 72. The size_t cast keeps the product from
            // overflowing 32 bits.
            const uint8_t* p = source + (size_t(y) * size.width + x) * bytes;
            // Layout positions are in bits, so 16 means byte 2. A negative alpha position means
            // the format has none, and the pixel is opaque.
            Pixel pixel { p[layout->red / 8], p[layout->green / 8], p[layout->blue / 8],
                uint8_t(layout->alpha < 0 ? 255 : p[layout->alpha / 8]) };
            write(x, y, pixel);
        }
    }
    return true;
}

} // namespace

// The caller owns the surface and must destroy it.
cairo_surface_t* gui_gtk_make_surface(const gui_image& image)
{
    gui_size size = image.get_size();
    if (!image.get_data() || size.width <= 0 || size.height <= 0)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    // Cairo requires a flush before its pixels are touched directly and a dirty mark afterwards.
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    bool done = ForEachPixel(image, [&](int32_t x, int32_t y, Pixel pixel) {
        uint8_t* out = data + y * stride + x * 4;
        // Premultiplied with integer division, as the alpha blend expects.
        out[0] = uint8_t(pixel.blue * pixel.alpha / 255);
        // Green 200 at alpha 128 is stored as 25600 / 255 = 100.
        out[1] = uint8_t(pixel.green * pixel.alpha / 255);
        out[2] = uint8_t(pixel.red * pixel.alpha / 255);
        out[3] = pixel.alpha;
    });
    // An unknown format shows up only here, after the surface was made, so it must be released.
    if (!done) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// The caller owns the returned reference.
GdkPixbuf* gui_gtk_make_pixbuf(const gui_image& image)
{
    gui_size size = image.get_size();
    if (!image.get_data() || size.width <= 0 || size.height <= 0)
        return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size.width, size.height);
    uint8_t* data = gdk_pixbuf_get_pixels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    bool done = ForEachPixel(image, [&](int32_t x, int32_t y, Pixel pixel) {
        uint8_t* out = data + y * stride + x * 4;
        out[0] = pixel.red;
        out[1] = pixel.green;
        out[2] = pixel.blue;
        out[3] = pixel.alpha;
    });
    if (!done) {
        g_object_unref(pixbuf);
        return nullptr;
    }
    return pixbuf;
}

} // namespace Toolkit
