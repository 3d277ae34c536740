// The image atlas: designs of generated image lists checked against a Python model of the design's steps
// (atlas-model.py) and by their geometry (sections inside their canvases, no overlaps, power-of-two canvases, extruded
// borders equal to their edge pixels, every pixel copied); failures, drawing an item, copies and the Lua bindings of
// the records.
#include "API/GUI/GUITestTree.h"
#include "API/GUI/RFImage.h"
#include "API/GUI/RFImageAtlas.h"
#include "API/GUI/RFImageList.h"
#include "API/GUI/RenderContext.h"
#include "API/Root/resources/ImageList.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"
#include "GUI/GUIHandles.gen.h"
#include "LuaEval.h"
#include "TestPaths.h"
#include "Toolkit/Image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

using GUI::ImageAtlasItemSection;
using GUI::RFImageAtlas;
using Root::Color;

namespace {

// The tests fill this by position, as padding, maximum, sizes, alpha, so reordering the members
// changes the meaning of every braced design. A size is a width and a height.
struct Design {
    int32_t padding = 1;
    int32_t maximum = 2048;
    std::vector<std::pair<int32_t, int32_t>> sizes;
    // Images with an alpha channel make the canvases RGBA.
    bool alpha = false;
};

// A pixel of image i that differs from its neighbours, so that a misplaced copy shows.
Color Pattern(size_t image, int32_t x, int32_t y)
{
    // The casts wrap at 256: for image 3 at x = 40 the red value is 280 + 93 = 373, stored as 117.
    // One step in x moves red by 7 and one step in y moves green by 13, and the image index shifts
    // all three channels, so pixels of different images can be told apart too. Alpha is 255
    // throughout.
    return Color(uint8_t(x * 7 + image * 31), uint8_t(y * 13 + image * 17), uint8_t((x ^ y) + image * 5), 255);
}

// Only standard output is collected. If the command cannot be started the result is empty, which
// the callers see as a wrong answer, not as a match.
std::string RunCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// Each test gets an engine of its own, and Make builds the image list, the source images and the
// atlas inside it. The global engine pointer, the shared type tree and some static GUI and system
// state outlive a test object, so TearDown has to put them back by hand.
class Atlas : public ::testing::Test {
protected:
    void SetUp() override
    {
        QENTest::RegisterRootAndGUI();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
    }
    void TearDown() override
    {
        // The global image handle is released while the engine still exists; left set, it would
        // carry an image from this test into the next.
        GUI::EmptyImage = nullptr;
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        // The global pointer is cleared before the engine is destroyed, so it never points to a
        // dead object.
        QEN::gEngine = nullptr;
        m_engine.reset();
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        // State and Dpi are static and would keep whatever a test left in them, making later tests
        // depend on the order of the run.
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
    }

    // An image list of generated images and its atlas, designed; the import's status goes to result.
    QEN::StrongPtr<RFImageAtlas> Make(const Design& design, int32_t* result = nullptr)
    {
        // The list and the images are kept in the fixture, so they stay alive while a test works
        // with the returned atlas. A second call to Make replaces both.
        list = Root::ImageList::Func__New();
        list->Padding = design.padding;
        list->MaximumDimension = design.maximum;
        images = GUI::RFImageList::Func__New();
        for (size_t i = 0; i < design.sizes.size(); ++i) {
            auto [w, h] = design.sizes[i];
            // With alpha the image starts opaque, and the loop below writes only the three colour
            // bytes, so the fourth byte of each pixel stays 255.
            QEN::StrongPtr<Root::Image> image = GUI::Func_CreateImage(w, h, Color(0, 0, 0, 255), design.alpha);
            Toolkit::gui_image& pixels = *GUI::RFImage::Of(image)->RasterImage;
            const int32_t bytes = design.alpha ? 4 : 3;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const Color c = Pattern(i, x, y);
                    // Rows follow each other without padding bytes. In an RGB image 100 pixels
                    // wide, pixel (3, 2) starts at byte (2 * 100 + 3) * 3 = 609. The factors are
                    // widened to size_t before they are multiplied.
                    uint8_t* p = pixels.get_data() + (size_t(y) * size_t(w) + size_t(x)) * size_t(bytes);
                    p[0] = c.Red;
                    p[1] = c.Green;
                    p[2] = c.Blue;
                }
            images->Images.push_back(image);
        }
        // The source images are in the list before the atlas is added and asked to import them.
        // The import's status is handed out, not checked here, because one test expects it to
        // fail.
        list->AddFormat(images);
        QEN::StrongPtr<RFImageAtlas> atlas = RFImageAtlas::Func__New();
        list->AddFormat(atlas);
        const int32_t status = atlas->Func_Import(images);
        if (result)
            *result = status;
        return atlas;
    }

