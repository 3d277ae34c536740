// The pixel image against a corpus decoded by PIL, hostile files, conversions, copies and PNG output.
#include "Toolkit/Image.h"

#include "Base/HexText.h"
#include "ReportCapture.h"
#include "TestPaths.h"
#include "Toolkit/ImageStream.h"
#include "Toolkit/ScratchPath.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Toolkit;
using ToolkitTest::ReportedLines;
using Bytes = std::vector<uint8_t>;

namespace {

const std::string g_corpus = (QENTest::SourceFolder() + "/tests/Toolkit/data/images");

// The stream-buffer iterators copy raw bytes without skipping whitespace. A file that cannot be
// opened gives an empty vector, not an error.
Bytes ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Copies the pixels as one packed block with no gap between rows: 5 x 3 at 24 bits gives 45 bytes.
// The cast to size_t comes first so that the product is not computed in 32 bits. An image without
// pixels gives an empty vector.
Bytes Pixels(const gui_image& image)
{
    gui_size size = image.get_size();
    const uint8_t* data = image.get_data();
    return data ? Bytes(data, data + size_t(size.width) * size.height * image.get_bits_per_pixel() / 8) : Bytes();
}

// Loads from a memory stream and returns the lines reported.
std::vector<std::string> LoadBytes(gui_image& image, Bytes bytes)
{
    // The result of load is dropped here, so callers judge the outcome by the image's format and
    // the returned lines. The bytes were taken by value, which gives the stream a writable block
    // and leaves the caller's data untouched.
    return ReportedLines([&] {
        gui_memory_stream stream(bytes.data(), int32_t(bytes.size()));
        image.load(stream);
    });
}

std::string TempPath(const std::string& name)
{
    return ToolkitTest::ScratchPath(name);
}

// Runs a command and returns its standard output; the exit status goes to status.
std::string RunCommand(const std::string& command, int& status)
{
    std::string output;
    // popen captures standard output alone; a command whose error text matters has to redirect it
    // with 2>&1.
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t got;
    while (pipe && (got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    // pclose waits for the command and returns its wait status, which is 0 for a normal exit with
    // code 0. A pipe that could not be created gives -1, so it cannot pass for success.
    status = pipe ? pclose(pipe) : -1;
    return output;
}

std::string Hex(const Bytes& bytes)
{
    return QEN::BytesToHex(std::string(bytes.begin(), bytes.end()));
}

// Fills the image with bytes that differ from their neighbours.
void Fill(gui_image& image)
{
    // The step 29 is odd, so the values run through all 256 bytes before repeating: 7, 36, 65 and
    // so on, with index 9 wrapping from 268 to 12. A swapped channel or shifted row therefore
    // changes the result.
    uint8_t* data = image.get_data();
    size_t count = size_t(image.get_size().width) * image.get_size().height * image.get_bits_per_pixel() / 8;
    for (size_t i = 0; i < count; ++i)
        data[i] = uint8_t(i * 29 + 7);
}

} // namespace

TEST(gui_image, LoadsEveryColourTypeAsPilDecodesIt)
{
    struct Case {
        const char* file;
        int32_t format;
        int32_t width, height;
        const char* expected; // PIL's pixels in the format's channel order
    };
    // Grey and palette files come out as full colour, transparency in a grey or palette file
    // selects the 32-bit format, and 16-bit channels are reduced to 8. BMP files keep their
    // blue-first order.
    const Case cases[] = {
        { "rgb.png", GUI_IMAGE_RGB24, 5, 3, "rgb.png.rgb" },
        { "rgba.png", GUI_IMAGE_RGBA32, 4, 3, "rgba.png.rgba" },
        { "grey.png", GUI_IMAGE_RGB24, 3, 2, "grey.png.rgb" },
        { "grey-alpha.png", GUI_IMAGE_RGBA32, 3, 2, "grey-alpha.png.rgba" },
        { "grey-1bit.png", GUI_IMAGE_RGB24, 9, 2, "grey-1bit.png.rgb" },
        { "palette.png", GUI_IMAGE_RGB24, 4, 4, "palette.png.rgb" },
        { "palette-trns.png", GUI_IMAGE_RGBA32, 4, 2, "palette-trns.png.rgba" },
        { "rgb16.png", GUI_IMAGE_RGB24, 3, 2, "rgb16.png.rgb" },
        { "interlaced.png", GUI_IMAGE_RGB24, 11, 9, "interlaced.png.rgb" },
        { "bgr24-w1.bmp", GUI_IMAGE_BGR24, 1, 3, "bgr24-w1.bmp.rgb" },
        { "bgr24-w4.bmp", GUI_IMAGE_BGR24, 4, 3, "bgr24-w4.bmp.rgb" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        gui_file_stream stream(g_corpus + "/" + c.file, false);
        ASSERT_TRUE(stream.is_open());
        gui_image image;
        std::vector<std::string> lines = ReportedLines([&] { EXPECT_TRUE(image.load(stream)); });
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ(image.get_format(), c.format);
        EXPECT_EQ(image.get_size(), gui_size(c.width, c.height));
        // Relies on the numbering of the formats: 1 and 2 are the 24-bit ones, 3 and 4 the 32-bit
        // ones.
        EXPECT_EQ(image.get_bits_per_pixel(), c.format <= GUI_IMAGE_BGR24 ? 24 : 32);
        // The expected files for the BMPs hold red first, so the image is brought to that order
        // before the comparison.
        if (c.format == GUI_IMAGE_BGR24)
            image.convert(GUI_IMAGE_RGB24);
        EXPECT_EQ(Hex(Pixels(image)), Hex(ReadFile(g_corpus + "/" + c.expected)));
    }
}

TEST(gui_image, PngRowsStartAligned)
{
    gui_file_stream stream(g_corpus + "/rgb.png", false);
    // This constructor loads from the stream at once, so get_data already points at the first row.
    gui_image image(stream);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.get_data()) % 128, 0u);
}

TEST(gui_image, ReadsBmpPixelsAsStored)
{
    // 32-bit BMP pixels are blue, green, red, alpha as stored; rows go top-down in memory.
    gui_image image;
    // The same image object is loaded again for the files below, so each load must replace the
    // previous format, size and pixels.
    EXPECT_TRUE(LoadBytes(image, ReadFile(g_corpus + "/bgra32.bmp")).empty());
    ASSERT_EQ(image.get_format(), GUI_IMAGE_BGRA32);
    Bytes expected;
    // Every channel depends on the position, so a flipped row or swapped channel shows. The pixel
    // at x = 2, y = 1 is 21, 40, 31, 175.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            expected.insert(
                expected.end(), { uint8_t(10 * x + y), uint8_t(20 * x), uint8_t(30 + y), uint8_t(255 - 40 * x) });
    EXPECT_EQ(Hex(Pixels(image)), Hex(expected));

