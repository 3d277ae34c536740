// PNG reading and writing of the pixel image through libpng and the toolkit's streams.
#include "Toolkit/Image.h"

#include "Toolkit/App.h"
#include "Toolkit/ImageStream.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace Toolkit {

// libpng leaves by longjmp. Everything that must be freed lives in a PngJob owned by the caller of the
// function that sets the jump point, so no C++ object is skipped and the error path frees it all.
struct gui_image_png {
    struct Job {
        gui_stream* stream = nullptr;
        png_structp png = nullptr;
        png_infop info = nullptr;
        bool write = false;
        std::unique_ptr<uint8_t[]> block;
        std::vector<png_bytep> rows;

        ~Job()
        {
            if (write)
                png_destroy_write_struct(&png, &info);
            else
                png_destroy_read_struct(&png, &info, nullptr);
        }
    };

    enum class Outcome { Done, Failed, Refused };

    static Outcome Read(gui_image& image, Job& job);
    static bool Write(gui_image& image, Job& job, int colorType);
};

namespace {

constexpr const char* g_readFailed = "Could not read PNG image.";
constexpr const char* g_writeFailed = "Could not write PNG image.";

void Error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void Warning(png_structp, png_const_charp) { }

// A short read or write is an error: libpng would otherwise decode or emit garbage.
void ReadData(png_structp png, png_bytep data, size_t length)
{
    auto* stream = static_cast<gui_stream*>(png_get_io_ptr(png));
    if (length > size_t(INT32_MAX) || stream->read(data, int32_t(length)) != int32_t(length))
        png_error(png, "short read");
}

void WriteData(png_structp png, png_bytep data, size_t length)
{
    auto* stream = static_cast<gui_stream*>(png_get_io_ptr(png));
    if (length > size_t(INT32_MAX) || stream->write(data, int32_t(length)) != int32_t(length))
        png_error(png, "short write");
}

// libpng's default flush treats the I/O pointer as a FILE; our streams need no flushing here.
void FlushData(png_structp) { }

uint32_t BigEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// Deflate gives at most 258 bytes for a code of two bits: no stream inflates to more than this many times its size.
constexpr uint64_t kMostInflation = 1032;
// What libpng may allocate for one ancillary chunk, a compressed text or profile inflated included.
constexpr png_alloc_size_t kMostChunkBytes = png_alloc_size_t(16) << 20;

} // namespace

// Walks the chunk headers after the signature, before libpng allocates for any of them: a chunk whose length runs past
// the end of the stream, or a header whose pixels its image data could not hold even at deflate's best, is refused.
bool gui_image::png_claims_fit(gui_stream& stream)
{
    const int64_t size = stream.size();
    int64_t at = 8;
    uint64_t imageData = 0;
    uint64_t leastRaw = 0;
    bool fits = true;
    while (at + 8 <= size) {
        uint8_t header[8];
        if (stream.seek(int32_t(at)) != int32_t(at) || stream.read(header, 8) != 8)
            break;
        const uint32_t length = BigEndian32(header);
        // The data and its CRC follow the header; a cut-off last chunk is libpng's to report.
        if (length > 0x7FFFFFFFu || at + 8 + int64_t(length) + 4 > size) {
            fits = false;
            break;
        }
        if (std::memcmp(header + 4, "IHDR", 4) == 0 && length >= 13) {
            uint8_t fields[13];
            if (stream.read(fields, 13) != 13)
                break;
            const uint64_t width = BigEndian32(fields);
            const uint64_t height = BigEndian32(fields + 4);
            const int channels = fields[9] == 2 ? 3 : fields[9] == 4 ? 2 : fields[9] == 6 ? 4 : 1;
            // The pixels' own bytes, without the rows' filter bytes: less than any stream holding them inflates to.
            const uint64_t rowBytes = (width * uint64_t(channels) * fields[8] + 7) / 8;
            leastRaw = height != 0 && rowBytes > UINT64_MAX / height ? UINT64_MAX : rowBytes * height;
        } else if (std::memcmp(header + 4, "IDAT", 4) == 0) {
            imageData += length;
        } else if (std::memcmp(header + 4, "IEND", 4) == 0) {
            break;
        }
        at += 8 + int64_t(length) + 4;
    }
    if (fits && leastRaw > 0 && leastRaw / kMostInflation >= imageData)
        fits = false;
    stream.seek(8);
    return fits;
}

