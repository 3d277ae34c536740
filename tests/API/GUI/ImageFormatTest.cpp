// The image format on a corpus PIL writes at test time: which reader takes each picture, its pixels against PIL's,
// refused pictures, memory sources, the placeholder, single pixels, PNG export checked by pngcheck and PIL, copies.
#include "ImageTestSupport.h"

#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/RFTemporaryFiles.h"
#include "Base/LogCapture.h"
#include "Toolkit/Image.h"

#include <cstring>
#include <filesystem>

#include <cstdlib>

using namespace ImageTests;
using GUI::RFImage;

namespace {

// Every pixel of the format against the RGBA bytes PIL decoded; tolerance per channel.
void ExpectPixels(RFImage& format, const String& expected, int tolerance, const String& name)
{
    // GetPixel reads the raster, so a caller has to make sure RasterImage is set before it comes
    // here.
    const Toolkit::gui_size size = format.RasterImage->get_size();
    // Four bytes per pixel and no row padding: a 7 x 5 picture needs 140. This check comes before
    // the loop because the loop indexes expected by position. A failed ASSERT leaves just this
    // helper, and the calling test goes on.
    ASSERT_EQ(expected.size(), size_t(size.width) * size_t(size.height) * 4) << name;
    // The largest difference is gathered and judged once, so a wrong picture gives one failure
    // line and not one per channel.
    int worst = 0;
    for (int32_t y = 0; y < size.height; ++y) {
        for (int32_t x = 0; x < size.width; ++x) {
            const Root::Color c = format.Func_GetPixel(x, y);
            // Row by row from the top: pixel (2, 1) of a 7 wide picture starts at (1 * 7 + 2) * 4
            // = 36. The cast to unsigned bytes is needed because char may be signed, and 255 would
            // then read as -1.
            const auto* e = reinterpret_cast<const uint8_t*>(expected.data()) + (size_t(y) * size.width + x) * 4;
            // GetPixel names its channels whatever the raster's layout, so BGRA and RGB rasters
            // are both compared in PIL's RGBA order.
            worst = std::max({ worst, std::abs(c.Red - e[0]), std::abs(c.Green - e[1]), std::abs(c.Blue - e[2]),
                std::abs(c.Alpha - e[3]) });
        }
    }
    EXPECT_LE(worst, tolerance) << name;
}

// One picture of the corpus and what its import has to give. The pixels themselves are kept in a
// file beside the picture.
struct CorpusCase {
    const char* file;
    int32_t format; // 0: whichever the toolkit picks
    int32_t width;
    int32_t height;
    // Largest difference allowed in one channel; 0 asks for exact bytes.
    int tolerance;
};

// The layout column tells the readers apart. The last row is a PNG too, yet it is expected in the
// BGRA layout. It also shows that one side above 8192 is no reason to refuse: 8193 x 2 is few
// pixels, while 8193 x 8193 is over the bound tested below.
const CorpusCase kCorpus[] = {
    { "rgb.png", Toolkit::GUI_IMAGE_RGB24, 7, 5, 0 },
    { "rgba.png", Toolkit::GUI_IMAGE_RGBA32, 6, 4, 0 },
    { "palette.png", 0, 9, 3, 0 },
    { "rgb16.png", 0, 4, 3, 0 },
    { "picture.bmp", 0, 5, 6, 0 },
    // Through FreeImage, always 32-bit BGRA with rows top to bottom; JPEG decoders may round differently.
    { "photo.jpg", Toolkit::GUI_IMAGE_BGRA32, 16, 12, 8 },
    { "anim.gif", Toolkit::GUI_IMAGE_BGRA32, 8, 5, 0 },
    { "wide.png", Toolkit::GUI_IMAGE_BGRA32, 8193, 2, 0 },
};

} // namespace

// Adds nothing to the shared fixture; the separate name puts these tests in a suite of their own.
class ImageFormat : public ImageFixture { };

