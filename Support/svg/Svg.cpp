// The SVG stand-in: librsvg parses and draws, Cairo holds the pixels; the results are turned into NanoSVG's shapes.
#include "Support/svg/Svg.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Support::Svg {

struct NSVGrasterizer {
    // Nothing to keep: each rasterization makes its own Cairo surface.
    int unused = 0;
};

namespace {

// librsvg is loaded at the first picture: a program that reads none never maps it. The header gives the types only.
struct RsvgFunctions {
    decltype(&rsvg_handle_new_from_file) NewFromFile = nullptr;
    decltype(&rsvg_handle_new_from_data) NewFromData = nullptr;
    decltype(&rsvg_handle_set_dpi) SetDPI = nullptr;
    decltype(&rsvg_handle_get_intrinsic_size_in_pixels) IntrinsicSizeInPixels = nullptr;
    decltype(&rsvg_handle_get_intrinsic_dimensions) IntrinsicDimensions = nullptr;
    decltype(&rsvg_handle_get_geometry_for_layer) GeometryForLayer = nullptr;
    decltype(&rsvg_handle_render_document) RenderDocument = nullptr;
};

template <typename Function> bool Resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Null when the library or one of its functions is missing: then no picture parses.
const RsvgFunctions* Rsvg()
{
    static const RsvgFunctions* s_functions = []() -> const RsvgFunctions* {
        // Kept for the rest of the process: its types stay registered with GObject.
        void* library = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!library)
            return nullptr;
        static RsvgFunctions functions;
        const bool complete = Resolve(library, "rsvg_handle_new_from_file", functions.NewFromFile)
            && Resolve(library, "rsvg_handle_new_from_data", functions.NewFromData)
            && Resolve(library, "rsvg_handle_set_dpi", functions.SetDPI)
            && Resolve(library, "rsvg_handle_get_intrinsic_size_in_pixels", functions.IntrinsicSizeInPixels)
            && Resolve(library, "rsvg_handle_get_intrinsic_dimensions", functions.IntrinsicDimensions)
            && Resolve(library, "rsvg_handle_get_geometry_for_layer", functions.GeometryForLayer)
            && Resolve(library, "rsvg_handle_render_document", functions.RenderDocument);
        return complete ? &functions : nullptr;
    }();
    return s_functions;
}

// Size of a picture in pixels: its width and height attributes, else its view box, else what it draws.
bool MeasureDocument(const RsvgFunctions& rsvg, RsvgHandle* handle, NSVGimage& image)
{
    gdouble width = 0.0;
    gdouble height = 0.0;
    if (rsvg.IntrinsicSizeInPixels(handle, &width, &height) && width > 0.0 && height > 0.0) {
        image.width = float(width);
        image.height = float(height);
    } else {
        gboolean hasWidth = FALSE;
        gboolean hasHeight = FALSE;
        gboolean hasViewBox = FALSE;
        RsvgLength lengthW;
        RsvgLength lengthH;
        RsvgRectangle viewBox;
        rsvg.IntrinsicDimensions(handle, &hasWidth, &lengthW, &hasHeight, &lengthH, &hasViewBox, &viewBox);
        if (hasViewBox && viewBox.width > 0.0 && viewBox.height > 0.0) {
            image.width = float(viewBox.width);
            image.height = float(viewBox.height);
        }
    }
    RsvgRectangle viewport { 0.0, 0.0, image.width > 0.0f ? image.width : 1.0,
        image.height > 0.0f ? image.height : 1.0 };
    RsvgRectangle ink {};
    RsvgRectangle logical {};
    GError* error = nullptr;
    if (!rsvg.GeometryForLayer(handle, nullptr, &viewport, &ink, &logical, &error)) {
        if (error)
            g_error_free(error);
        return false;
    }
    image.hasShapes = ink.width > 0.0 && ink.height > 0.0;
    if (image.width <= 0.0f || image.height <= 0.0f) {
        // Without a size of its own the picture is as large as what it draws.
        image.width = float(ink.x + ink.width);
        image.height = float(ink.y + ink.height);
    }
    return std::isfinite(image.width) && std::isfinite(image.height);
}

NSVGimage* Adopt(const RsvgFunctions& rsvg, RsvgHandle* handle, float dpi)
{
    if (!handle)
        return nullptr;
    rsvg.SetDPI(handle, dpi > 0.0f ? dpi : 96.0);
    auto* image = new NSVGimage;
    image->document = handle;
    if (!MeasureDocument(rsvg, handle, *image)) {
        nsvgDelete(image);
        return nullptr;
    }
    return image;
}

} // namespace

NSVGimage* nsvgParseFromFile(const char* filename, const char* /*units*/, float dpi)
{
    const RsvgFunctions* rsvg = filename ? Rsvg() : nullptr;
    if (!rsvg)
        return nullptr;
    GError* error = nullptr;
    RsvgHandle* handle = rsvg->NewFromFile(filename, &error);
    if (error)
        g_error_free(error);
    return Adopt(*rsvg, handle, dpi);
}

NSVGimage* nsvgParse(const char* data, size_t length, const char* /*units*/, float dpi)
{
    const RsvgFunctions* rsvg = data && length != 0 ? Rsvg() : nullptr;
    if (!rsvg)
        return nullptr;
    GError* error = nullptr;
    RsvgHandle* handle = rsvg->NewFromData(reinterpret_cast<const guint8*>(data), gsize(length), &error);
    if (error)
        g_error_free(error);
    return Adopt(*rsvg, handle, dpi);
}

void nsvgDelete(NSVGimage* image)
{
    if (!image)
        return;
    if (image->document)
        g_object_unref(static_cast<RsvgHandle*>(image->document));
    delete image;
}

NSVGrasterizer* nsvgCreateRasterizer()
{
    return new NSVGrasterizer;
}

void nsvgDeleteRasterizer(NSVGrasterizer* rasterizer)
{
    delete rasterizer;
}

void nsvgRasterize(NSVGrasterizer* rasterizer, NSVGimage* image, float tx, float ty, float scale, unsigned char* dst,
    int w, int h, int stride)
{
    if (!rasterizer || !dst || w <= 0 || h <= 0 || stride < w * 4)
        return;
    for (int y = 0; y < h; ++y)
        std::memset(dst + size_t(y) * size_t(stride), 0, size_t(w) * 4);
    // A document exists only once the library is loaded.
    if (!image || !image->document || !image->hasShapes)
        return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, tx, ty);
    cairo_scale(cr, scale, scale);
    RsvgRectangle viewport { 0.0, 0.0, image->width, image->height };
    GError* error = nullptr;
    Rsvg()->RenderDocument(static_cast<RsvgHandle*>(image->document), cr, &viewport, &error);
    if (error)
        g_error_free(error);
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    // Cairo keeps premultiplied native-endian ARGB words; NanoSVG gives straight R, G, B, A bytes.
    const unsigned char* source = cairo_image_surface_get_data(surface);
    const int sourceStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(source + size_t(y) * size_t(sourceStride));
        unsigned char* out = dst + size_t(y) * size_t(stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t pixel = row[x];
            const uint32_t a = pixel >> 24;
            if (a == 0)
                continue;
            const auto straight = [a](uint32_t c) { return (unsigned char)((c * 255 + a / 2) / a); };
            out[4 * x] = straight((pixel >> 16) & 0xff);
            out[4 * x + 1] = straight((pixel >> 8) & 0xff);
            out[4 * x + 2] = straight(pixel & 0xff);
            out[4 * x + 3] = (unsigned char)a;
        }
    }
    cairo_surface_destroy(surface);
}

} // namespace Support::Svg
