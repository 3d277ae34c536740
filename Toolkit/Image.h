// The toolkit's pixel image: 24- or 32-bit pixels in one of four byte orders, read from BMP and PNG, written as PNG.
#pragma once

#include "Toolkit/Point.h"

#include <cstdint>
#include <memory>

namespace Toolkit {

class gui_stream;

enum gui_image_format : int32_t {
    GUI_IMAGE_NONE = 0,
    GUI_IMAGE_RGB24 = 1,
    GUI_IMAGE_BGR24 = 2,
    GUI_IMAGE_RGBA32 = 3,
    GUI_IMAGE_BGRA32 = 4,
};

// Bits of one pixel and the bit shift of each channel inside it (byte offset * 8); alpha is -8 when missing.
struct gui_image_layout {
    int32_t bits;
    int32_t alpha;
    int32_t red;
    int32_t green;
    int32_t blue;
};

// Frees a pixel block as it was made: a zeroed block comes from calloc, whose fresh pages need no fill.
struct gui_block_release {
    gui_block_release() = default;
    explicit gui_block_release(bool fromCalloc)
        : zeroed(fromCalloc)
    {
    }
    // A block made by new[] is taken over as it is.
    gui_block_release(const std::default_delete<uint8_t[]>&) { }
    void operator()(uint8_t* block) const;

    bool zeroed = false;
};

class gui_image {
public:
    // Files larger than this on either axis are refused.
    static constexpr int32_t max_dimension = 8192;

    gui_image();
    gui_image(int32_t width, int32_t height, int32_t format);
    explicit gui_image(gui_stream& stream);
    ~gui_image();
    gui_image(const gui_image&) = delete;
    gui_image& operator=(const gui_image&) = delete;

    // Pixels left as they come unless zeroed: a zeroed image costs no pass over its pixels.
    bool create(int32_t width, int32_t height, int32_t format, bool zeroed = false);
    // Reads a BMP or PNG image by its first bytes; false (and format 0) when nothing was loaded.
    bool load(gui_stream& stream);
    bool load_bmp(gui_stream& stream);
    bool load_png(gui_stream& stream);
    // Whether a PNG's chunks lie within the stream and its image data could hold the pixels its header claims, read
    // from the chunk headers alone; the stream is left after the signature. The PNG reader asks it before libpng
    // allocates anything, and so may any other reader of the same bytes.
    static bool png_claims_fit(gui_stream& stream);
    bool load_xpm(gui_stream& stream);
    // Converts the image in place to RGB or RGBA first; false when the image could not be written whole.
    bool save_png(gui_stream& stream);

    void convert(int32_t format);
    bool blit(int32_t dx, int32_t dy, const gui_image* source, int32_t sx, int32_t sy, int32_t width, int32_t height);
    void fill_white();
    void reset();

    // Null for an unknown format, after reporting it.
    static const gui_image_layout* get_layout(int32_t format);

    uint8_t* get_data() const { return m_pixels; }
    gui_size get_size() const { return m_size; }
    int32_t get_format() const { return m_format; }
    int32_t get_bits_per_pixel() const { return m_bits; }
    bool has_alpha() const { return m_bits == 32; }
    bool has_bitmap() const { return m_bitmap != nullptr; }
    bool has_surface() const { return m_surface != nullptr; }

private:
    void Release();
    void Fail();
    bool Allocate(int32_t width, int32_t height, int32_t bytesPerPixel, bool zeroed);

    // The native bitmap and surface are made on demand by the back-end; the pixels here stay the source.
    std::unique_ptr<uint8_t[], gui_block_release> m_block;
    uint8_t* m_pixels = nullptr;
    void* m_bitmap = nullptr;
    void* m_surface = nullptr;
    int32_t m_format = GUI_IMAGE_NONE;
    int32_t m_bits = 0;
    gui_size m_size;

    friend struct gui_image_png;
};

} // namespace Toolkit