// Both kinds of source go through the same checks, so a picture from memory must match the one
// from disk in layout, size and pixels.
TEST_F(ImageFormat, CorpusFilesAndMemoryGiveThePixelsPILReads)
{
    for (const CorpusCase& c : kCorpus) {
        const String path = Corpus() + "/" + c.file;
        // PIL's bytes for rgb.png lie in rgb.png.rgba. They are read once and serve both rounds.
        const String expected = ReadFile(path + ".rgba");
        for (bool fromMemory : { false, true }) {
            SCOPED_TRACE(String(c.file) + (fromMemory ? " from memory" : " from file"));
            QEN::StrongPtr<Root::Image> image;
            // The image is fetched along with its format because the import reports the picture's
            // size on the image.
            QEN::StrongPtr<RFImage> format = NewFormat(&image);
            QEN::StrongPtr<Root::ResourceFormat> source;
            if (fromMemory)
                source = MemoryOf(ReadFile(path));
            else
                source = FilesOf({ path });
            // A failed import ends the test here, since the lines below dereference the raster.
            ASSERT_EQ(format->Func_Import(source), Root::FormatSuccess);
            ASSERT_TRUE(format->RasterImage);
            EXPECT_FALSE(format->VectorImage);
            // Where the table leaves the layout open, the pixel comparison still covers the
            // content.
            if (c.format) {
                EXPECT_EQ(format->RasterImage->get_format(), c.format);
            }
            EXPECT_EQ(image->Width, c.width);
            EXPECT_EQ(image->Height, c.height);
            ExpectPixels(*format, expected, c.tolerance, c.file);
            // Just the memory source is used up this way. The static cast is valid because this
            // branch is taken when MemoryOf made the source.
            if (fromMemory) {
                // Spent: the memory files are dropped once decoded.
                auto* memory = static_cast<Root::RFMemoryFiles*>(source.Ptr());
                EXPECT_EQ(memory->Status, Root::Enum_ResourceFormatStatus::E_Expired);
                EXPECT_TRUE(memory->Files.empty());
            }
        }
    }
}

// A refusal must leave neither a raster nor a vector in the format, and must leave the memory
// source usable by another reader.
TEST_F(ImageFormat, DamagedAndOversizedPicturesAreRefusedAndMemoryIsKept)
{
    for (const char* file : { "truncated.png", "huge.png", "huge.gif", "huge.jpg" }) {
        const String path = Corpus() + "/" + file;
        SCOPED_TRACE(file);
        QEN::StrongPtr<RFImage> format = NewFormat();
        EXPECT_EQ(format->Func_Import(FilesOf({ path })), Root::FormatFailed);
        EXPECT_FALSE(format->RasterImage);
        // Held in a variable, unlike the file source above, because its state after the refusal is
        // checked.
        QEN::StrongPtr<Root::RFMemoryFiles> memory = MemoryOf(ReadFile(path));
        EXPECT_EQ(format->Func_Import(memory), Root::FormatFailed);
        EXPECT_FALSE(format->RasterImage || format->VectorImage);
        // The opposite of a successful import, which empties the list and marks the source as
        // expired.
        EXPECT_EQ(memory->Files.size(), 1u);
        EXPECT_EQ(memory->Status, Root::Enum_ResourceFormatStatus::E_Success);
    }
    // The bound is on the area: 8192 * 8192 = 67108864 pixels still fit, 8193 * 8193 = 67125249 do
    // not.
    EXPECT_FALSE(RFImage::FitsRasterBound(100000, 100000));
    // The shift is done in 64 bits because 2147483648 is one more than a 32-bit int can hold.
    EXPECT_FALSE(RFImage::FitsRasterBound(int64_t(1) << 31, 1));
    EXPECT_TRUE(RFImage::FitsRasterBound(8192, 8192));
    EXPECT_FALSE(RFImage::FitsRasterBound(8193, 8193));
}

// The same import runs with the option off and then on, and the message has to follow the option
// both times.
TEST_F(ImageFormat, SpentMemoryFilesAreLoggedWhenConversionsAre)
{
    const String png = ReadFile(Corpus() + "/rgb.png");
    for (bool logged : { false, true }) {
        Root::gSystemLogOptions.LogResourceConversions = logged;
        // A new capture for each round, so that a message of one round can't count in the other.
        QEN::LogCapture capture;
        ASSERT_EQ(NewFormat()->Func_Import(MemoryOf(png)), Root::FormatSuccess);
        EXPECT_EQ(capture.Contains(Root::Enum_LogLevel::E_Debug, "Resource expiring of RFMemoryFiles."), logged);
    }
    // The option is a global that outlives the test, so it is left off for the tests that follow.
    Root::gSystemLogOptions.LogResourceConversions = false;
}