    // The design as the model writes it.
    static std::string Json(const RFImageAtlas& atlas, bool ok)
    {
        // A canvas is written as its width alone, since canvases are square, which CheckGeometry
        // verifies. A section becomes nine numbers: the canvas index, then x, y, width and height
        // in the canvas, then the same four in the source image.
        std::ostringstream out;
        out << "{\"result\": " << (ok ? "true" : "false") << ", \"canvases\": [";
        for (size_t i = 0; i < atlas.Canvases.size(); ++i)
            out << (i ? ", " : "") << atlas.Canvases[i]->Width;
        out << "], \"items\": [";
        for (size_t i = 0; i < atlas.Items.size(); ++i) {
            out << (i ? ", " : "") << "[";
            const auto& sections = atlas.Items[i].Sections;
            for (size_t j = 0; j < sections.size(); ++j) {
                const ImageAtlasItemSection& s = sections[j];
                out << (j ? ", " : "") << "[" << s.CanvasIndex << ", " << s.ImageRect.X << ", " << s.ImageRect.Y << ", "
                    << s.ImageRect.Width << ", " << s.ImageRect.Height << ", " << s.SourceImageRect.X << ", "
                    << s.SourceImageRect.Y << ", " << s.SourceImageRect.Width << ", " << s.SourceImageRect.Height
                    << "]";
            }
            out << "]";
        }
        out << "]}";
        return out.str();
    }

    // "same", or both designs.
    std::string CompareWithModel(const Design& design, const RFImageAtlas& atlas, bool ok)
    {
        // The process id in the file names keeps test processes that run at the same time in one
        // folder from overwriting each other's files.
        const std::string base = "atlas-" + std::to_string(getpid());
        std::ostringstream request;
        request << "{\"padding\": " << design.padding << ", \"maximum\": " << design.maximum << ", \"images\": [";
        for (size_t i = 0; i < design.sizes.size(); ++i)
            request << (i ? ", " : "") << "[" << design.sizes[i].first << ", " << design.sizes[i].second << "]";
        request << "]}";
        // Both streams are temporaries closed at the end of their statements, so the files are
        // complete before Python reads them.
        std::ofstream(base + "-request.json") << request.str();
        std::ofstream(base + "-tested.json") << Json(atlas, ok);
        // The model reads the request from standard input and gets the atlas's own design as a
        // file argument. It does the comparing and prints the verdict.
        std::string answer = RunCommand("python3 '" + QENTest::SourceFolder() + "/tests/API/GUI/atlas-model.py' '"
            + base + "-tested.json' < '" + base + "-request.json'");
        std::remove((base + "-request.json").c_str());
        std::remove((base + "-tested.json").c_str());
        // The line end that Python's print adds is removed, as the caller compares the answer with
        // the bare word "same".
        while (!answer.empty() && answer.back() == '\n')
            answer.pop_back();
        return answer;
    }

    Color CanvasPixel(const RFImageAtlas& atlas, int32_t canvas, int32_t x, int32_t y)
    {
        QEN::StrongPtr<Root::Image> image = atlas.Canvases[size_t(canvas)];
        const Toolkit::gui_image& pixels = *GUI::RFImage::Of(image)->RasterImage;
        // The pixel size comes from the canvas itself, 3 bytes at 24 bits and 4 at 32, so one
        // reader serves both formats.
        const int32_t bytes = pixels.get_bits_per_pixel() / 8;
        const uint8_t* p = pixels.get_data() + (size_t(y) * size_t(image->Width) + size_t(x)) * size_t(bytes);
        // Alpha is given as 255 whatever the canvas holds, to match Pattern; the comparison
        // therefore covers the colours only.
        return Color(p[0], p[1], p[2], 255);
    }