    // Both files must give these same 12 bytes, although one is stored top-down. A BMP pads each
    // 6-byte row to 8 bytes, and that padding must not reach memory.
    const Bytes rows = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    for (const char* file : { "bgr24-offset.bmp", "bgr24-topdown.bmp" }) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(LoadBytes(image, ReadFile(g_corpus + "/" + file)).empty());
        EXPECT_EQ(image.get_format(), GUI_IMAGE_BGR24);
        EXPECT_EQ(image.get_size(), gui_size(2, 2));
        EXPECT_EQ(Hex(Pixels(image)), Hex(rows));
    }
}

TEST(gui_image, RefusesBadFilesWithOneMessage)
{
    struct Case {
        std::string name;
        Bytes bytes;
        const char* message; // null: nothing reported
    };
    auto file = [](const char* name) { return ReadFile(g_corpus + "/" + name); };
    // A null message still means a refusal: the XPM file leaves the image without format or
    // pixels, but nothing is reported. The 8193 rows sit one past the largest accepted side, and
    // the lowest height has no positive counterpart in 32 bits, so it cannot simply be negated.
    const Case cases[] = {
        { "empty", {}, "Unknown file format." },
        { "single B", { 0x42 }, "Unknown file format." },
        { "three PNG bytes", { 0x89, 'P', 'N' }, "Unknown file format." },
        { "xpm", file("xpm.xpm"), nullptr },
        { "16-bit bmp", file("bgr16.bmp"), "Unsupported bit count." },
        { "8-bit bmp", file("palette8.bmp"), "Unsupported bit count." },
        { "bmp data offset past the end", file("offset-past-end.bmp"), "Incorrect header information." },
        { "bmp header cut", Bytes { 'B', 'M', 0, 0, 0, 0 }, "Incorrect header information." },
        { "bmp 100000 square", file("huge.bmp"), "Unsupported image dimensions." },
        { "bmp negative width", file("wide-negative.bmp"), "Unsupported image dimensions." },
        { "bmp lowest height", file("height-min.bmp"), "Unsupported image dimensions." },
        { "png 8193 wide", file("wide-8193.png"), "Unsupported image dimensions." },
        { "png 8193 tall", file("tall-8193.png"), "Unsupported image dimensions." },
        { "png bad signature tail", Bytes { 0x89, 'P', 'N', 'G', 0, 0, 0, 0 }, "Could not read PNG image." },
        // Claims past the file's end, refused before the reader allocates for them.
        { "png text chunk of 2 GB", file("text-chunk-past-the-end.png"), "Could not read PNG image." },
        { "png of 8192 x 8192 from one row's data", file("pixels-past-the-data.png"), "Could not read PNG image." },
        { "bmp of 8192 x 8192 holding one row", file("rows-past-the-end.bmp"), "Incorrect header information." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gui_image image;
        std::vector<std::string> lines = LoadBytes(image, c.bytes);
        EXPECT_EQ(image.get_format(), GUI_IMAGE_NONE);
        EXPECT_EQ(image.get_data(), nullptr);
        // Comparing the whole vector also proves that the message came once, with no second line
        // from a deeper layer.
        if (c.message)
            EXPECT_EQ(lines, std::vector<std::string> { c.message });
        else
            EXPECT_TRUE(lines.empty());
    }
}

TEST(gui_image, AcceptsTheLargestWidth)
{
    // Together with the refused 8193-wide file this fixes the limit as inclusive: 8192 passes.
    gui_image image;
    EXPECT_TRUE(LoadBytes(image, ReadFile(g_corpus + "/wide-8192.png")).empty());
    EXPECT_EQ(image.get_format(), GUI_IMAGE_RGB24);
    EXPECT_EQ(image.get_size(), gui_size(8192, 1));
}

// Every cut of a file before its last chunk fails cleanly: format 0, no pixels, one message.
TEST(gui_image, EveryTruncationFails)
{
    // The pixels are complete before a PNG's 12-byte end chunk and a BMP's last row padding, which the
    // readers do not need.
    const std::pair<const char*, size_t> files[] = { { "rgb.png", 12 }, { "palette-trns.png", 12 },
        { "grey-1bit.png", 12 }, { "interlaced.png", 12 }, { "bgr24-w1.bmp", 1 }, { "bgra32.bmp", 0 } };
    // The second number is how many trailing bytes the reader can do without. A 1-pixel row of 3
    // bytes carries 1 byte of padding, while 32-bit rows carry none, hence 1 and 0 for the two
    // BMPs.
    for (auto [name, unneeded] : files) {
        Bytes whole = ReadFile(g_corpus + "/" + name);
        size_t needed = whole.size() - unneeded;
        // The loop starts at length 0 and stops at needed - 1, so each cut lacks at least one byte
        // that the decoder has to have.
        for (size_t length = 0; length < needed; ++length) {
            SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(length));
            gui_image image;
            std::vector<std::string> lines = LoadBytes(image, Bytes(whole.begin(), whole.begin() + length));
            EXPECT_EQ(image.get_format(), GUI_IMAGE_NONE);
            EXPECT_EQ(image.get_data(), nullptr);
            // An assertion that ends the test is needed here because the next line reads lines[0].
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_FALSE(lines[0].empty());
        }
    }
}

