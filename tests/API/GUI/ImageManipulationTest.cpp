// Derived images: the identity request, blend modes against Python's arithmetic, the mask, crop, tint, the store's
// look-up and limit, the size mismatch, and vector pictures rasterized and rescaled.
#include "ImageTestSupport.h"

#include "API/GUI/ResourceImageParametersMetadata.h"
#include "Base/LogCapture.h"
#include "Support/svg/Svg.h"
#include "TestPaths.h"
#include "Toolkit/Image.h"

using namespace ImageTests;
using GUI::RFImage;

// Helpers for tests that look at derived images through their formats, since the manipulation
// returns an image and the pixels are in its format.
class ImageManipulation : public ImageFixture {
protected:
    static QEN::StrongPtr<RFImage> FormatOf(QEN::StrongPtr<Root::Image> image)
    {
        // A null image gives a null format, so a refused manipulation can be caught by the ASSERT
        // that follows the call.
        return image ? RFImage::Of(image) : nullptr;
    }

    // An SVG picture from memory of the given size drawing a red rectangle over its whole area.
    QEN::StrongPtr<RFImage> SvgFormat(const String& width, const String& height, QEN::StrongPtr<Root::Image>* out)
    {
        const String svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + width + "' height='" + height
            + "'><rect width='100%' height='100%' fill='#ff0000'/></svg>";
        QEN::StrongPtr<RFImage> format = NewFormat(out);
        // An EXPECT because this helper returns a value, and ASSERT is allowed only in void
        // functions.
        EXPECT_EQ(format->Func_Import(MemoryOf(svg)), Root::FormatSuccess);
        return format;
    }
};

// A request with default values must hand back the same object, not an equal copy, and store
// nothing.
TEST_F(ImageManipulation, TheIdentityRequestIsTheImageItself)
{
    QEN::StrongPtr<Root::Image> image;
    QEN::StrongPtr<RFImage> format = RasterFormat(2, 2, { { 1, 2, 3, 4 } }, &image);
    Root::ImageParameters identity;
    EXPECT_EQ(format->Func_ManipulateImage(identity), image);
    EXPECT_TRUE(format->SubResources.empty());
    // Root's images reach the same operation.
    EXPECT_EQ(image->Func_ManipulateImage(identity), image);
}

// Two pixels show both sides of each mode: one where the second image is opaque and one where its
// alpha is 0.
TEST_F(ImageManipulation, NormalBlendModulatesAndMaskClearsWhereTheMaskHasAlpha)
{
    QEN::StrongPtr<RFImage> a = RasterFormat(2, 1, { { 200, 100, 50, 255 }, { 10, 20, 30, 40 } });
    QEN::StrongPtr<Root::Image> maskImage;
    // The returned format is dropped here; the request takes the image, and the format is reached
    // through that.
    RasterFormat(2, 1, { { 128, 128, 128, 255 }, { 9, 9, 9, 0 } }, &maskImage);
    Root::ImageParameters request;
    request.BlendingImage = maskImage;
    QEN::StrongPtr<RFImage> normal = FormatOf(a->Func_ManipulateImage(request));
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->RasterImage->get_format(), Toolkit::GUI_IMAGE_BGRA32);
    // Each channel is a product over 255: 200 * 128 / 255 = 100.4, 100 * 128 / 255 = 50.2 and 50 *
    // 128 / 255 = 25.1, with the fractions dropped.
    EXPECT_EQ(normal->Func_GetPixel(0, 0), Root::Color(100, 50, 25, 255));
    // 20 * 9 / 255 = 0.7 gives 0, so the result is cut and not rounded; 30 * 9 / 255 = 1.06 gives
    // 1. The alpha is 40 * 0 = 0.
    EXPECT_EQ(normal->Func_GetPixel(1, 0), Root::Color(0, 0, 1, 0));
    // The blending format is cached in the request, which is why such a request never matches the store.
    EXPECT_EQ(request.CachedBlendingResourceFormat.lock(), maskImage->Get_RFImage().lock());

    // The same request goes on with another mode, its cached blending format still in place.
    request.BlendingImageMode = int32_t(Root::Enum_BlendingMode::E_MaskAbsolute);
    QEN::StrongPtr<RFImage> masked = FormatOf(a->Func_ManipulateImage(request));
    ASSERT_TRUE(masked);
    // The mask's colour plays no part: alpha 255 clears the pixel completely, and alpha 0 below
    // leaves it as it was.
    EXPECT_EQ(masked->Func_GetPixel(0, 0), Root::Color(0, 0, 0, 0));
    EXPECT_EQ(masked->Func_GetPixel(1, 0), Root::Color(10, 20, 30, 40));
}