    // Geometry and pixels: placed sections inside their canvas with their padding, padded boxes disjoint, canvases
    // square powers of two within the maximum, every pixel copied, every padding pixel its nearest edge pixel.
    void CheckGeometry(const Design& design, const RFImageAtlas& atlas)
    {
        const int32_t p = design.padding;
        for (const auto& canvas : atlas.Canvases) {
            EXPECT_EQ(canvas->Width, canvas->Height);
            EXPECT_LE(canvas->Width, design.maximum);
            // A number is a power of two when it shares no bit with the number below it: 64 & 63
            // is 0. The check applies only when the maximum is itself a power of two.
            if ((design.maximum & (design.maximum - 1)) == 0)
                EXPECT_EQ(canvas->Width & (canvas->Width - 1), 0) << canvas->Width;
        }
        // Holds the sections already visited. Each new one is compared with these before it is
        // added, so every pair on a canvas is compared once and no section with itself.
        std::vector<std::pair<int32_t, Root::RectInt>> boxes;
        for (size_t i = 0; i < atlas.Items.size(); ++i) {
            for (const ImageAtlasItemSection& s : atlas.Items[i].Sections) {
                ASSERT_GE(s.CanvasIndex, 0);
                ASSERT_LT(size_t(s.CanvasIndex), atlas.Canvases.size());
                const int32_t size = atlas.Canvases[size_t(s.CanvasIndex)]->Width;
                const Root::RectInt& r = s.ImageRect;
                EXPECT_GE(r.X - p, 0);
                EXPECT_GE(r.Y - p, 0);
                EXPECT_LE(r.X + r.Width + p, size);
                EXPECT_LE(r.Y + r.Height + p, size);
                // Sections are copied without scaling, so their size in the canvas equals their
                // size in the source image.
                EXPECT_EQ(r.Width, s.SourceImageRect.Width);
                EXPECT_EQ(r.Height, s.SourceImageRect.Height);
                EXPECT_FLOAT_EQ(s.TextureRect.X, float(r.X) / float(size));
                EXPECT_FLOAT_EQ(s.TextureRect.Width, float(r.Width) / float(size));
                for (const auto& [canvas, other] : boxes) {
                    if (canvas != s.CanvasIndex)
                        continue;
                    // Padding is not shared, so both boxes are widened by it. With padding 1, a
                    // 50-pixel-high section at y = 1 ends at 52 and the next may start at y = 53,
                    // because 53 - 1 = 52. Touching counts as apart.
                    const bool apart = r.X + r.Width + p <= other.X - p || other.X + other.Width + p <= r.X - p
                        || r.Y + r.Height + p <= other.Y - p || other.Y + other.Height + p <= r.Y - p;
                    EXPECT_TRUE(apart) << r.X << "," << r.Y << " overlaps " << other.X << "," << other.Y;
                }
                boxes.emplace_back(s.CanvasIndex, r);
                // Each pixel of the padded box is the source pixel nearest to it.
                for (int32_t y = r.Y - p; y < r.Y + r.Height + p; ++y) {
                    for (int32_t x = r.X - p; x < r.X + r.Width + p; ++x) {
                        // Clamping maps a padding pixel to the edge: one pixel left of the section
                        // gives 0, and the first pixel right of it gives Width - 1. The source
                        // offset is then added, so the second part of a cut image is compared with
                        // its own part of the pattern.
                        const int32_t sx = std::clamp(x - r.X, 0, r.Width - 1) + s.SourceImageRect.X;
                        const int32_t sy = std::clamp(y - r.Y, 0, r.Height - 1) + s.SourceImageRect.Y;
                        // The item's index serves as the image's index, so this also checks that
                        // items keep the order of the source images.
                        const Color expected = Pattern(i, sx, sy);
                        const Color found = CanvasPixel(atlas, s.CanvasIndex, x, y);
                        if (found != expected) {
                            ADD_FAILURE()
                                << "item " << i << " pixel " << x << "," << y << " is not source " << sx << "," << sy;
                            // Stops at the first wrong pixel; a misplaced section would otherwise
                            // report thousands. The sections after it are then left unchecked.
                            return;
                        }
                    }
                }
            }
        }
    }

    std::unique_ptr<QEN::Engine> m_engine;
    QEN::StrongPtr<Root::ImageList> list;
    QEN::StrongPtr<GUI::RFImageList> images;
};

} // namespace

