// QR symbols through qrcodegen, painted straight into the toolkit's pixel image.
#include "API/QRCode/QRSymbol.h"

#include "Toolkit/Image.h"

#include <qrcodegen/qrcodegen.hpp>

#include <algorithm>
#include <cstring>
#include <exception>

namespace QRCode {

namespace {

// The module of the symbol that a pixel samples: the cell of the grid (symbol plus border, cells wide) it falls
// into, less one, so that -1 and cells - 2 are the border. The product is formed before the division, in 64 bits
// so that no image size overflows it.
int32_t GridModule(int32_t pixel, int32_t pixels, int32_t cells)
{
    return int32_t(int64_t(cells) * pixel / pixels) - 1;
}

} // namespace

bool Symbol::Encode(const String& text, Symbol& symbol, String& error)
{
    try {
        // The encoder takes a zero-terminated text: it ends at the first zero byte.
        const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText(text.c_str(), qrcodegen::QrCode::Ecc::LOW);
        symbol.m_size = code.getSize();
        symbol.m_modules.assign(size_t(symbol.m_size) * size_t(symbol.m_size), 0);
        for (int32_t y = 0; y < symbol.m_size; ++y) {
            for (int32_t x = 0; x < symbol.m_size; ++x)
                symbol.m_modules[size_t(y) * size_t(symbol.m_size) + size_t(x)] = code.getModule(x, y) ? 1 : 0;
        }
        return true;
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}

bool Symbol::IsDark(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_size || y >= m_size)
        return false;
    return m_modules[size_t(y) * size_t(m_size) + size_t(x)] != 0;
}

void PaintSymbol(const Symbol& symbol, Toolkit::gui_image& image)
{
    const Toolkit::gui_size size = image.get_size();
    const int32_t width = size.width;
    const int32_t height = size.height;
    const Toolkit::gui_image_layout* layout = Toolkit::gui_image::get_layout(image.get_format());
    uint8_t* pixels = image.get_data();
    if (!layout || !pixels || width <= 0 || height <= 0)
        return;
    const int32_t cells = symbol.Size() + 2;
    const size_t bytesPerPixel = size_t(layout->bits / 8);
    // Each pixel column and row samples one grid cell; working them out once keeps the cost at one test per pixel.
    std::vector<int32_t> columns(static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x)
        columns[size_t(x)] = GridModule(x, width, cells);
    for (int32_t y = 0; y < height; ++y) {
        const int32_t row = GridModule(y, height, cells);
        uint8_t* pixel = pixels + size_t(y) * size_t(width) * bytesPerPixel;
        for (int32_t x = 0; x < width; ++x, pixel += bytesPerPixel) {
            std::memset(pixel, symbol.IsDark(columns[size_t(x)], row) ? 0 : 255, bytesPerPixel);
            if (layout->alpha >= 0)
                pixel[layout->alpha / 8] = 255;
        }
    }
}

EncodedPixels EncodeToPixels(const String& text, int32_t width, int32_t height)
{
    EncodedPixels result;
    Symbol symbol;
    if (!Symbol::Encode(text, symbol, result.error))
        return result;
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width > Toolkit::gui_image::max_dimension || height > Toolkit::gui_image::max_dimension) {
        result.error = "Image size out of range: " + std::to_string(width) + " x " + std::to_string(height);
        return result;
    }
    auto image = std::make_unique<Toolkit::gui_image>();
    if (!image->create(width, height, Toolkit::GUI_IMAGE_RGB24)) {
        result.error = "Image size out of range: " + std::to_string(width) + " x " + std::to_string(height);
        return result;
    }
    image->fill_white();
    PaintSymbol(symbol, *image);
    result.image = std::move(image);
    return result;
}

} // namespace QRCode
