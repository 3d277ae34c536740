// Blank images, loading by signature, the BMP reader, pixel-format conversion and rectangle copies.
#include "Toolkit/Image.h"

#include "Toolkit/App.h"
#include "Toolkit/ImageStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace Toolkit {

namespace {

// Fills one pixel block from a size or a stream, then reorders its channels or copies rectangles
// between images; rows follow each other without padding. Loading picks a reader by the stream's
// first bytes, and the BMP reader checks header, dimensions and file length before it asks for
// memory. Blank images and BMP files share one allocation step, which sets pixels and size
// together; the caller sets the format after it. A refused create or load ends with format 0 and a
// null pixel pointer, and later conversions and copies test for these.
constexpr gui_image_layout g_layouts[] = {
    { 24, -8, 0, 8, 16 },
    { 24, -8, 16, 8, 0 },
    { 32, 24, 0, 8, 16 },
    { 32, 24, 16, 8, 0 },
};

uint32_t ReadU32(const uint8_t* bytes)
{
    // Little-endian, whatever the host's order. Each byte is widened first, as shifting a promoted
    // int of 128 or more by 24 would leave the signed range.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint16_t ReadU16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}

} // namespace

gui_image::gui_image()
{
    reset();
}

gui_image::gui_image(int32_t width, int32_t height, int32_t format)
{
    // The result is dropped here: after a refusal the caller sees format 0 and null data.
    create(width, height, format);
}

gui_image::gui_image(gui_stream& stream)
{
    load(stream);
}

gui_image::~gui_image() = default;

const gui_image_layout* gui_image::get_layout(int32_t format)
{
    if (format < GUI_IMAGE_RGB24 || format > GUI_IMAGE_BGRA32) {
        gui_app::report_error("Unknown image format.");
        return nullptr;
    }
    // Formats count from 1 and the table from 0, so its rows must stay in the order of the format
    // enum.
    return &g_layouts[format - 1];
}

void gui_image::reset()
{
    // Size and bit count keep their old values; only the null pixel pointer and format 0 mark the
    // image as empty.
    m_block.reset();
    m_pixels = nullptr;
    m_bitmap = nullptr;
    m_surface = nullptr;
    m_format = GUI_IMAGE_NONE;
}

void gui_image::Release()
{
    m_block.reset();
    m_pixels = nullptr;
}

void gui_image::Fail()
{
    Release();
    m_format = GUI_IMAGE_NONE;
}

// Sizes come from files and scripts: the byte count is formed in 64 bits and an allocation that
// cannot be had is a refused image, not an exception out of the toolkit.
void gui_block_release::operator()(uint8_t* block) const
{
    // Must match how the block was made: calloc pairs with free, new[] with delete[].
    if (zeroed)
        std::free(block);
    else
        delete[] block;
}

bool gui_image::Allocate(int32_t width, int32_t height, int32_t bytesPerPixel, bool zeroed)
{
    if (width < 0 || height < 0) {
        gui_app::report_error("Unsupported image dimensions.");
        return false;
    }
    // Two sides of at most 2^31 - 1 and four bytes a pixel stay below 2^64, so a 64-bit size_t
    // cannot wrap.
    size_t bytes = size_t(width) * size_t(height) * size_t(bytesPerPixel);
    if (zeroed) {
        // At least one byte: an empty image still has a block, as new[] gives one.
        auto* block = static_cast<uint8_t*>(std::calloc(std::max<size_t>(bytes, 1), 1));
        if (!block) {
            gui_app::report_error("Unsupported image dimensions.");
            return false;
        }
        // The deleter moves in with the block, so one from calloc replaces whatever the previous
        // block used.
        m_block = std::unique_ptr<uint8_t[], gui_block_release>(block, gui_block_release(true));
    } else {
        try {
            // The default deleter converts to one with zeroed false, so this block goes back
            // through delete[].
            m_block = std::make_unique_for_overwrite<uint8_t[]>(bytes);
        } catch (const std::bad_alloc&) {
            gui_app::report_error("Unsupported image dimensions.");
            return false;
        }
    }
    m_pixels = m_block.get();
    m_size = gui_size(width, height);
    return true;
}

bool gui_image::create(int32_t width, int32_t height, int32_t format, bool zeroed)
{
    // The old pixels go before the new ones are requested, so a failed create does not bring the
    // former image back.
    reset();
    const gui_image_layout* layout = get_layout(format);
    if (!layout || !Allocate(width, height, layout->bits / 8, zeroed)) {
        Fail();
        return false;
    }
    m_format = format;
    m_bits = layout->bits;
    return true;
}

void gui_image::fill_white()
{
    // Filling every byte needs no look at the channel order, and makes a 32-bit image opaque as
    // well.
    if (m_pixels)
        std::memset(m_pixels, 255, size_t(m_size.width) * size_t(m_size.height) * size_t(m_bits / 8));
}

// ---- Loading --------------------------------------------------------------------------------------------------------

bool gui_image::load(gui_stream& stream)
{
    reset();
    std::string head = gui_stream::read_string(stream, 9);
    // The readers start from the signature themselves, so the bytes read for the test are given
    // back.
    stream.seek(0);
    if (head.size() >= 2 && head.compare(0, 2, "BM") == 0)
        return load_bmp(stream);
    if (head.size() >= 4 && head.compare(0, 4, "\x89PNG") == 0)
        return load_png(stream);
    if (head == "/* XPM */")
        return load_xpm(stream);
    gui_app::report_error("Unknown file format.");
    return false;
}

bool gui_image::load_xpm(gui_stream&)
{
    // Recognised so that callers fall back to their own decoder without a message.
    return false;
}

bool gui_image::load_bmp(gui_stream& stream)
{
    constexpr int32_t headerBytes = 14 + 40;
    uint8_t header[headerBytes] = {};
    // A short read leaves zeros behind and is reported only after the type test, so a cut-off file
    // starting with BM counts as a bad header, not a wrong type.
    bool complete = stream.read(header, headerBytes) == headerBytes;
    if (ReadU16(header) != 0x4D42) {
        gui_app::report_error("Invalid bitmap type.");
        Fail();
        return false;
    }
    uint32_t dataOffset = ReadU32(header + 10);
    int32_t width = int32_t(ReadU32(header + 18));
    int32_t height = int32_t(ReadU32(header + 22));
    int32_t bitCount = ReadU16(header + 28);
    m_size = gui_size(width, height);

    // The offset is unsigned in the file but seek takes a signed one: anything above INT32_MAX
    // would turn negative in the cast.
    if (!complete || dataOffset > uint32_t(INT32_MAX) || stream.seek(int32_t(dataOffset)) != int32_t(dataOffset)) {
        gui_app::report_error("Incorrect header information.");
        Fail();
        return false;
    }
    m_bits = bitCount;
    if (bitCount != 24 && bitCount != 32) {
        gui_app::report_error("Unsupported bit count.");
        Fail();
        return false;
    }
    // A negative height marks rows stored top-down.
    bool topDown = height < 0;
    // The absolute value of INT32_MIN does not fit in 32 bits; 0 stands in and is refused by the
    // next test.
    int32_t rows = height == INT32_MIN ? 0 : std::abs(height);
    if (width <= 0 || width > max_dimension || rows == 0 || rows > max_dimension) {
        gui_app::report_error("Unsupported image dimensions.");
        Fail();
        return false;
    }
    int32_t bytesPerPixel = bitCount / 8;
    // The rows must be in the file before their block is allocated (the last one may lack its padding).
    const int64_t rowStride = (int64_t(width) * bytesPerPixel + 3) / 4 * 4;
    // For 5 pixels by 3 rows at 24 bits, a row is 15 bytes and its stride 16, so 16 * 2 + 15 = 47
    // bytes must follow the offset.
    if (int64_t(stream.size()) - int64_t(dataOffset) < rowStride * (rows - 1) + int64_t(width) * bytesPerPixel) {
        gui_app::report_error("Incorrect header information.");
        Fail();
        return false;
    }
    if (!Allocate(width, rows, bytesPerPixel, false)) {
        Fail();
        return false;
    }
    int32_t rowBytes = width * bytesPerPixel;
    // Bytes up to the next multiple of four: 15 give 3 - 18 % 4 = 1, and 12 give 3 - 15 % 4 = 0.
    int32_t padding = 3 - ((rowBytes + 3) % 4);
    for (int32_t row = 0; row < rows; ++row) {
        // Bottom-up files store the last row first: of 3 rows, the first one read lands in row 2.
        int32_t target = topDown ? row : rows - 1 - row;
        if (stream.read(m_pixels + size_t(target) * rowBytes, rowBytes) != rowBytes) {
            gui_app::report_error("Incorrect header information.");
            Fail();
            return false;
        }
        stream.seek_from(padding, 1);
    }
    m_format = bitCount == 24 ? GUI_IMAGE_BGR24 : GUI_IMAGE_BGRA32;
    return true;
}

// ---- Conversion and copies ------------------------------------------------------------------------------------------

void gui_image::convert(int32_t format)
{
    if (format == m_format)
        return;
    const gui_image_layout* from = get_layout(m_format);
    const gui_image_layout* to = get_layout(format);
    if (!from || !to)
        return;
    size_t s = from->bits / 8;
    size_t d = to->bits / 8;
    size_t n = size_t(m_size.width) * size_t(m_size.height);
    // Not the start of the block: a PNG load places its pixels at an aligned address further in.
    uint8_t* pixels = m_pixels;
    // Growing needs a second block, since 4-byte targets written in place would overwrite 3-byte
    // sources not yet read. If it cannot be had, the image keeps its old format and pixels.
    if (d > s) {
        std::unique_ptr<uint8_t[]> block;
        try {
            block = std::make_unique_for_overwrite<uint8_t[]>(n * d);
        } catch (const std::bad_alloc&) {
            gui_app::report_error("Unsupported image dimensions.");
            return;
        }
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* source = pixels + i * s;
            uint8_t* target = block.get() + i * d;
            target[to->red / 8] = source[from->red / 8];
            target[to->green / 8] = source[from->green / 8];
            target[to->blue / 8] = source[from->blue / 8];
            // Only a 32-bit target gets here, so the shift is 24 and not the -8 of a missing
            // alpha, which would index byte -1.
            target[to->alpha / 8] = 255;
        }
        m_block = std::move(block);
        m_pixels = m_block.get();
    } else if (d == s) {
        // Different formats of equal size differ only in the places of red and blue; green and
        // alpha stay put.
        for (size_t i = 0; i < n; ++i)
            std::swap(pixels[i * s + from->red / 8], pixels[i * s + from->blue / 8]);
    } else {
        // Front to back is safe in place: each 3-byte target ends before its 4-byte source begins to be read.
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* source = pixels + i * s;
            // All three are read before any write, as the first pixels overlap their own targets:
            // from RGBA to BGR, red goes to byte 2, where blue still lies.
            uint8_t red = source[from->red / 8], green = source[from->green / 8], blue = source[from->blue / 8];
            uint8_t* target = pixels + i * d;
            target[to->red / 8] = red;
            target[to->green / 8] = green;
            target[to->blue / 8] = blue;
        }
    }
    m_bits = to->bits;
    m_format = format;
}