TEST_F(Atlas, DesignsMatchTheModelAndTheirGeometryHolds)
{
    // The third design needs a canvas per image: 60 pixels plus twice the padding of 2 fill all
    // 64. The last one has no images and must still succeed.
    std::vector<Design> designs = {
        { 1, 2048, { { 100, 50 } } },
        { 1, 2048, { { 100, 50 }, { 30, 30 } } },
        { 2, 64, { { 60, 60 }, { 60, 60 } } },
        { 0, 64, { { 10, 10 }, { 20, 5 }, { 7, 30 }, { 32, 32 } } },
        { 3, 128, { { 5, 120 }, { 40, 40 }, { 1, 1 }, { 90, 20 } }, true },
        { 1, 2048, {} },
    };
    // Generated lists: sizes, padding and maximum from a fixed seed.
    std::mt19937 random(44);
    // The fixed seed gives the same numbers in each run, so a failing design can be repeated.
    // Adding, removing or reordering a draw changes all designs generated after it.
    for (int n = 0; n < 12; ++n) {
        Design design;
        design.padding = int32_t(random() % 4);
        // Gives 32, 64, 128 or 256. Sides go up to 70, so a small maximum forces images to be cut,
        // while the tightest case, padding 3 with maximum 32, still leaves 26 pixels of room.
        design.maximum = 32 << (random() % 4);
        design.alpha = random() % 2;
        const int count = 1 + int(random() % 14);
        for (int i = 0; i < count; ++i)
            design.sizes.emplace_back(1 + int32_t(random() % 70), 1 + int32_t(random() % 70));
        designs.push_back(design);
    }
    for (size_t d = 0; d < designs.size(); ++d) {
        // Designs 0 to 5 are the ones written out above; 6 to 17 are the generated ones.
        SCOPED_TRACE("design " + std::to_string(d));
        int32_t status = 0;
        QEN::StrongPtr<RFImageAtlas> atlas = Make(designs[d], &status);
        EXPECT_EQ(status, Root::FormatSuccess);
        EXPECT_EQ(CompareWithModel(designs[d], *atlas, status == Root::FormatSuccess), "same");
        CheckGeometry(designs[d], *atlas);
        for (size_t k = 0; k < atlas->Canvases.size(); ++k)
            EXPECT_EQ(atlas->Canvases[k]->Name, "Canvases[" + std::to_string(k) + "]");
    }
}

// The documented cases, in numbers.
// An image made in a colour holds that colour in every pixel, a black or clear one (made zeroed, as a canvas is) as
// much as any other, small or large.
TEST_F(Atlas, ACreatedImageHoldsItsColourInEveryPixel)
{
    struct Row {
        Color color;
        bool alpha;
    };
    const Row rows[] = { { Color(0, 0, 0, 0), true }, { Color(0, 0, 0, 255), false }, { Color(0, 0, 0, 255), true },
        { Color(0, 0, 0, 7), true }, { Color(255, 255, 255, 0), true }, { Color(1, 2, 3, 255), false } };
    for (const Row& row : rows) {
        for (int32_t side : { 2, 1200 }) {
            SCOPED_TRACE(std::to_string(row.color.Alpha) + " " + std::to_string(row.color.Red) + " "
                + std::to_string(row.alpha) + " " + std::to_string(side));
            QEN::StrongPtr<Root::Image> image = GUI::Func_CreateImage(side, side, row.color, row.alpha);
            const Toolkit::gui_image& raster = *GUI::RFImage::Of(image)->RasterImage;
            const size_t pixelSize = row.alpha ? 4 : 3;
            const uint8_t expected[4] = { row.color.Red, row.color.Green, row.color.Blue, row.color.Alpha };
            size_t wrong = 0;
            // Wrong bytes are counted and checked once, as the large RGBA image alone has 1200 *
            // 1200 * 4 = 5760000 of them. The remainder picks the channel; with three bytes per
            // pixel it never reaches the alpha entry.
            for (size_t at = 0; at < size_t(side) * size_t(side) * pixelSize; ++at)
                wrong += raster.get_data()[at] != expected[at % pixelSize] ? 1 : 0;
            EXPECT_EQ(wrong, 0u);
        }
    }
}

