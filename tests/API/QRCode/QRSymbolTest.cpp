// QR symbols painted into pixel images, read back by zbarimg (an independent decoder), and the pixel geometry of the
// one-module border and the stretched grid.
#include "API/QRCode/QRSymbol.h"
#include "TempFolder.h"
#include "Toolkit/Image.h"
#include "Toolkit/ImageStream.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The 24-bit image's pixel is black (true) or white (false); anything else fails the test.
bool IsBlack(const Toolkit::gui_image& image, int32_t x, int32_t y)
{
    const uint8_t* pixel = image.get_data() + (size_t(y) * size_t(image.get_size().width) + size_t(x)) * 3;
    const bool black = pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
    EXPECT_TRUE(black || (pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255)) << x << "," << y;
    return black;
}

std::unique_ptr<Toolkit::gui_image> Paint(const String& text, int32_t width, int32_t height)
{
    QRCode::EncodedPixels encoded = QRCode::EncodeToPixels(text, width, height);
    EXPECT_EQ(encoded.error, "");
    return std::move(encoded.image);
}

// What zbarimg reads from the image written as a PNG file, as raw bytes.
String Decoded(Toolkit::gui_image& image, const String& name)
{
    const QENTest::TempFolder folder;
    const String path = folder.File(name + ".png");
    {
        Toolkit::gui_file_stream file(path, true);
        EXPECT_TRUE(image.save_png(file));
    }
    String output;
    FILE* pipe = popen(("zbarimg --raw -q -Sbinary '" + path + "' 2>/dev/null").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    while (size_t count = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    // zbarimg exits with 4 when it found no symbol, which an empty result would otherwise hide.
    EXPECT_EQ(pclose(pipe), 0) << "zbarimg found no symbol in " << name;
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    std::remove(path.c_str());
    return output;
}

String HundredCharacterUrl()
{
    String url = "https://example.org/enrol?user=alice&token=";
    while (url.size() < 100)
        url += char('a' + url.size() % 26);
    return url;
}

} // namespace

TEST(QRSymbol, ZbarReadsTheTextBackAtEverySize)
{
    const struct {
        int32_t width;
        int32_t height;
    } sizes[] = { { 230, 230 }, { 100, 100 }, { 200, 100 }, { 330, 330 } };
    const String texts[] = { "abc", HundredCharacterUrl(), "Grüße, 世界" };
    int number = 0;
    for (const String& text : texts) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(text + " at " + std::to_string(size.width) + "x" + std::to_string(size.height));
            auto image = Paint(text, size.width, size.height);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->get_size().width, size.width);
            EXPECT_EQ(image->get_size().height, size.height);
            EXPECT_EQ(Decoded(*image, "qr" + std::to_string(++number)), text);
        }
    }
}

TEST(QRSymbol, LongTextAndEmptyTextMakeValidSymbols)
{
    String longText;
    for (int i = 0; i < 2000; ++i)
        longText += char(' ' + (i * 7) % 95);
    auto big = Paint(longText, 1000, 1000);
    ASSERT_TRUE(big);
    EXPECT_EQ(Decoded(*big, "qr_long"), longText);

    QRCode::Symbol symbol;
    String error;
    ASSERT_TRUE(QRCode::Symbol::Encode("", symbol, error));
    EXPECT_EQ(symbol.Size(), 21) << "version 1";
    auto empty = Paint("", 230, 230);
    ASSERT_TRUE(empty);
    EXPECT_EQ(Decoded(*empty, "qr_empty"), "");
}

TEST(QRSymbol, TextEndsAtItsFirstZeroByte)
{
    auto image = Paint(String("ab\0cd", 5), 230, 230);
    ASSERT_TRUE(image);
    EXPECT_EQ(Decoded(*image, "qr_zero"), "ab");
}