bool gui_image::blit(
    int32_t dx, int32_t dy, const gui_image* source, int32_t sx, int32_t sy, int32_t width, int32_t height)
{
    if (!m_pixels) {
        gui_app::report_error("No destination image.");
        return false;
    }
    if (!source || !source->m_pixels) {
        gui_app::report_error("No source image.");
        return false;
    }
    // Equal formats mean equal pixel size and channel order, so rows can be copied as raw bytes.
    if (source->m_format != m_format) {
        gui_app::report_error("Image formats do not match to blit.");
        return false;
    }
    // Edges are summed in 64 bits so that huge or negative extents cannot wrap into range.
    auto outside = [&](int64_t x, int64_t y, gui_size size) {
        // Nothing is clipped: at x 90 in a width of 100, 10 columns pass and 11 refuse the whole
        // copy. A zero extent passes and copies nothing.
        return x < 0 || y < 0 || width < 0 || height < 0 || x + width > size.width || y + height > size.height;
    };
    if (outside(sx, sy, source->m_size)) {
        gui_app::report_error("Invalid source blit co-ordinates.");
        return false;
    }
    if (outside(dx, dy, m_size)) {
        gui_app::report_error("Invalid destination blit co-ordinates.");
        return false;
    }
    size_t bytes = size_t(m_bits / 8);
    size_t count = size_t(width) * bytes;
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* from = source->m_pixels + (size_t(sy + row) * source->m_size.width + sx) * bytes;
        uint8_t* to = m_pixels + (size_t(dy + row) * m_size.width + dx) * bytes;
        // The source may be this same image, where the two spans of a row can overlap; memcpy
        // would not allow that.
        std::memmove(to, from, count);
    }
    return true;
}

} // namespace Toolkit