TEST_F(Atlas, KnownDesigns)
{
    QEN::StrongPtr<RFImageAtlas> atlas = Make({ 1, 2048, { { 100, 50 }, { 30, 30 } } });
    ASSERT_EQ(atlas->Canvases.size(), 1u);
    // The wider image needs 100 + 2 = 102 pixels with its padding, and the next power of two is
    // 128.
    EXPECT_EQ(atlas->Canvases[0]->Width, 128);
    const ImageAtlasItemSection& b = atlas->Items[1].Sections[0];
    // The first image covers y = 1 to 50 and its lower padding is row 51. Row 52 is this image's
    // own upper padding, so its pixels start at 53.
    EXPECT_EQ(b.ImageRect, Root::RectInt(1, 53, 30, 30));
    EXPECT_EQ(b.TextureRect, Root::Rect(1 / 128.0f, 53 / 128.0f, 30 / 128.0f, 30 / 128.0f));
    EXPECT_EQ(atlas->Items[0].Size, Root::Vector2(100, 50));
    // A 3000-pixel image is cut into a 2046-pixel section and the rest, column by column.
    atlas = Make({ 1, 2048, { { 3000, 1000 } } });
    // A section can be at most 2048 - 2 * 1 = 2046 pixels wide, which leaves 3000 - 2046 = 954 for
    // the second. The height of 1000 fits without a cut.
    ASSERT_EQ(atlas->Items[0].Sections.size(), 2u);
    EXPECT_EQ(atlas->Items[0].Sections[0].SourceImageRect, Root::RectInt(0, 0, 2046, 1000));
    EXPECT_EQ(atlas->Items[0].Sections[1].SourceImageRect, Root::RectInt(2046, 0, 954, 1000));
    EXPECT_EQ(atlas->Items[0].Sections[1].SourceTextureRect, Root::Rect(2046 / 3000.0f, 0, 954 / 3000.0f, 1));
    // 24-bit images make canvases without alpha, one 32-bit image makes them all RGBA.
    EXPECT_EQ(GUI::RFImage::Of(atlas->Canvases[0])->RasterImage->get_format(), Toolkit::GUI_IMAGE_RGB24);
    atlas = Make({ 1, 256, { { 10, 10 } }, true });
    EXPECT_EQ(GUI::RFImage::Of(atlas->Canvases[0])->RasterImage->get_format(), Toolkit::GUI_IMAGE_RGBA32);
}

// A maximum not above twice the padding leaves no room for a pixel: the design fails instead of dividing by zero.
TEST_F(Atlas, ADesignWithoutRoomFails)
{
    // The room left is 8 - 8 = 0, 7 - 8 = -1 and 0 - 2 = -2, so both zero and negative room are
    // covered. The first entry names std::pair so that the bare braces after it can take that
    // type.
    for (auto [padding, maximum] : { std::pair { 4, 8 }, { 4, 7 }, { 1, 0 } }) {
        SCOPED_TRACE(maximum);
        QEN::LogCapture capture;
        int32_t status = 0;
        Make({ padding, maximum, { { 3, 3 } } }, &status);
        EXPECT_EQ(status, Root::FormatFailed);
        EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Error, "Atlas design failed.")) << capture.Text();
    }
}

TEST_F(Atlas, DrawingAnItemDrawsItsSectionsAndRefusesBadIndexes)
{
    // The second image is 100 pixels wide and a canvas has room for 64 - 2 = 62, so its item
    // consists of two sections, 62 and 38 wide.
    QEN::StrongPtr<RFImageAtlas> atlas = Make({ 1, 64, { { 8, 8 }, { 100, 10 } } });
    QEN::LogCapture capture;
    QEN::StrongPtr<GUI::RenderContext> context = GUI::RenderContext::Func__New();
    // With two items the valid indexes are 0 and 1, so these are the nearest invalid ones on
    // either side.
    for (int32_t bad : { -1, 2 })
        atlas->Func_DrawItem(context, bad, Root::Rect(0, 0, 10, 10));
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Error, "Invalid item to draw: -1")) << capture.Text();
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Error, "Invalid item to draw: 2")) << capture.Text();
    // A valid item reaches the context once per section; unbound, each is refused as outside of a draw event.
    capture.Clear();
    // The log was cleared just before, so the messages counted here come from this call alone, one
    // for each section handed to the context.
    atlas->Func_DrawItem(context, 1, Root::Rect(0, 0, 100, 10));
    EXPECT_EQ(capture.Count(), atlas->Items[1].Sections.size()) << capture.Text();
    EXPECT_EQ(atlas->Items[1].Sections.size(), 2u);
}

