// A text's QR symbol and its painting into a pixel image: black modules on white, a light border of one module,
// the grid stretched over the whole image independently in x and y.
#pragma once

#include "Base/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Toolkit {
class gui_image;
} // namespace Toolkit

namespace QRCode {

class Symbol {
public:
    // Encodes the text up to its first zero byte at error-correction level Low, raised while the data still fits
    // the same version. False, with the encoder's message, when the text does not fit the largest symbol.
    static bool Encode(const String& text, Symbol& symbol, String& error);

    // Modules per side, 21 to 177; 0 before a successful Encode.
    int32_t Size() const { return m_size; }
    // False for any place outside the symbol: the painting's border relies on it.
    bool IsDark(int32_t x, int32_t y) const;

private:
    int32_t m_size = 0;
    std::vector<uint8_t> m_modules;
};

// Writes every pixel of the image (24- or 32-bit, opaque): black for a dark module, white elsewhere.
void PaintSymbol(const Symbol& symbol, Toolkit::gui_image& image);

// A new 24-bit image of the given pixel size with the text's symbol painted; sizes of 0 or less give an empty image
// of that side. Null, with the reason, when the text does not fit a symbol or the size is beyond the image limit.
struct EncodedPixels {
    std::unique_ptr<Toolkit::gui_image> image;
    String error;
};
EncodedPixels EncodeToPixels(const String& text, int32_t width, int32_t height);

} // namespace QRCode