// Damage anywhere in a file either still decodes or fails with one message; never a stray access.
TEST(gui_image, SurvivesEveryFlippedByte)
{
    for (const char* name : { "rgba.png", "palette-trns.png", "bgr24-w4.bmp" }) {
        Bytes whole = ReadFile(g_corpus + "/" + name);
        for (size_t at = 0; at < whole.size(); ++at) {
            // 0xFF inverts all bits and 0x80 the top one alone, so 0x05 becomes 0xFA and then
            // 0x85. The second turns small lengths and sizes into large or negative ones.
            for (uint8_t flip : { 0xFF, 0x80 }) {
                SCOPED_TRACE(std::string(name) + " byte " + std::to_string(at));
                // Starting from a new copy keeps the damage to a single byte per run.
                Bytes damaged = whole;
                damaged[at] ^= flip;
                gui_image image;
                std::vector<std::string> lines = LoadBytes(image, damaged);
                // Either outcome is accepted, since a changed pixel byte in a BMP is still a valid
                // file. What must hold is that format, pixels and report agree with each other.
                if (image.get_format() == GUI_IMAGE_NONE) {
                    EXPECT_EQ(image.get_data(), nullptr);
                    EXPECT_EQ(lines.size(), 1u);
                } else {
                    EXPECT_LE(image.get_size().width, gui_image::max_dimension);
                    EXPECT_TRUE(lines.empty());
                }
            }
        }
    }
}

