// Pictures the toolkit's reader refuses go through FreeImage, bounded: the size is read before the pixels are, and a
// format whose FreeImage reader faults on damaged input is not read at all.
#include "API/GUI/RFImage.h"

#include "API/GUI/FreeImageLibrary.h"
#include "Toolkit/Image.h"
#include "Toolkit/ImageStream.h"

#include <cstring>
#include <functional>
#include <mutex>

namespace GUI {

namespace {

void InitialiseFreeImage()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (LoadFreeImage())
            FreeImage_Initialise(FALSE);
    });
}

// The first frame's size from a GIF's image descriptor, which is what FreeImage allocates; false when not found.
bool PeekGifSize(const uint8_t* data, size_t size, int64_t& width, int64_t& height)
{
    if (size < 13 || std::memcmp(data, "GIF", 3) != 0)
        return false;
    size_t at = 13;
    if (data[10] & 0x80)
        at += size_t(3) << ((data[10] & 7) + 1);
    while (at < size) {
        if (data[at] == 0x2c) {
            if (at + 9 > size)
                return false;
            width = data[at + 5] | (data[at + 6] << 8);
            height = data[at + 7] | (data[at + 8] << 8);
            return true;
        }
        if (data[at] != 0x21 || at + 2 > size)
            return false;
        at += 2;
        // Sub-blocks up to the empty one.
        while (at < size && data[at] != 0)
            at += size_t(data[at]) + 1;
        ++at;
    }
    return false;
}

// Formats whose FreeImage reader reads past its buffer on damaged input: the toolkit recognises them and leaves them
// empty, and they go no further.
bool IsRefused(FREE_IMAGE_FORMAT format)
{
    return format == FIF_XPM;
}

uint32_t LittleEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Whether the pixels a BMP's header claims can lie in the file: uncompressed rows all there (the last one may lack its
// padding), run-length codes at most 255 pixels for two bytes.
bool BmpRowsFit(const uint8_t* data, size_t size)
{
    if (size < 30)
        return false;
    const uint64_t offset = LittleEndian32(data + 10);
    const uint32_t header = LittleEndian32(data + 14);
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bits = 0;
    uint32_t compression = 0;
    if (header == 12) {
        width = data[18] | data[19] << 8;
        height = data[20] | data[21] << 8;
        bits = uint32_t(data[24] | data[25] << 8);
    } else {
        if (size < 34)
            return false;
        width = int32_t(LittleEndian32(data + 18));
        height = int32_t(LittleEndian32(data + 22));
        bits = uint32_t(data[28] | data[29] << 8);
        compression = LittleEndian32(data + 30);
    }
    if (width <= 0 || height == 0 || offset > size)
        return false;
    const int64_t rows = height < 0 ? -height : height;
    const int64_t held = int64_t(size - offset);
    if (compression == 1 || compression == 2)
        return width * rows <= held * 128;
    if (compression != 0 && compression != 3)
        return true;
    const int64_t rowBytes = (width * bits + 7) / 8;
    const int64_t stride = (width * bits + 31) / 32 * 4;
    return stride * (rows - 1) + rowBytes <= held;
}

// The formats the toolkit reads itself have its bounds of the data here too: a PNG's chunks within the file and its
// image data enough for its pixels, a BMP's rows in the file. A picture the toolkit refused for a larger size than it
// reads still comes here, so the checks are made again before FreeImage allocates.
bool ClaimsFitData(FREE_IMAGE_FORMAT format, const uint8_t* data, size_t size)
{
    if (format == FIF_PNG) {
        if (size < 8 || size > size_t(INT32_MAX))
            return false;
        Toolkit::gui_memory_stream stream(const_cast<uint8_t*>(data), int32_t(size));
        return Toolkit::gui_image::png_claims_fit(stream);
    }
    if (format == FIF_BMP)
        return BmpRowsFit(data, size);
    return true;
}

