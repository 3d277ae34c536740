// The native picture in a real window: a raster is drawn at its own pixel size from the top left corner, whatever
// the widget's size, and what lies beyond the widget is cut off.
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/Image.h"
#include "Toolkit/Sizer.h"
#include "Toolkit/StaticImage.h"
#include "Toolkit/Window.h"

#include <cstring>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

// An image of one colour, given as its blue, green, red and alpha bytes.
std::unique_ptr<gui_image> Solid(int32_t width, int32_t height, const uint8_t bgra[4])
{
    auto image = std::make_unique<gui_image>(width, height, GUI_IMAGE_BGRA32);
    for (int32_t i = 0; i < width * height; ++i)
        std::memcpy(image->get_data() + size_t(i) * 4, bgra, 4);
    return image;
}

struct Drawn {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // cairo ARGB32, white where nothing was drawn
    bool IsRed(int x, int y) const { return (pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF) == 0xFF0000; }
};

// What the widget draws, painted over white off screen at its allocated size.
Drawn Draw(gui_widget& widget)
{
    GtkWidget* outer = static_cast<gui_gtk_window*>(widget.get_native_widget())->outer();
    Drawn drawn;
    drawn.width = gtk_widget_get_allocated_width(outer);
    drawn.height = gtk_widget_get_allocated_height(outer);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, drawn.width, drawn.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    gtk_widget_draw(outer, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < drawn.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) + y * stride);
        drawn.pixels.insert(drawn.pixels.end(), row, row + drawn.width);
    }
    cairo_surface_destroy(surface);
    return drawn;
}

} // namespace

TEST(GtkStaticImage, ARasterIsDrawnAtItsOwnSizeFromTheTopLeft)
{
    QEN_START_GTK();
    const uint8_t red[4] = { 0, 0, 255, 255 };
    struct Case {
        int32_t imageWidth, imageHeight;
    };
    // Smaller than the widget, then larger than it on one axis.
    for (const Case& c : { Case { 16, 8 }, Case { 100, 20 } }) {
        SCOPED_TRACE(c.imageWidth);
        gui_window window("Picture", 20, 20, 200, 200, gui_window_caption | gui_window_closable);
        gui_sizer column(gui_sizer_column, 1);
        window.add_child(&column, gui_align_expand_x | gui_align_expand_y, 1, false);
        gui_staticimage picture(nullptr, 0);
        picture.set_size(64, 64);
        column.add_child(&picture, gui_align_left | gui_align_top, 0, false);
        std::unique_ptr<gui_image> image = Solid(c.imageWidth, c.imageHeight, red);
        picture.set_image(image.get());
        window.fit(true);
        window.layout();
        window.show_window(true, nullptr);
        Settle(10);
        const Drawn drawn = Draw(picture);
        ASSERT_EQ(drawn.width, 64);
        ASSERT_EQ(drawn.height, 64);
        const int right = std::min(c.imageWidth, 64);
        const int bottom = std::min(c.imageHeight, 64);
        EXPECT_TRUE(drawn.IsRed(0, 0));
        EXPECT_TRUE(drawn.IsRed(right - 1, bottom - 1));
        if (right < 64)
            EXPECT_FALSE(drawn.IsRed(right, 0)) << "stretched across";
        EXPECT_FALSE(drawn.IsRed(0, bottom)) << "stretched down";
        EXPECT_FALSE(drawn.IsRed(63, 63));
        picture.clear_image();
        column.remove_child(&picture);
        window.remove_child(&column);
    }
}
