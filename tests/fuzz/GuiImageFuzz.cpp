// The image format's readers beyond the toolkit's: FreeImage within the raster bound, and the SVG stand-in, whose
// pictures are also drawn when small.
#include "FuzzSupport.h"

#include "API/GUI/RFImage.h"
#include "Support/svg/Svg.h"
#include "Toolkit/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    if (size > (1 << 20))
        return 0;
    // The same bytes go to both readers: a null raster just moves on to the SVG parse, while a
    // decoded one must be BGRA32 with pixel data.
    if (GUI::RFImage::Raster raster = GUI::RFImage::DecodeFreeImageMemory(data, size)) {
        if (raster->get_format() != Toolkit::GUI_IMAGE_BGRA32 || !raster->get_data())
            __builtin_trap();
    }
    Support::Svg::NSVGimage* svg = Support::Svg::nsvgParse(reinterpret_cast<const char*>(data), size, "px", 96.0f);
    if (svg && svg->hasShapes && svg->width > 0.0f && svg->height > 0.0f) {
        // Capped as a float before the cast, since converting a value beyond int's range is
        // undefined: a width of 0.3 gives 1, 1e20 gives 64.
        const int w = std::min(64, int(std::ceil(std::min(svg->width, 64.0f))));
        const int h = std::min(64, int(std::ceil(std::min(svg->height, 64.0f))));
        std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
        // Made once and reused by later inputs.
        static Support::Svg::NSVGrasterizer* rasterizer = Support::Svg::nsvgCreateRasterizer();
        // At scale 1, a larger picture is cut off at 64 pixels, not shrunk.
        Support::Svg::nsvgRasterize(rasterizer, svg, 0.0f, 0.0f, 1.0f, pixels.data(), w, h, w * 4);
    }
    Support::Svg::nsvgDelete(svg);
    return 0;
}
