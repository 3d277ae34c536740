// The SVG stand-in: sizes at 96 dpi, pictures without shapes, refused data, and rasterizations compared with
// rsvg-convert's output (read back with PIL) within a tolerance.
#include "Support/svg/Svg.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Support::Svg;

namespace {

// The folder is made on the first call and shared by all later ones, so the names of files written
// here must differ between tests unless overwriting is meant.
std::string Scratch()
{
    // Removed with what it holds when the program ends.
    static const QENTest::TempFolder folder;
    return folder.Path();
}

std::string WriteSvg(const std::string& name, const std::string& text)
{
    // The stream below is a temporary that closes at the end of its statement, so the file is
    // complete before a caller hands the path to a parser or another program.
    const std::string path = Scratch() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A file that cannot be opened reads as an empty string. The caller notices through its size
// check.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Owns the parsed image, so it is deleted even when an ASSERT leaves the test early. The pointer
// is null for refused data, and nsvgDelete is called with that as well. Do not copy a Parsed: both
// copies would delete the same image.
struct Parsed {
    NSVGimage* image;
    explicit Parsed(NSVGimage* parsed)
        : image(parsed)
    {
    }
    ~Parsed() { nsvgDelete(image); }
};

// The viewBox is half the size in each direction, so one unit is 2 pixels at scale 1 and the
// rectangle covers x 2 to 14 and y 2 to 10. The half-opaque circle overlaps it to exercise
// blending, and the diagonal stroke, 1 pixel wide, exercises edge smoothing.
const char* kPicture = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="16" viewBox="0 0 12 8">
  <rect x="1" y="1" width="6" height="4" fill="#3080c0"/>
  <circle cx="8" cy="4" r="3" fill="#e04020" fill-opacity="0.5"/>
  <path d="M0 8 L12 0" stroke="#008000" stroke-width="0.5"/>
</svg>)";

} // namespace

TEST(SupportSvg, SizesAreInPixelsAt96DotsPerInch)
{
    struct Case {
        const char* attributes;
        float width;
        float height;
    };
    // Bare numbers are pixels, an inch is 96 of them and a point is 96 / 72, so 24pt gives 32.
    // Without width and height the size comes from the viewBox.
    const Case cases[] = {
        { R"(width="10.2" height="20")", 10.2f, 20.0f },
        { R"(width="1in" height="0.5in")", 96.0f, 48.0f },
        { R"(viewBox="0 0 30 40")", 30.0f, 40.0f },
        { R"(width="24pt" height="12")", 32.0f, 12.0f },
    };
    for (const Case& c : cases) {
        // The small rectangle is there for the hasShapes check below.
        const std::string text = std::string("<svg xmlns='http://www.w3.org/2000/svg' ") + c.attributes
            + "><rect width='5' height='5'/></svg>";
        Parsed parsed(nsvgParse(text.data(), text.size(), "px", 96.0f));
        ASSERT_TRUE(parsed.image) << c.attributes;
        EXPECT_NEAR(parsed.image->width, c.width, 1e-3) << c.attributes;
        EXPECT_NEAR(parsed.image->height, c.height, 1e-3) << c.attributes;
        EXPECT_TRUE(parsed.image->hasShapes);
    }
    Parsed fromFile(nsvgParseFromFile(WriteSvg("sized.svg", kPicture).c_str(), "px", 96.0f));
    ASSERT_TRUE(fromFile.image);
    // The width and height attributes win over the viewBox, which would give 12 by 8.
    EXPECT_EQ(fromFile.image->width, 24.0f);
    EXPECT_EQ(fromFile.image->height, 16.0f);
}

TEST(SupportSvg, EmptyPicturesHaveNoShapesAndOtherDataIsRefused)
{
    const std::string empty = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><g/></svg>";
    Parsed parsed(nsvgParse(empty.data(), empty.size(), "px", 96.0f));
    // An empty picture is still a valid one: it parses to an image, unlike the data below, which
    // gives null.
    ASSERT_TRUE(parsed.image);
    EXPECT_FALSE(parsed.image->hasShapes);
    // Text that is no XML, XML with another root element, and no bytes at all.
    for (const std::string& data : { std::string("not xml"), std::string("<html/>"), std::string() }) {
        Parsed refused(nsvgParse(data.data(), data.size(), "px", 96.0f));
        EXPECT_FALSE(refused.image) << data;
    }
    EXPECT_FALSE(nsvgParseFromFile((Scratch() + "/missing.svg").c_str(), "px", 96.0f));
}

TEST(SupportSvg, RasterizationsMatchRsvgConvert)
{
    const std::string path = WriteSvg("picture.svg", kPicture);
    Parsed parsed(nsvgParseFromFile(path.c_str(), "px", 96.0f));
    ASSERT_TRUE(parsed.image);
    NSVGrasterizer* rasterizer = nsvgCreateRasterizer();
    for (float scale : { 1.0f, 2.5f }) {
        // 24 by 16 at scale 1 and 60 by 40 at scale 2.5.
        const int w = int(std::ceil(parsed.image->width * scale));
        const int h = int(std::ceil(parsed.image->height * scale));
        // A stride wider than the row: the gap stays as it was.
        const int stride = w * 4 + 8;
        // The filler shows up writes past a row, and also pixels left unwritten: a transparent one
        // would keep alpha 171 where the reference has 0.
        std::vector<unsigned char> pixels(size_t(stride) * h, 0xab);
        nsvgRasterize(rasterizer, parsed.image, 0.0f, 0.0f, scale, pixels.data(), w, h, stride);

        const std::string png = Scratch() + "/reference.png";
        const std::string raw = png + ".rgba";
        // The first program writes a PNG and the second unpacks it to plain RGBA bytes. Joined by
        // &&, a failure of either gives a non-zero status.
        const std::string command = "rsvg-convert --zoom=" + std::to_string(scale) + " -o '" + png + "' '" + path
            + "' && /usr/bin/python3 -c \"import sys; from PIL import Image; "
              "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\" '"
            + png + "' '" + raw + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string reference = ReadFile(raw);
        // Both renderers must agree on the dimensions, 9600 bytes at scale 2.5, before the loops
        // index into the reference.
        ASSERT_EQ(reference.size(), size_t(w) * h * 4) << scale;
        int worst = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w * 4; ++x) {
                // Reference rows follow each other without a gap, while rows of pixels are stride
                // bytes apart. The cast matters where char is signed: a byte of 200 would
                // otherwise read as -56.
                const auto expected = int(static_cast<unsigned char>(reference[size_t(y) * w * 4 + x]));
                const int actual = pixels[size_t(y) * stride + x];
                // Colour of fully transparent pixels means nothing.
                if (reference[size_t(y) * w * 4 + (x / 4) * 4 + 3] == 0 && x % 4 != 3)
                    continue;
                worst = std::max(worst, std::abs(expected - actual));
            }
            // The first byte of the gap after the row must still hold the filler.
            EXPECT_EQ(pixels[size_t(y) * stride + w * 4], 0xab);
        }
        // The largest difference in any compared channel may be 2 of 255, which leaves room for
        // rounding in blending and edge coverage.
        EXPECT_LE(worst, 2) << "scale " << scale;
    }
    nsvgDeleteRasterizer(rasterizer);
}