// The sources refused here are two files, none, a missing one, unreadable bytes, another image
// format and null.
TEST_F(ImageFormat, SourcesOtherThanOneFileImportNothing)
{
    const String png = Corpus() + "/rgb.png";
    QEN::StrongPtr<RFImage> format = NewFormat();
    // A good import comes first so that the failing one after it has a raster to drop.
    ASSERT_EQ(format->Func_Import(FilesOf({ png })), Root::FormatSuccess);
    // Every import starts empty, so a failed one leaves nothing behind.
    EXPECT_EQ(format->Func_Import(FilesOf({ png, png })), Root::FormatFailed);
    EXPECT_FALSE(format->RasterImage);
    EXPECT_EQ(format->Func_Import(FilesOf({})), Root::FormatFailed);
    EXPECT_EQ(format->Func_Import(FilesOf({ ScratchFolder() + "/missing.png" })), Root::FormatFailed);
    EXPECT_EQ(format->Func_Import(MemoryOf("not a picture at all")), Root::FormatFailed);
    // The source is itself an image format, newly made and without a picture.
    EXPECT_EQ(format->Func_Import(RFImage::Func__New()), Root::FormatFailed);
    EXPECT_EQ(format->Func_Import(nullptr), Root::FormatFailed);
}

// Importing from RFNull counts as a success and fills the format with a picture of its own.
TEST_F(ImageFormat, ThePlaceholderIsEightByEightOpaqueWhite)
{
    QEN::StrongPtr<Root::Image> image;
    QEN::StrongPtr<RFImage> format = NewFormat(&image);
    ASSERT_EQ(format->Func_Import(Root::RFNull::Func__New()), Root::FormatSuccess);
    EXPECT_EQ(format->RasterImage->get_format(), Toolkit::GUI_IMAGE_RGBA32);
    EXPECT_EQ(image->Width, 8);
    EXPECT_EQ(image->Height, 8);
    // 8 * 8 pixels of four bytes are 256 bytes, taken as one block without row padding.
    const String bytes(reinterpret_cast<const char*>(format->RasterImage->get_data()), 8 * 8 * 4);
    // With all bytes at 255 the colour is white and the alpha opaque in one comparison.
    EXPECT_EQ(bytes, String(256, '\xff'));
}

// Here the conversion starts from the image, which is asked for a format by tree node, and not
// from a direct call of Import.
TEST_F(ImageFormat, TheFormatAnswersTheConversionMachinery)
{
    QEN::StrongPtr<Root::Image> image = ImageFromFile(Corpus() + "/rgba.png");
    // NodeOf gives the tree node of a registered type, the form in which the conversion calls name
    // a format.
    QEN::StrongPtr<Root::ResourceFormat> converted = image->Func_ConvertFormat(Root::NodeOf(RFImage::sType));
    ASSERT_TRUE(dynamic_cast<RFImage*>(converted.Ptr()));
    // The image hands out its format as a weak reference, hence the lock; it must be the very
    // object the conversion returned.
    EXPECT_EQ(image->Get_RFImage().lock(), converted);
    EXPECT_EQ(image->Width, 6);
    RFImage& format = static_cast<RFImage&>(*converted);
    EXPECT_EQ(format.Func_GetPriority(nullptr, false), 1001);
    EXPECT_EQ(format.Get_FileFilters(), "Image/Vector Files (*.png;*.svg;*.bmp)|*.png;*.svg;*.bmp|");
    // Sources and targets differ: RFNull can be imported but not exported to, and RFTemporaryFiles
    // the other way round.
    EXPECT_TRUE(format.Func_CanImport(Root::NodeOf(Root::RFNull::sType)));
    EXPECT_TRUE(format.Func_CanImport(Root::NodeOf(Root::RFMemoryFiles::sType)));
    EXPECT_FALSE(format.Func_CanImport(Root::NodeOf(Root::RFTemporaryFiles::sType)));
    EXPECT_TRUE(format.Func_CanExport(Root::NodeOf(Root::RFTemporaryFiles::sType)));
    EXPECT_FALSE(format.Func_CanExport(Root::NodeOf(Root::RFNull::sType)));
    // A format made by a script without a resource imports nothing.
    EXPECT_FALSE(RFImage::Func__New()->Func_CanImport(Root::NodeOf(Root::RFNull::sType)));
}