TEST(gui_image, ConvertsBetweenTheFourFormats)
{
    // One pixel red 10, green 20, blue 30, alpha 40 written in each format's channel order.
    const Bytes inFormat[] = { {}, { 10, 20, 30 }, { 30, 20, 10 }, { 10, 20, 30, 40 }, { 30, 20, 10, 40 } };
    const Bytes opaque[] = { {}, { 10, 20, 30 }, { 30, 20, 10 }, { 10, 20, 30, 255 }, { 30, 20, 10, 255 } };
    // All 16 pairs run, including a format to itself, which must leave the pixel as it was.
    for (int32_t from = 1; from <= 4; ++from) {
        for (int32_t to = 1; to <= 4; ++to) {
            SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
            gui_image image(1, 1, from);
            std::copy(inFormat[from].begin(), inFormat[from].end(), image.get_data());
            image.convert(to);
            EXPECT_EQ(image.get_format(), to);
            EXPECT_EQ(image.get_bits_per_pixel(), to <= 2 ? 24 : 32);
            // Alpha survives only between the 32-bit formats; widening makes it opaque.
            bool keepsAlpha = from >= 3 && to >= 3;
            // Format 3 to 4 gives 30, 20, 10, 40, while 1 to 4 gives 30, 20, 10, 255. For 24-bit
            // targets the two tables are equal, so the choice matters just for 32-bit ones.
            EXPECT_EQ(Pixels(image), keepsAlpha ? inFormat[to] : opaque[to]);
        }
    }
}

TEST(gui_image, ConvertsManyPixelsInPlaceWhenNarrowing)
{
    // 35 pixels shrink from 140 to 105 bytes. Pixel i moves from byte 4 * i to byte 3 * i, so
    // source and target ranges overlap if the block is reused, and a wrong order of copying would
    // spoil pixels that a 1 x 1 image cannot reveal.
    gui_image image(7, 5, GUI_IMAGE_BGRA32);
    Fill(image);
    // Pixels returns a copy, so these bytes survive the conversion.
    Bytes before = Pixels(image);
    image.convert(GUI_IMAGE_RGB24);
    Bytes after = Pixels(image);
    ASSERT_EQ(after.size(), 7u * 5 * 3);
    // Blue at i * 4 ends up last, at i * 3 + 2, red comes first, and the alpha byte at i * 4 + 3
    // is dropped.
    for (size_t i = 0; i < 35; ++i) {
        EXPECT_EQ(after[i * 3], before[i * 4 + 2]);
        EXPECT_EQ(after[i * 3 + 1], before[i * 4 + 1]);
        EXPECT_EQ(after[i * 3 + 2], before[i * 4]);
    }
}