// Formats whose reader allocates a fixed size whatever the data says.
bool HasFixedSize(FREE_IMAGE_FORMAT format)
{
    return format == FIF_KOALA;
}

using Loader = std::function<FIBITMAP*(int flags)>;

// Loads a picture only when its size is known to fit the bound first: from a header-only load, or from the GIF
// header. Formats whose size cannot be read before decoding are refused.
FIBITMAP* LoadBounded(FREE_IMAGE_FORMAT format, const Loader& load, const uint8_t* data, size_t size)
{
    if (format == FIF_UNKNOWN || IsRefused(format) || !FreeImage_FIFSupportsReading(format)
        || (data && !ClaimsFitData(format, data, size)))
        return nullptr;
    if (FreeImage_FIFSupportsNoPixels(format)) {
        FIBITMAP* header = load(FIF_LOAD_NOPIXELS);
        if (!header)
            return nullptr;
        const bool fits = RFImage::FitsRasterBound(FreeImage_GetWidth(header), FreeImage_GetHeight(header));
        FreeImage_Unload(header);
        if (!fits)
            return nullptr;
    } else if (format == FIF_GIF) {
        int64_t width = 0;
        int64_t height = 0;
        if (!data || !PeekGifSize(data, size, width, height) || !RFImage::FitsRasterBound(width, height))
            return nullptr;
    } else if (!HasFixedSize(format)) {
        return nullptr;
    }
    FIBITMAP* bitmap = load(0);
    if (bitmap && !RFImage::FitsRasterBound(FreeImage_GetWidth(bitmap), FreeImage_GetHeight(bitmap))) {
        FreeImage_Unload(bitmap);
        return nullptr;
    }
    return bitmap;
}

// Every picture arrives as 32-bit BGRA, rows top to bottom.
RFImage::Raster ToRaster(FIBITMAP* bitmap)
{
    if (!bitmap)
        return {};
    if (FreeImage_GetImageType(bitmap) != FIT_BITMAP) {
        FIBITMAP* standard = FreeImage_ConvertToType(bitmap, FIT_BITMAP, TRUE);
        FreeImage_Unload(bitmap);
        bitmap = standard;
        if (!bitmap)
            return {};
    }
    const int32_t width = int32_t(FreeImage_GetWidth(bitmap));
    const int32_t height = int32_t(FreeImage_GetHeight(bitmap));
    auto raster = std::make_shared<Toolkit::gui_image>(width, height, Toolkit::GUI_IMAGE_BGRA32);
    if (!raster->get_data()) {
        FreeImage_Unload(bitmap);
        return {};
    }
    std::memset(raster->get_data(), 0, size_t(width) * size_t(height) * 4);
    FreeImage_ConvertToRawBits(raster->get_data(), bitmap, width * 4, 32, 0xFF0000, 0xFF00, 0xFF, TRUE);
    FreeImage_Unload(bitmap);
    return raster;
}

} // namespace

bool RFImage::FitsRasterBound(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= INT32_MAX / 4 && height <= INT32_MAX / 4
        && width * height * 4 <= kMaxRasterBytes;
}

RFImage::Raster RFImage::DecodeFreeImageMemory(const uint8_t* data, size_t size)
{
    if (!data || size == 0 || size > size_t(UINT32_MAX))
        return {};
    InitialiseFreeImage();
    auto* bytes = const_cast<BYTE*>(data);
    FIMEMORY* probe = FreeImage_OpenMemory(bytes, DWORD(size));
    if (!probe)
        return {};
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(probe, 0);
    FreeImage_CloseMemory(probe);
    const Loader load = [&](int flags) -> FIBITMAP* {
        FIMEMORY* memory = FreeImage_OpenMemory(bytes, DWORD(size));
        if (!memory)
            return nullptr;
        FIBITMAP* bitmap = FreeImage_LoadFromMemory(format, memory, flags);
        FreeImage_CloseMemory(memory);
        return bitmap;
    };
    return ToRaster(LoadBounded(format, load, data, size));
}

} // namespace GUI