// "abc" is a version-1 symbol: 21 modules and the border make 23 cells, exactly 10 pixels each at 230.
TEST(QRSymbol, CellsOfAnExactSizeAreUniformBlocksWithAWhiteBorder)
{
    QRCode::Symbol symbol;
    String error;
    ASSERT_TRUE(QRCode::Symbol::Encode("abc", symbol, error));
    ASSERT_EQ(symbol.Size(), 21);
    auto image = Paint("abc", 230, 230);
    ASSERT_TRUE(image);
    for (int32_t i = 0; i < 230; ++i) {
        for (int32_t edge = 0; edge < 10; ++edge) {
            ASSERT_FALSE(IsBlack(*image, edge, i));
            ASSERT_FALSE(IsBlack(*image, 220 + edge, i));
            ASSERT_FALSE(IsBlack(*image, i, edge));
            ASSERT_FALSE(IsBlack(*image, i, 220 + edge));
        }
    }
    for (int32_t y = 0; y < 230; ++y) {
        for (int32_t x = 0; x < 230; ++x)
            ASSERT_EQ(IsBlack(*image, x, y), symbol.IsDark(x / 10 - 1, y / 10 - 1)) << x << "," << y;
    }
    // The finder pattern's corner: module (0, 0) dark, (1, 1) light, (2, 2) dark.
    EXPECT_TRUE(IsBlack(*image, 15, 15));
    EXPECT_FALSE(IsBlack(*image, 25, 25));
    EXPECT_TRUE(IsBlack(*image, 35, 35));
}

TEST(QRSymbol, CellsOfOtherSizesDifferByOnePixel)
{
    auto image = Paint("abc", 100, 100);
    ASSERT_TRUE(image);
    // 23 cells over 100 pixels: pixels 0-4 are the border cell, 5-8 the finder's dark outer column, 9 its light ring.
    for (int32_t x = 0; x <= 4; ++x)
        EXPECT_FALSE(IsBlack(*image, x, 20)) << x;
    for (int32_t x = 5; x <= 8; ++x)
        EXPECT_TRUE(IsBlack(*image, x, 20)) << x;
    EXPECT_FALSE(IsBlack(*image, 9, 20));
    for (int32_t y = 0; y <= 4; ++y)
        EXPECT_FALSE(IsBlack(*image, 20, y)) << y;
    for (int32_t y = 5; y <= 8; ++y)
        EXPECT_TRUE(IsBlack(*image, 20, y)) << y;

    // At 200 x 100 the grid is stretched in x only: each even column is the square image's column half as far in.
    auto wide = Paint("abc", 200, 100);
    ASSERT_TRUE(wide);
    for (int32_t y = 0; y < 100; ++y) {
        for (int32_t x = 0; x < 200; x += 2)
            ASSERT_EQ(IsBlack(*wide, x, y), IsBlack(*image, x / 2, y)) << x << "," << y;
    }
}

TEST(QRSymbol, TooLongTextAndEmptySizesAreReported)
{
    // 3,000 bytes need 24,020 bits; a version-40 symbol at level Low holds 23,648.
    QRCode::EncodedPixels tooLong = QRCode::EncodeToPixels(String(3000, 'a'), 100, 100);
    EXPECT_FALSE(tooLong.image);
    EXPECT_EQ(tooLong.error, "Data length = 24020 bits, Max capacity = 23648 bits");

    const struct {
        int32_t width;
        int32_t height;
        int32_t madeWidth;
        int32_t madeHeight;
    } empties[] = { { 0, 230, 0, 230 }, { 230, 0, 230, 0 }, { -5, 10, 0, 10 } };
    for (const auto& item : empties) {
        QRCode::EncodedPixels encoded = QRCode::EncodeToPixels("abc", item.width, item.height);
        ASSERT_TRUE(encoded.image) << encoded.error;
        EXPECT_EQ(encoded.image->get_size().width, item.madeWidth);
        EXPECT_EQ(encoded.image->get_size().height, item.madeHeight);
    }

    QRCode::EncodedPixels huge = QRCode::EncodeToPixels("abc", 100000, 100000);
    EXPECT_FALSE(huge.image);
    EXPECT_EQ(huge.error, "Image size out of range: 100000 x 100000");
}

TEST(QRSymbol, AlphaImagesAreOpaque)
{
    QRCode::Symbol symbol;
    String error;
    ASSERT_TRUE(QRCode::Symbol::Encode("abc", symbol, error));
    Toolkit::gui_image image(46, 46, Toolkit::GUI_IMAGE_RGBA32);
    QRCode::PaintSymbol(symbol, image);
    const uint8_t* pixels = image.get_data();
    for (size_t i = 0; i < size_t(46 * 46); ++i)
        ASSERT_EQ(pixels[i * 4 + 3], 255) << i;
    // Pixel (2, 2) is module (0, 0): black.
    EXPECT_EQ(pixels[(2 * 46 + 2) * 4], 0);
}