// The raster's bytes are set and compared directly, so a read and a write that swap channels in
// the same wrong way can't hide each other.
TEST_F(ImageFormat, PixelsInTheFourLayouts)
{
    struct Case {
        int32_t format;
        // A 24-bit pixel takes the first three bytes; the fourth is then the first byte of its
        // neighbour.
        uint8_t bytes[4];
        Root::Color read;
        Root::Color written;
        // The raster's first four bytes after the write.
        uint8_t stored[4];
    };
    // In the BGRA row the bytes 10, 20, 30, 40 mean blue 10, green 20, red 30 and alpha 40, so the
    // colour read is (30, 20, 10, 40).
    const Case cases[] = {
        { Toolkit::GUI_IMAGE_BGRA32, { 10, 20, 30, 40 }, { 30, 20, 10, 40 }, { 1, 2, 3, 4 }, { 3, 2, 1, 4 } },
        { Toolkit::GUI_IMAGE_RGBA32, { 10, 20, 30, 40 }, { 10, 20, 30, 40 }, { 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
        // Without an alpha byte: read as opaque, and the written alpha is ignored (the next pixel keeps its byte).
        { Toolkit::GUI_IMAGE_RGB24, { 10, 20, 30, 40 }, { 10, 20, 30, 255 }, { 1, 2, 3, 4 }, { 1, 2, 3, 40 } },
        { Toolkit::GUI_IMAGE_BGR24, { 10, 20, 30, 40 }, { 30, 20, 10, 255 }, { 1, 2, 3, 4 }, { 3, 2, 1, 40 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        QEN::StrongPtr<RFImage> format = NewFormat();
        // Two pixels wide so that four bytes can be copied in the 24-bit layouts as well, where
        // one pixel has just three.
        format->RasterImage = std::make_shared<Toolkit::gui_image>(2, 1, c.format);
        std::memcpy(format->RasterImage->get_data(), c.bytes, 4);
        EXPECT_EQ(format->Func_GetPixel(0, 0), c.read);
        format->Func_SetPixel(0, 0, c.written);
        // All four bytes are compared, which also catches a 24-bit write that runs into the next
        // pixel.
        EXPECT_EQ(std::memcmp(format->RasterImage->get_data(), c.stored, 4), 0);
    }
}

// A refused read answers opaque white and a refused write changes nothing; both log an error.
TEST_F(ImageFormat, PixelAccessRefusesWithItsMessages)
{
    const Root::Color white(255, 255, 255, 255);
    QEN::StrongPtr<RFImage> format = NewFormat();
    {
        QEN::LogCapture capture;
        EXPECT_EQ(format->Func_GetPixel(0, 0), white);
        format->Func_SetPixel(0, 0, Root::Color(1, 2, 3, 4));
        EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Error, "Image is not available.")) << capture.Text();
        // One message from the read and one from the write.
        EXPECT_EQ(capture.Count(), 2u);
    }
    format->RasterImage = std::make_shared<Toolkit::gui_image>(3, 2, Toolkit::GUI_IMAGE_RGBA32);
    // The fill of 7 differs from white and from the colour written below, so a stray read or write
    // would show.
    std::memset(format->RasterImage->get_data(), 7, 3 * 2 * 4);
    // One step past each edge of a 3 x 2 raster: x = 3 and y = 2 are the first values too large,
    // -1 the first too small.
    for (auto [x, y] : { std::pair { 3, 0 }, { 0, 2 }, { -1, 0 }, { 0, -1 } }) {
        QEN::LogCapture capture;
        EXPECT_EQ(format->Func_GetPixel(x, y), white);
        format->Func_SetPixel(x, y, Root::Color(1, 2, 3, 4));
        EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Error, "Invalid image co-ordinates.")) << x << "," << y;
    }
    // All 3 * 2 * 4 = 24 bytes still hold the fill after the four refused writes.
    EXPECT_EQ(String(reinterpret_cast<const char*>(format->RasterImage->get_data()), 24), String(24, '\7'));
}

