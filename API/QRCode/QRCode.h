// The QRCode module's image maker: a text's QR symbol as a new image of the requested pixel size.
#pragma once

#include "API/Root/resources/Image.h"
#include "Base/Ptr.h"
#include "Base/String.h"

#include <cstdint>

namespace QRCode {

// Black modules on opaque white, a one-module light border, the grid stretched over the whole image; a 24-bit
// raster held by the image's GUI::RFImage format. Null, with the encoder's text in error, when the text does not fit
// the largest symbol or the size is beyond the image limit. A width or height of 0 or less gives an image of that
// size without pixels.
QEN::StrongPtr<Root::Image> EncodeToImage(const String& text, int32_t width, int32_t height, String* error = nullptr);

} // namespace QRCode