// The inputs go to a Python script in one run, and its answers are then read back in the order in
// which they were asked.
TEST_F(ImageManipulation, SeparableBlendModesMatchTheirFormulasComputedInPython)
{
    std::vector<Root::Color> first;
    std::vector<Root::Color> second;
    // Both ends of the range and the values around its middle, where rounding and formulas that
    // change at the half show up.
    const uint8_t values[] = { 0, 1, 64, 127, 128, 129, 200, 254, 255 };
    for (uint8_t x : values) {
        for (uint8_t y : values) {
            // Red pairs x with y and green pairs y with x, so modes that depend on the order are
            // tried both ways. For x = 64 and y = 200 the two colours are (64, 200, 191, 136) and
            // (200, 64, 55, 200).
            first.push_back(Root::Color(x, y, uint8_t(255 - x), uint8_t(x ^ y)));
            second.push_back(Root::Color(y, x, uint8_t(255 - y), uint8_t(y)));
        }
    }
    // Nine values against nine: 81 pixels in one row.
    const int32_t n = int32_t(first.size());
    QEN::StrongPtr<RFImage> a = RasterFormat(n, 1, first);
    QEN::StrongPtr<Root::Image> bImage;
    RasterFormat(n, 1, second, &bImage);

    String input;
    // One line per mode and pixel, 7 * 81 = 567 in all, each with the mode and the eight channels.
    for (int mode = 1; mode <= 7; ++mode) {
        for (int32_t i = 0; i < n; ++i) {
            const Root::Color& p = first[size_t(i)];
            const Root::Color& q = second[size_t(i)];
            input += std::to_string(mode) + " " + std::to_string(p.Red) + " " + std::to_string(p.Green) + " "
                + std::to_string(p.Blue) + " " + std::to_string(p.Alpha) + " " + std::to_string(q.Red) + " "
                + std::to_string(q.Green) + " " + std::to_string(q.Blue) + " " + std::to_string(q.Alpha) + "\n";
        }
    }
    const String inputPath = ScratchFolder() + "/blend-input.txt";
    WriteFile(inputPath, input);
    std::istringstream expected(RunCommand(
        String(kPython) + " '" + QENTest::SourceFolder() + "/tests/API/GUI/blend-oracle.py' < '" + inputPath + "'"));

    // Must run through modes and pixels as the loop that wrote the input did, since the answers
    // carry no key of their own.
    for (int mode = 1; mode <= 7; ++mode) {
        // Made anew for each mode, so no cached blending format is carried over.
        Root::ImageParameters request;
        request.BlendingImage = bImage;
        request.BlendingImageMode = mode;
        QEN::StrongPtr<RFImage> blended = FormatOf(a->Func_ManipulateImage(request));
        ASSERT_TRUE(blended) << mode;
        int mismatches = 0;
        for (int32_t i = 0; i < n; ++i) {
            int r = -1, g = -1, b = -1, alpha = -1;
            expected >> r >> g >> b >> alpha;
            const Root::Color c = blended->Func_GetPixel(i, 0);
            // The count goes up on a mismatch alone, because the second operand is then reached;
            // after three reports a mode stays silent.
            if (c != Root::Color(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(alpha)) && mismatches++ < 3)
                ADD_FAILURE() << "mode " << mode << " pixel " << i << ": " << int(c.Red) << " " << int(c.Green) << " "
                              << int(c.Blue) << " " << int(c.Alpha) << " against " << r << " " << g << " " << b << " "
                              << alpha;
        }
    }
}

