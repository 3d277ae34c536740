// A NanoSVG-shaped picture reader and rasterizer over librsvg and Cairo: the handful of calls the image format makes.
#pragma once

#include <cstddef>

namespace Support::Svg {

struct NSVGimage {
    // The picture's size in pixels at the dots per inch it was parsed with.
    float width = 0.0f;
    float height = 0.0f;
    // False when the picture draws nothing (no visible shape, or only elements the reader leaves out).
    bool hasShapes = false;
    // The parsed document (an RsvgHandle).
    void* document = nullptr;
};

struct NSVGrasterizer;

// Only "px" is known as the unit; other unit names read as pixels too. Null when the data is not a picture.
NSVGimage* nsvgParseFromFile(const char* filename, const char* units, float dpi);
// Data held in memory has no base file, so it can load nothing that lies beside it.
NSVGimage* nsvgParse(const char* data, size_t length, const char* units, float dpi);
void nsvgDelete(NSVGimage* image);

NSVGrasterizer* nsvgCreateRasterizer();
void nsvgDeleteRasterizer(NSVGrasterizer* rasterizer);
// Draws the picture scaled and moved into an RGBA buffer (bytes R, G, B, A, not premultiplied) of w x h pixels
// whose rows are stride bytes apart; every pixel of the buffer is written.
void nsvgRasterize(NSVGrasterizer* rasterizer, NSVGimage* image, float tx, float ty, float scale, unsigned char* dst,
    int w, int h, int stride);

} // namespace Support::Svg