TEST(gui_image, RefusesUnknownFormats)
{
    gui_image image(2, 2, GUI_IMAGE_RGB24);
    // A refused conversion leaves the image in its old format, whereas a refused create, below,
    // leaves an image with no pixels.
    std::vector<std::string> lines = ReportedLines([&] { image.convert(7); });
    EXPECT_EQ(lines, std::vector<std::string> { "Unknown image format." });
    EXPECT_EQ(image.get_format(), GUI_IMAGE_RGB24);

    gui_image bad;
    lines = ReportedLines([&] { EXPECT_FALSE(bad.create(2, 2, 5)); });
    EXPECT_EQ(lines, std::vector<std::string> { "Unknown image format." });
    EXPECT_EQ(bad.get_format(), GUI_IMAGE_NONE);
    EXPECT_EQ(bad.get_data(), nullptr);

    lines = ReportedLines([&] { EXPECT_FALSE(bad.create(-3, 2, GUI_IMAGE_RGB24)); });
    EXPECT_EQ(lines, std::vector<std::string> { "Unsupported image dimensions." });
    EXPECT_EQ(bad.get_data(), nullptr);
}

TEST(gui_image, FillsWhite)
{
    gui_image image(3, 2, GUI_IMAGE_RGBA32);
    Fill(image);
    image.fill_white();
    // 3 x 2 pixels of 4 bytes make 24, and alpha is set to 255 along with the colours.
    EXPECT_EQ(Pixels(image), Bytes(24, 255));
    gui_image empty;
    empty.fill_white();
    EXPECT_EQ(empty.get_data(), nullptr);
}

// A zeroed image is zero in every byte, whether its block is small or large enough to come straight from fresh pages,
// also when it replaces pixels written before; it converts, copies and lets go of its block as any other.
TEST(gui_image, AZeroedImageIsZeroInEveryByteAndBehavesAsAnyOther)
{
    // The largest side asks for 1500 * 1500 * 3 = 6,750,000 bytes, the smallest for 3.
    for (int32_t side : { 1, 3, 1500 }) {
        SCOPED_TRACE(side);
        gui_image image(side, side, GUI_IMAGE_RGBA32);
        // Filling with 255 first means that any old byte left in a reused block would show up
        // after the zeroed create.
        image.fill_white();
        ASSERT_TRUE(image.create(side, side, GUI_IMAGE_RGB24, true));
        const size_t bytes = size_t(side) * size_t(side) * 3;
        EXPECT_EQ(Pixels(image), Bytes(bytes, 0));
        image.convert(GUI_IMAGE_RGBA32);
        std::vector<uint8_t> opaque(size_t(side) * size_t(side) * 4, 0);
        // Every fourth byte from index 3 is alpha. Widening makes it opaque while the colours stay
        // zero.
        for (size_t i = 3; i < opaque.size(); i += 4)
            opaque[i] = 255;
        EXPECT_EQ(Pixels(image), opaque);
        gui_image white(1, 1, GUI_IMAGE_RGBA32);
        white.fill_white();
        // The blit works because the conversion above brought the image to the same format as the
        // white pixel. Byte 0 was zero until now, so the 255 checked next comes from this copy.
        EXPECT_TRUE(image.blit(0, 0, &white, 0, 0, 1, 1));
        EXPECT_EQ(image.get_data()[0], 255);
        image.reset();
        EXPECT_EQ(image.get_data(), nullptr);
    }
    gui_image empty;
    // Zero by zero is a valid size: create succeeds and there are no pixel bytes to compare.
    EXPECT_TRUE(empty.create(0, 0, GUI_IMAGE_RGBA32, true));
    EXPECT_EQ(Pixels(empty), std::vector<uint8_t>());
}