// One row more is enough to refuse the blend: 10 x 10 against 10 x 11.
TEST_F(ImageManipulation, BlendingImagesOfOtherSizesGiveTheMessageAndNothing)
{
    QEN::StrongPtr<RFImage> a = RasterFormat(10, 10, { { 1, 2, 3, 4 } });
    QEN::StrongPtr<Root::Image> b;
    RasterFormat(10, 11, { { 1, 2, 3, 4 } }, &b);
    Root::ImageParameters request;
    request.BlendingImage = b;
    QEN::LogCapture capture;
    // The result is a null image, not the source and not an empty picture.
    EXPECT_FALSE(a->Func_ManipulateImage(request));
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Error, "Source image sizes do not match for blend operation."));
}

// The tint multiplies all four channels, so on white the result is the tint colour itself.
TEST_F(ImageManipulation, TintModulatesEveryPixel)
{
    QEN::StrongPtr<RFImage> white = RasterFormat(3, 2, { { 255, 255, 255, 255 } });
    Root::ImageParameters red;
    red.TintColor = Root::Color(255, 0, 0, 255);
    QEN::StrongPtr<RFImage> tinted = FormatOf(white->Func_ManipulateImage(red));
    ASSERT_TRUE(tinted);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(tinted->Func_GetPixel(x, y), Root::Color(255, 0, 0, 255));
    Root::ImageParameters half;
    half.TintColor = Root::Color(255, 255, 255, 128);
    // The alpha is modulated too: 255 * 128 / 255 = 128. The pixel read is the last one of the 3 x
    // 2 raster.
    EXPECT_EQ(FormatOf(white->Func_ManipulateImage(half))->Func_GetPixel(2, 1), Root::Color(255, 255, 255, 128));
}

TEST_F(ImageManipulation, CropKeepsTheRegionAndARegionOutsideIsTransparent)
{
    std::vector<Root::Color> pixels;
    // The red value is the pixel's index, so each pixel is distinct and a shifted crop shows.
    for (int i = 0; i < 16; ++i)
        pixels.push_back(Root::Color(uint8_t(i), uint8_t(10 * i), 7, 255));
    QEN::StrongPtr<RFImage> source = RasterFormat(4, 4, pixels);
    Root::ImageParameters request;
    // The crop is given in fractions of the size: left 0.5 * 4 = 2, top 0.25 * 4 = 1, and 2 x 2
    // pixels large.
    request.Crop = Root::Rect(0.5f, 0.25f, 0.5f, 0.5f);
    QEN::StrongPtr<RFImage> cropped = FormatOf(source->Func_ManipulateImage(request));
    ASSERT_TRUE(cropped);
    ASSERT_EQ(cropped->RasterImage->get_size().width, 2);
    ASSERT_EQ(cropped->RasterImage->get_size().height, 2);
    // The crop's corner is source pixel (2, 1), index 1 * 4 + 2 = 6; its last pixel is (3, 2),
    // index 2 * 4 + 3 = 11.
    EXPECT_EQ(cropped->Func_GetPixel(0, 0), pixels[6]);
    EXPECT_EQ(cropped->Func_GetPixel(1, 1), pixels[11]);

    // Refused by the blit: the raster is still added, and every new raster starts zeroed.
    request.Crop = Root::Rect(0.75f, 0.0f, 0.5f, 1.0f);
    QEN::StrongPtr<RFImage> outside = FormatOf(source->Func_ManipulateImage(request));
    ASSERT_TRUE(outside);
    for (int32_t y = 0; y < 4; ++y)
        EXPECT_EQ(outside->Func_GetPixel(1, y), Root::Color(0, 0, 0, 0));
}

