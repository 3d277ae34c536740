// QR images as GUI image resources: the painted raster handed to a new image's GUI::RFImage format.
#include "API/QRCode/QRCode.h"

#include "API/GUI/RFImage.h"
#include "API/QRCode/QRSymbol.h"
#include "Toolkit/Image.h"

#include <algorithm>
#include <memory>

namespace QRCode {

QEN::StrongPtr<Root::Image> EncodeToImage(const String& text, int32_t width, int32_t height, String* error)
{
    String failure;
    std::shared_ptr<Toolkit::gui_image> raster;
    if (width > 0 && height > 0) {
        EncodedPixels encoded = EncodeToPixels(text, width, height);
        failure = encoded.error;
        raster = std::move(encoded.image);
    } else {
        // Nothing to paint, but a text the encoder refuses is refused at every size.
        Symbol symbol;
        Symbol::Encode(text, symbol, failure);
    }
    if (!failure.empty()) {
        if (error)
            *error = failure;
        return {};
    }
    QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
    image->Width = std::max(width, 0);
    image->Height = std::max(height, 0);
    QEN::StrongPtr<GUI::RFImage> format = GUI::RFImage::Func__New();
    format->RasterImage = raster;
    image->AddFormat(format);
    return image;
}

} // namespace QRCode