TEST_F(Atlas, ClonesGetTheirOwnCanvasesAndEqualItems)
{
    // With padding the images need 62 and 10 pixels, too much for 64 side by side or stacked, so
    // there are two canvases to clone.
    QEN::StrongPtr<RFImageAtlas> atlas = Make({ 1, 64, { { 8, 8 }, { 60, 60 } } });
    QEN::StrongPtr<RFImageAtlas> clone = QEN::StaticCast<RFImageAtlas>(atlas->AbstractClone());
    ASSERT_EQ(clone->Canvases.size(), atlas->Canvases.size());
    for (size_t i = 0; i < atlas->Canvases.size(); ++i) {
        EXPECT_NE(clone->Canvases[i].Ptr(), atlas->Canvases[i].Ptr());
        EXPECT_EQ(clone->Canvases[i]->Width, atlas->Canvases[i]->Width);
    }
    EXPECT_EQ(clone->Items, atlas->Items);
    // A null canvas is skipped; an array is never cloned into itself.
    atlas->Canvases.push_back(nullptr);
    QEN::Array<QEN::StrongPtr<Root::Image>> copies;
    RFImageAtlas::CloneHandles(copies, atlas->Canvases);
    // One fewer than the source, as the null handle added above has no image to clone and leaves
    // no empty entry behind.
    EXPECT_EQ(copies.size(), atlas->Canvases.size() - 1);
    QEN::LogCapture capture;
    // Passing the same array as destination and source has to be refused before the destination is
    // touched: the error is logged and the size stays as it was.
    RFImageAtlas::CloneHandles(copies, copies);
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Error, "Destination and source cannot be the same array."));
    EXPECT_EQ(copies.size(), atlas->Canvases.size() - 1);
    // Items with equal sections but other sizes differ.
    GUI::ImageAtlasItem a = atlas->Items[0];
    GUI::ImageAtlasItem b = a;
    // Only the height changes and the sections stay equal, so the comparison has to include the
    // item's size.
    b.Size.Y += 1;
    EXPECT_NE(a, b);
}

TEST_F(Atlas, RecordsFromLua)
{
    // Each chunk runs in the engine's own Lua state and returns one value, which the checks below
    // compare as text.
    lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
    auto eval = [&](const String& chunk) { return QENTest::EvalChunk(state, chunk); };
    EXPECT_EQ(eval("local s = GUI.ImageAtlasItemSection() return s.CanvasIndex .. ' ' .. s.ImageRect.Width"), "-1 0");
    // The assignment goes through a nested record. It has to reach the section's own rectangle; if
    // reading ImageRect gave a detached copy, the second read would still return 0.
    EXPECT_EQ(eval("local s = GUI.ImageAtlasItemSection() s.ImageRect.X = 5 return s.ImageRect.X"), "5");
    // The list is taken into t, changed there and then read again from the item, which shows that
    // t refers to the item's own sections and is no copy.
    EXPECT_EQ(
        eval("local i = GUI.ImageAtlasItem() i:_Add_Sections(GUI.ImageAtlasItemSection()) "
             "local t = i.Sections t[1].CanvasIndex = 3 return i:_Size_Sections() .. ' ' .. i.Sections[1].CanvasIndex"),
        "1 3");
    // The object itself is not counted: the call passes a context and an index, hence 2. Area is
    // missing, and Color has a default, which is why 3 arguments are enough.
    EXPECT_EQ(
        eval("local a = GUI.RFImageAtlas() local ok, e = pcall(a.DrawItem, a, GUI.RenderContext._New(), 0) return e"),
        "Function 'GUI::RFImageAtlas::DrawItem' expected 3 to 4 arguments, but 2 was provided. "
        "(GUI.RFImageAtlas.DrawItem(Context: GUI.RenderContext, Item: int, Area: Root.Rect, Color: Root.Color = "
        "255,255,255,255))");
    QEN::LogCapture capture;
    // A bad index is logged and does not raise a Lua error, so the chunk runs on to assign the
    // empty list and return its size. The colour is left out here and takes its default.
    EXPECT_EQ(eval("local a = GUI.RFImageAtlas() a:DrawItem(GUI.RenderContext._New(), -1, Root.Rect(0, 0, 1, 1)) "
                   "a.Items = {} return a:_Size_Items()"),
        "0");
    EXPECT_TRUE(capture.Contains(Root::Enum_LogLevel::E_Error, "Invalid item to draw: -1")) << capture.Text();
    // A borrowed item outlives its storage only as a refused value.
    const String stale = eval("local a = GUI.RFImageAtlas() a:_Add_Items(GUI.ImageAtlasItem()) local item = a.Items[1] "
                              "a:_Clear_Items() local ok, e = pcall(function() return item.Size.X end) return e");
    // The item was taken before the list was cleared. Reading it afterwards must raise an error,
    // which pcall turns into the text searched here, instead of touching released storage.
    EXPECT_NE(stale.find("is null"), std::string::npos) << stale;
}