// The store is the source's SubResources list, with the oldest entry first and the limit in
// Manipulations.
TEST_F(ImageManipulation, RepeatedRequestsComeFromTheStoreWhichDropsItsOldest)
{
    QEN::StrongPtr<Root::Image> image;
    QEN::StrongPtr<RFImage> source = RasterFormat(4, 4, { { 255, 255, 255, 255 } }, &image);
    Root::ImageParameters request;
    request.Crop = Root::Rect(0.0f, 0.0f, 0.5f, 0.5f);
    request.TintColor = Root::Color(255, 0, 0, 255);
    request.Scale = Root::Vector2(2.0f, 3.0f);
    QEN::StrongPtr<Root::Image> result = source->Func_ManipulateImage(request);
    ASSERT_TRUE(result);
    // Crop, tint and scale: three images, each tagged with the request up to its step.
    ASSERT_EQ(source->SubResources.size(), 3u);
    // The last step's image is the one returned; the two before it stay in the store as
    // intermediate results.
    EXPECT_EQ(source->SubResources[2], result);
    // The derived image points back at the source image, not at the step before it.
    EXPECT_EQ(result->ParentResource.lock(), image);
    auto* metadata = dynamic_cast<GUI::ResourceImageParametersMetadata*>(result->Metadata.Ptr());
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->Parameters, request);
    // The scale's target size comes from the uncropped size.
    EXPECT_EQ(result->Width, 8);
    EXPECT_EQ(result->Height, 12);
    // The same object again and no new entry: the request was found by its stored parameters.
    EXPECT_EQ(source->Func_ManipulateImage(request), result);
    EXPECT_EQ(source->SubResources.size(), 3u);

    QEN::StrongPtr<Root::Image> small;
    QEN::StrongPtr<RFImage> limited = RasterFormat(4, 4, { { 255, 255, 255, 255 } }, &small);
    // One less than the three images this request makes, so the store overflows while the request
    // is still being worked on.
    limited->Manipulations = 2;
    QEN::StrongPtr<Root::Image> last = limited->Func_ManipulateImage(request);
    ASSERT_EQ(limited->SubResources.size(), 2u);
    EXPECT_EQ(limited->SubResources[1], last);
    // The crop was the oldest and is gone, which moves the tint step to the front.
    auto* tintStep = dynamic_cast<GUI::ResourceImageParametersMetadata*>(limited->SubResources[0]->Metadata.Ptr());
    ASSERT_TRUE(tintStep);
    EXPECT_EQ(tintStep->Parameters.TintColor, request.TintColor);
    // The scale is still neutral because this step comes before the scaling.
    EXPECT_EQ(tintStep->Parameters.Scale, Root::Vector2(1.0f, 1.0f));
}

// A vector has no pixels to return, so even a request without changes produces a new raster image.
TEST_F(ImageManipulation, VectorPicturesAreRasterizedAtTheScaleThenRescaled)
{
    QEN::StrongPtr<Root::Image> image;
    QEN::StrongPtr<RFImage> svg = SvgFormat("10", "10", &image);
    ASSERT_TRUE(svg->VectorImage);
    EXPECT_FALSE(svg->RasterImage);

    Root::ImageParameters plain;
    QEN::StrongPtr<Root::Image> atSize = svg->Func_ManipulateImage(plain);
    ASSERT_TRUE(atSize);
    EXPECT_NE(atSize, image);
    EXPECT_EQ(atSize->Width, 10);
    EXPECT_EQ(FormatOf(atSize)->Func_GetPixel(5, 5), Root::Color(255, 0, 0, 255));
    // The rasterized picture is stored like other derived images and found again.
    EXPECT_EQ(svg->Func_ManipulateImage(plain), atSize);
    EXPECT_EQ(svg->SubResources.size(), 1u);

    Root::ImageParameters wide;
    // Unequal factors need two steps: the vector is drawn at 2 in both directions, 20 x 20, and
    // then brought to 20 x 10.
    wide.Scale = Root::Vector2(2.0f, 1.0f);
    QEN::StrongPtr<Root::Image> scaled = svg->Func_ManipulateImage(wide);
    ASSERT_TRUE(scaled);
    // The picture from the plain request is still at index 0; the 20 x 20 raster and the final
    // image follow it.
    ASSERT_EQ(svg->SubResources.size(), 3u);
    EXPECT_EQ(static_cast<Root::Image&>(*svg->SubResources[1]).Width, 20);
    EXPECT_EQ(static_cast<Root::Image&>(*svg->SubResources[1]).Height, 20);
    EXPECT_EQ(scaled->Width, 20);
    EXPECT_EQ(scaled->Height, 10);
    // The centre of the 20 x 10 result, away from the edges, where the rescaling could blend in
    // other values.
    const Root::Color middle = FormatOf(scaled)->Func_GetPixel(10, 5);
    EXPECT_EQ(middle, Root::Color(255, 0, 0, 255));
}