gui_image_png::Outcome gui_image_png::Read(gui_image& image, Job& job)
{
    if (setjmp(png_jmpbuf(job.png)))
        return Outcome::Failed;

    png_set_read_fn(job.png, job.stream, ReadData);
    png_set_sig_bytes(job.png, 8);
    png_set_chunk_malloc_max(job.png, kMostChunkBytes);
    png_read_info(job.png, job.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(job.png, job.info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    image.m_bits = depth;

    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(job.png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand(job.png);
    if (png_get_valid(job.png, job.info, PNG_INFO_tRNS))
        png_set_expand(job.png);
    if (depth == 16)
        png_set_strip_16(job.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(job.png);
    // One png_read_image call fills interlaced images only with the passes switched on.
    png_set_interlace_handling(job.png);
    png_read_update_info(job.png, job.info);
    png_get_IHDR(job.png, job.info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);

    if (width > uint32_t(gui_image::max_dimension) || height > uint32_t(gui_image::max_dimension)) {
        gui_app::report_error("Unsupported image dimensions.");
        return Outcome::Refused;
    }
    int32_t format = 0;
    if (colorType == PNG_COLOR_TYPE_RGB) {
        image.m_bits = depth * 3;
        format = GUI_IMAGE_RGB24;
    } else if (colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
        image.m_bits = depth * 4;
        format = GUI_IMAGE_RGBA32;
    } else {
        gui_app::report_error("Unsupported image color type.");
        return Outcome::Refused;
    }
    image.m_size = gui_size(int32_t(width), int32_t(height));

    size_t rowBytes = png_get_rowbytes(job.png, job.info);
    if (rowBytes != size_t(width) * size_t(image.m_bits / 8))
        return Outcome::Failed;
    job.block = std::make_unique_for_overwrite<uint8_t[]>(rowBytes * height + 128);
    // Rows start 128-byte aligned inside the over-allocated block.
    uintptr_t address = reinterpret_cast<uintptr_t>(job.block.get());
    uint8_t* pixels = job.block.get() + ((address & ~uintptr_t(127)) + 128 - address);
    job.rows.resize(height);
    for (png_uint_32 i = 0; i < height; ++i)
        job.rows[i] = pixels + i * rowBytes;
    png_read_image(job.png, job.rows.data());

    image.m_block = std::move(job.block);
    image.m_pixels = pixels;
    image.m_format = format;
    return Outcome::Done;
}

bool gui_image::load_png(gui_stream& stream)
{
    Release();
    m_format = GUI_IMAGE_NONE;
    png_byte signature[8] = {};
    gui_image_png::Job job;
    job.stream = &stream;
    if (stream.read(signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0 || !png_claims_fit(stream)
        || !(job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning))
        || !(job.info = png_create_info_struct(job.png))) {
        gui_app::report_error(g_readFailed);
        return false;
    }
    gui_image_png::Outcome outcome;
    try {
        outcome = gui_image_png::Read(*this, job);
    } catch (const std::bad_alloc&) {
        outcome = gui_image_png::Outcome::Failed;
    }
    if (outcome == gui_image_png::Outcome::Done)
        return true;
    if (outcome == gui_image_png::Outcome::Failed)
        gui_app::report_error(g_readFailed);
    Fail();
    return false;
}

bool gui_image_png::Write(gui_image& image, Job& job, int colorType)
{
    if (setjmp(png_jmpbuf(job.png)))
        return false;

    png_set_write_fn(job.png, job.stream, WriteData, FlushData);
    png_set_IHDR(job.png, job.info, png_uint_32(image.m_size.width), png_uint_32(image.m_size.height), 8, colorType,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(job.png, job.info);
    size_t rowBytes = png_get_rowbytes(job.png, job.info);
    job.rows.resize(size_t(image.m_size.height));
    for (size_t i = 0; i < job.rows.size(); ++i)
        job.rows[i] = image.m_pixels + i * rowBytes;
    png_write_image(job.png, job.rows.data());
    png_write_end(job.png, nullptr);
    return true;
}

bool gui_image::save_png(gui_stream& stream)
{
    // libpng refuses empty images; an image without pixels has nothing to write.
    if (!m_pixels || m_format == GUI_IMAGE_NONE || m_size.width <= 0 || m_size.height <= 0) {
        gui_app::report_error(g_writeFailed);
        return false;
    }
    gui_image_png::Job job;
    job.stream = &stream;
    job.write = true;
    if (!(job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning))
        || !(job.info = png_create_info_struct(job.png))) {
        gui_app::report_error(g_writeFailed);
        return false;
    }
    bool alpha = m_bits == 32;
    convert(alpha ? GUI_IMAGE_RGBA32 : GUI_IMAGE_RGB24);
    bool written = false;
    try {
        written = gui_image_png::Write(*this, job, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
    } catch (const std::bad_alloc&) {
    }
    if (!written)
        gui_app::report_error(g_writeFailed);
    return written;
}

} // namespace Toolkit