// Two outside programs judge the file: pngcheck its structure, PIL its pixels. The reader under
// test thus can't cover for a fault of the writer.
TEST_F(ImageFormat, ExportedPngsPassPngcheckAndReadBackEqualWithPIL)
{
    // These three import as RGB24, RGBA32 and BGRA32, so the export is tried from three raster
    // layouts.
    for (const char* file : { "rgb.png", "rgba.png", "anim.gif" }) {
        SCOPED_TRACE(file);
        QEN::StrongPtr<RFImage> format = NewFormat();
        ASSERT_EQ(format->Func_Import(FilesOf({ Corpus() + "/" + file })), Root::FormatSuccess);
        const String out = ScratchFolder() + "/export-" + file + ".png";
        ASSERT_EQ(format->Func_Export(FilesOf({ out })), Root::FormatSuccess);
        // Starts as a failure, so a command that never reports a status doesn't pass.
        int status = -1;
        // The error output is merged into the text so that a failure shows what pngcheck said.
        const String check = RunCommand("pngcheck '" + out + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << check;
        // The script gets the PNG as its first argument and the file for the raw RGBA bytes as its
        // second.
        RunCommand(String(kPython)
            + " -c \"import sys; from PIL import Image; "
              "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\" '"
            + out + "' '" + out + ".rgba'");
        // No tolerance, even for the GIF: the comparison is with the raster that was exported, and
        // PNG is lossless.
        ExpectPixels(*format, ReadFile(out + ".rgba"), 0, file);

        // Into memory: exactly the PNG, which imports again to the same pixels.
        QEN::StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
        ASSERT_EQ(format->Func_Export(memory), Root::FormatSuccess);
        ASSERT_EQ(memory->Files.size(), 1u);
        EXPECT_EQ(memory->Files[0].ContentType, "image/png");
        // Read before the import below, which empties the memory files when it succeeds.
        EXPECT_EQ(memory->Files[0].Stream.Get_Data(), ReadFile(out));
        QEN::StrongPtr<RFImage> again = NewFormat();
        ASSERT_EQ(again->Func_Import(memory), Root::FormatSuccess);
        ExpectPixels(*again, ReadFile(out + ".rgba"), 0, file);
    }
}

// The cases are a format without a raster, a target without a file name, a folder that doesn't
// exist and a target type that takes no picture.
TEST_F(ImageFormat, ExportTargetsWithoutAFileAndFailures)
{
    QEN::StrongPtr<RFImage> format = NewFormat();
    // Nothing to write yet: no raster.
    EXPECT_EQ(format->Func_Export(FilesOf({ ScratchFolder() + "/none.png" })), Root::FormatFailed);
    // The placeholder supplies a raster, so the failures further down come from the target.
    ASSERT_EQ(format->Func_Import(Root::RFNull::Func__New()), Root::FormatSuccess);

    // Stays active to the end of the test and so collects the warning and the later error.
    QEN::LogCapture capture;
    QEN::StrongPtr<Root::RFFilenames> empty = Root::RFFilenames::Func__New();
    // With no name given, the export picks a path itself and adds it to the list, where the caller
    // can find it.
    ASSERT_EQ(format->Func_Export(empty), Root::FormatSuccess);
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Warning, "Writing to a temporary PNG file."));
    ASSERT_EQ(empty->Files.size(), 1u);
    EXPECT_EQ(empty->Files[0].ContentType, "image/png");
    // The temporary name does not show that it is a PNG; the content type and the signature do.
    EXPECT_TRUE(empty->Files[0].Path.ends_with(".dat")) << empty->Files[0].Path;
    // These are the eight bytes that open a PNG. The hex escape ends at the P, which is not a hex
    // digit.
    EXPECT_EQ(ReadFile(empty->Files[0].Get_AbsolutePath()).substr(0, 8), String("\x89PNG\r\n\x1a\n", 8));
    // The export chose this path, so the test has to delete the file itself.
    std::remove(empty->Files[0].Get_AbsolutePath().c_str());

    const String bad = ScratchFolder() + "/no-such-folder/out.png";
    EXPECT_EQ(format->Func_Export(FilesOf({ bad })), Root::FormatFailed);
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Error, "Could not write to file: " + bad)) << capture.Text();
    EXPECT_EQ(format->Func_Export(Root::RFNull::Func__New()), Root::FormatFailed);
}

// A path the file sandbox refuses is a failed export: nothing written, the refusal logged, no success reported.
TEST_F(ImageFormat, ExportToARefusedPathFails)
{
    QEN::StrongPtr<RFImage> format = NewFormat();
    ASSERT_EQ(format->Func_Import(Root::RFNull::Func__New()), Root::FormatSuccess);
    // A writable folder outside both roots: only the sandbox stands between the export and the file.
    char pattern[] = "/tmp/qen-refused-XXXXXX";
    // mkdtemp writes the folder's name over the six X in place, which is why the pattern is an
    // array and not a literal; it returns null on failure.
    ASSERT_TRUE(mkdtemp(pattern));
    const String outside = pattern;
    // If the folder lay inside a root, the export would be allowed and the test would prove
    // nothing.
    ASSERT_FALSE(Root::Filesystem::IsPathInside(outside, Root::Filesystem::Get_RootPath()));
    ASSERT_FALSE(Root::Filesystem::IsPathInside(outside, Root::Filesystem::Get_DataPath()));
    // Nine steps up, then the absolute path. Steps beyond the top of the file system stay there,
    // so this reaches the folder from a base up to nine levels deep.
    const String relative = "../../../../../../../../.." + outside + "/up.png";
    for (const String& path : { outside + "/out.png", relative }) {
        SCOPED_TRACE(path);
        QEN::LogCapture capture;
        EXPECT_EQ(format->Func_Export(FilesOf({ path })), Root::FormatFailed);
        // Without a running engine the sandbox is the application's root.
        EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Error, "Unsafe file access outside of app root: " + path))
            << capture.Text();
    }
    // Looks at the folder itself, so a file written before the refusal would be found for either
    // path.
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(outside)));
    std::filesystem::remove_all(std::filesystem::path(outside));
}