TEST(gui_image, BlitsRectanglesAndRefusesBadOnes)
{
    gui_image target(4, 3, GUI_IMAGE_RGB24);
    target.fill_white();
    gui_image strip(2, 1, GUI_IMAGE_RGB24);
    Fill(strip);
    // Differs from the strip in format alone, which isolates the format check.
    gui_image other(2, 1, GUI_IMAGE_RGBA32);
    gui_image empty;

    struct Case {
        const char* name;
        gui_image* destination;
        const gui_image* source;
        int32_t dx, dy, sx, sy, width, height;
        const char* message;
    };
    // The first row fits exactly: 2 + 2 reaches the width 4 and 2 + 1 the height 3. The huge width
    // would overflow 32 bits when added to the source x of 1, so the bounds check must not wrap.
    // That rectangle fits neither image, and the source message shows which side is reported
    // first.
    const Case cases[] = {
        { "last row", &target, &strip, 2, 2, 0, 0, 2, 1, nullptr },
        { "below the last row", &target, &strip, 2, 3, 0, 0, 2, 1, "Invalid destination blit co-ordinates." },
        { "past the right", &target, &strip, 3, 0, 0, 0, 2, 1, "Invalid destination blit co-ordinates." },
        { "negative destination", &target, &strip, -1, 0, 0, 0, 1, 1, "Invalid destination blit co-ordinates." },
        { "source too wide", &target, &strip, 0, 0, 1, 0, 2, 1, "Invalid source blit co-ordinates." },
        { "negative width", &target, &strip, 0, 0, 0, 0, -1, 1, "Invalid source blit co-ordinates." },
        { "huge width", &target, &strip, 0, 0, 1, 0, INT32_MAX, 1, "Invalid source blit co-ordinates." },
        { "formats differ", &target, &other, 0, 0, 0, 0, 1, 1, "Image formats do not match to blit." },
        { "null source", &target, nullptr, 0, 0, 0, 0, 1, 1, "No source image." },
        { "empty source", &target, &empty, 0, 0, 0, 0, 1, 1, "No source image." },
        { "empty destination", &empty, &strip, 0, 0, 0, 0, 1, 1, "No destination image." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is shared by all rows and keeps the first row's copy, so each refusal is
        // compared with the state just before it.
        Bytes before = Pixels(target);
        bool done = false;
        std::vector<std::string> lines
            = ReportedLines([&] { done = c.destination->blit(c.dx, c.dy, c.source, c.sx, c.sy, c.width, c.height); });
        EXPECT_EQ(done, c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(lines, std::vector<std::string> { c.message });
            EXPECT_EQ(Pixels(target), before);
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
    // The successful copy landed at (2, 2) and nowhere else.
    Bytes expected(4 * 3 * 3, 255);
    Bytes source = Pixels(strip);
    // Row 2, column 2 starts at byte (2 * 4 + 2) * 3 = 30. The strip's 6 bytes fill 30 to 35, the
    // very end of the 36-byte image.
    std::copy(source.begin(), source.end(), expected.begin() + (2 * 4 + 2) * 3);
    EXPECT_EQ(Pixels(target), expected);
}

TEST(gui_image, SavedPngPassesPngcheckAndDecodesInPil)
{
    struct Case {
        int32_t format;
        int32_t savedFormat;
        const char* mode;
    };
    // PNG stores red first, so the blue-first formats are saved as their red-first counterparts of
    // the same depth.
    const Case cases[] = {
        { GUI_IMAGE_RGB24, GUI_IMAGE_RGB24, "RGB" },
        { GUI_IMAGE_BGR24, GUI_IMAGE_RGB24, "RGB" },
        { GUI_IMAGE_RGBA32, GUI_IMAGE_RGBA32, "RGBA" },
        { GUI_IMAGE_BGRA32, GUI_IMAGE_RGBA32, "RGBA" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        gui_image image(5, 3, c.format);
        Fill(image);
        std::string path = TempPath("saved-" + std::to_string(c.format) + ".png");
        {
            // The inner scope closes the file before the commands below open it by path.
            gui_file_stream stream(path, true);
            std::vector<std::string> lines = ReportedLines([&] { EXPECT_TRUE(image.save_png(stream)); });
            EXPECT_TRUE(lines.empty());
        }
        // Saving changes the image itself: one that was BGR24 is RGB24 afterwards. The comparisons
        // below therefore use its pixels as they are after the save.
        EXPECT_EQ(image.get_format(), c.savedFormat);

        int status = 0;
        // The redirection puts pngcheck's complaints into the output, which is printed if the
        // status is not 0.
        std::string check = RunCommand("pngcheck '" + path + "' 2>&1", status);
        EXPECT_EQ(status, 0) << check;

        // The script prints mode, width, height and the raw pixels as hex, separated by spaces, so
        // one string comparison covers them all.
        std::string decoded = RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                                         "im = Image.open(sys.argv[1]); print(im.mode, im.size[0], im.size[1], "
                                         "im.tobytes().hex())\" '"
                + path + "'",
            status);
        ASSERT_EQ(status, 0) << "PIL is needed to decode the written file";
        // Python prints lowercase hex and ends the line with a newline, and the expected text has
        // to match both. For RGB it is "RGB 5 3 " and 90 digits for 45 bytes.
        EXPECT_EQ(decoded, std::string(c.mode) + " 5 3 " + Hex(Pixels(image)) + "\n");

        // The file is also read back by the toolkit's own loader, which must give the same format
        // and bytes as the saved image.
        gui_file_stream again(path, false);
        gui_image reread(again);
        EXPECT_EQ(reread.get_format(), c.savedFormat);
        EXPECT_EQ(Pixels(reread), Pixels(image));
    }
}

TEST(gui_image, ReportsAFailedWrite)
{
    gui_image image(16, 16, GUI_IMAGE_RGBA32);
    Fill(image);
    // A PNG's signature and header chunk take 8 + 25 = 33 bytes, so the 40-byte block runs out in
    // the next chunk and a write comes back short.
    Bytes small(40);
    gui_memory_stream stream(small.data(), int32_t(small.size()));
    // Starts as true so that the false checked below can come from save_png alone.
    bool written = true;
    std::vector<std::string> lines = ReportedLines([&] { written = image.save_png(stream); });
    EXPECT_FALSE(written);
    EXPECT_EQ(lines, std::vector<std::string> { "Could not write PNG image." });

    gui_image empty;
    Bytes big(1024);
    // There is plenty of room this time, so the failure is due to the image having no pixels.
    gui_memory_stream roomy(big.data(), int32_t(big.size()));
    lines = ReportedLines([&] { written = empty.save_png(roomy); });
    EXPECT_FALSE(written);
    EXPECT_EQ(lines, std::vector<std::string> { "Could not write PNG image." });
}

TEST(gui_image, WritesIntoMemoryAndReadsBack)
{
    gui_image image(9, 4, GUI_IMAGE_RGB24);
    Fill(image);
    Bytes block(4096);
    gui_memory_stream out(block.data(), int32_t(block.size()));
    ASSERT_TRUE(image.save_png(out));
    // The position after saving is the length of the PNG. Cutting the block there gives the reader
    // exactly the file, without the unused zero bytes.
    block.resize(out.tell());
    gui_image reread;
    EXPECT_TRUE(LoadBytes(reread, block).empty());
    EXPECT_EQ(reread.get_format(), GUI_IMAGE_RGB24);
    EXPECT_EQ(Pixels(reread), Pixels(image));
}
