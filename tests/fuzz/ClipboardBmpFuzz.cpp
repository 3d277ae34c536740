// The clipboard's bitmap paste: every size in the header is checked against the bytes that came.
#include "FuzzSupport.h"

#include "API/GUI/Clipboard.h"
#include "API/GUI/RFImage.h"
#include "API/Root/resources/Image.h"
#include "Toolkit/Image.h"

#include <string>

// An image must come back for every input, even bytes that are no bitmap: a null result traps, and
// so does a size that disagrees with the decoded pixels.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    if (size > (1 << 20))
        return 0;
    const std::string file(reinterpret_cast<const char*>(data), size);
    QEN::StrongPtr<Root::Image> image = GUI::Clipboard::ImageFromBmp(file);
    if (!image)
        __builtin_trap();
    if (QEN::StrongPtr<GUI::RFImage> format = image->FindFormatAs<GUI::RFImage>()) {
        const Toolkit::gui_size pixels
            = format->RasterImage ? format->RasterImage->get_size() : Toolkit::gui_size(0, 0);
        // A missing raster counts as 0 by 0, so an image claiming 3 by 2 without pixels traps,
        // while one with no area passes.
        if (image->Width * image->Height > 0 && (pixels.width != image->Width || pixels.height != image->Height))
            __builtin_trap();
    }
    return 0;
}