// A clone can be edited alone, while an overwritten format holds the same raster object as its
// source.
TEST_F(ImageFormat, ClonesOwnTheirPixelsAndOverwritesShareThem)
{
    QEN::StrongPtr<RFImage> format = NewFormat();
    ASSERT_EQ(format->Func_Import(FilesOf({ Corpus() + "/rgb.png" })), Root::FormatSuccess);
    // Not the default, which is 16, so the clone's 3 must have been copied.
    format->Manipulations = 3;
    // Gives the source a derived image, without which the clone's empty list would say nothing.
    format->SubResources.push_back(Root::Image::Func__New());
    const Root::Color first = format->Func_GetPixel(1, 1);
    auto clone = QEN::StaticCast<RFImage>(format->AbstractClone());
    EXPECT_EQ(clone->Manipulations, 3);
    EXPECT_TRUE(clone->SubResources.empty());
    ASSERT_TRUE(clone->RasterImage);
    EXPECT_NE(clone->RasterImage, format->RasterImage);
    // The source is RGB24 and the clone 32-bit, so the two are compared by pixel and not by bytes.
    EXPECT_EQ(clone->RasterImage->get_format(), Toolkit::GUI_IMAGE_BGRA32);
    EXPECT_EQ(clone->Func_GetPixel(1, 1), first);
    // The write goes to the clone and the source is read afterwards: a shared raster would show
    // the new colour.
    clone->Func_SetPixel(1, 1, Root::Color(0, 0, 0, 0));
    EXPECT_EQ(format->Func_GetPixel(1, 1), first);

    QEN::StrongPtr<RFImage> other = NewFormat();
    other->Overwrite(format);
    EXPECT_EQ(other->RasterImage, format->RasterImage);
    EXPECT_TRUE(*other == *format);
    // Shared, so releasing one keeps the other's pixels.
    format->Func_Terminate();
    EXPECT_EQ(other->Func_GetPixel(1, 1), first);
}

// An SVG is kept as a vector and not drawn at import, but the image still gets a size in whole
// pixels.
TEST_F(ImageFormat, SvgPicturesKeepTheirVectorAndWholeSizes)
{
    // The width has a fraction so that the rounding shows: 10.2 becomes 11, while 20 stays 20.
    const String svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10.2' height='20'>"
                       "<rect width='10' height='10' fill='blue'/></svg>";
    const String path = ScratchFolder() + "/size.svg";
    WriteFile(path, svg);
    for (bool fromMemory : { false, true }) {
        QEN::StrongPtr<Root::Image> image;
        QEN::StrongPtr<RFImage> format = NewFormat(&image);
        // Both branches are converted to the base pointer because a conditional needs one common
        // type.
        QEN::StrongPtr<Root::ResourceFormat> source = fromMemory
            ? QEN::StrongPtr<Root::ResourceFormat>(MemoryOf(svg))
            : QEN::StrongPtr<Root::ResourceFormat>(FilesOf({ path }));
        ASSERT_EQ(format->Func_Import(source), Root::FormatSuccess) << fromMemory;
        EXPECT_TRUE(format->VectorImage);
        EXPECT_FALSE(format->RasterImage);
        EXPECT_EQ(image->Width, 11);
        EXPECT_EQ(image->Height, 20);
        // Nothing to export without a raster.
        EXPECT_EQ(format->Func_Export(Root::RFMemoryFiles::Func__New()), Root::FormatFailed);
    }
    // Nothing drawn: not a picture.
    QEN::StrongPtr<RFImage> format = NewFormat();
    // Well-formed and with a size, yet refused because it holds no shape.
    EXPECT_EQ(format->Func_Import(MemoryOf("<svg xmlns='http://www.w3.org/2000/svg' width='5' height='5'/>")),
        Root::FormatFailed);
}
