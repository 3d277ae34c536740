// Fonts without a display: FreeType glyph records and images against freetype-py, the fontconfig look-up, strikes
// of a bitmap face, the glyph atlas, characters added on demand, and text measuring cross-checked with fontTools.
#include "API/Root/resources/Font.h"
#include "API/GUI/RFImage.h"
#include "API/GUI/RFImageAtlas.h"
#include "API/GUI/RFImageList.h"
#include "API/GUI/RenderContext.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFFont.h"
#include "API/OpenGL/RFFreeTypeFont.h"
#include "API/OpenGL/RFFreeTypeFontInternal.h"
#include "API/OpenGL/SystemFonts.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"
#include "LuaEval.h"
#include "OpenGLTestTree.h"
#include "TestPaths.h"
#include "Toolkit/Image.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include <unistd.h>

using Root::Enum_LogLevel;
using Root::Vector2;

namespace {

// The tests need these installed files: the glyph comparisons run the Python interpreter over the
// same font file the engine loads. The first font path doubles as the expected fallback face, so
// tests of unknown families and absent files compare their glyphs with it too.
const char* const kPython = "/usr/bin/python3";
const String kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const String kDejaVuOblique = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";
const String kTerminus = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";

// Runs a command and returns what it printed, or an empty string when the pipe cannot be opened.
// Standard error is merged in, so a Python traceback ends up in the failing comparison's message
// instead of vanishing. The exit status is dropped, which means a caller has to judge the text
// itself.
std::string Shell(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    // Command-line programs end their output with a newline; stripping it lets callers compare
    // with a plain literal such as "mismatches 0 of 126".
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// The arguments are pasted into a shell command unchanged, so callers put paths and sample texts
// in single quotes themselves. A text that holds a single quote would end its argument early.
std::string Oracle(const std::string& arguments)
{
    return Shell(
        std::string(kPython) + " '" + QENTest::SourceFolder() + "/tests/API/OpenGL/font_oracle.py' " + arguments);
}

// Counts log records, not occurrences: a record that holds the text twice still adds one, because
// the result of the comparison is added as 0 or 1.
size_t CountText(const QEN::LogCapture& log, const String& part)
{
    size_t count = 0;
    for (const QEN::LogRecord& record : log.Entries())
        count += record.message.find(part) != String::npos;
    return count;
}

// Counts records of warning level and above, relying on the log levels being ordered by severity.
// Tests that must be completely silent check the log's whole count instead.
size_t Problems(const QEN::LogCapture& log)
{
    size_t count = 0;
    for (const QEN::LogRecord& record : log.Entries())
        count += record.level >= Enum_LogLevel::E_Warning;
    return count;
}

// Gives each test a started engine and a project, plus helpers to build fonts and read their
// formats. A font's formats are made when first asked for, so parameters, characters and sources
// are set before FreeType or Atlas is called, and a log capture opened just before that call sees
// the messages of the import.
class FontFixture : public ::testing::Test {
protected:
    void SetUp() override { m_engine = QENTest::StartFontTestEngine(m_project); }
    void TearDown() override { QENTest::StopFontTestEngine(m_engine, m_project); }

    // A font with no file source, so its face has to be found through the family name. Nothing is
    // loaded here; the caller can still change the parameters.
    static QEN::StrongPtr<Root::Font> SystemFont(const String& family, int32_t size = 16)
    {
        QEN::StrongPtr<Root::Font> font = Root::Font::Func__New();
        font->Name = "Test font";
        font->Parameters.Family = family;
        font->Parameters.Size = size;
        return font;
    }

    // Puts every path into a single file source. Two paths therefore make one source with two
    // files, not two sources to choose from, and the test of the one-file rule depends on that.
    static QEN::StrongPtr<Root::Font> FileFont(const std::vector<String>& paths, int32_t size = 16)
    {
        QEN::StrongPtr<Root::Font> font = SystemFont("Unused Family", size);
        QEN::StrongPtr<Root::RFFilenames> files = Root::RFFilenames::Func__New();
        for (const String& path : paths) {
            // The system's font folder lies outside the project: the test lets the player read there.
            Root::gApprovedPaths.push_back(path);
            Root::ResourceFilename file;
            file.Path = path;
            files->Files.push_back(file);
        }
        font->AddFormat(files);
        return font;
    }

    // Asks the font for its glyph records, importing them if need be. Casting a null pointer
    // yields null, so a failed import shows as a null result. The pointer returned does not own
    // the format: it is good only while the font is alive and keeps that format.
    static OpenGL::RFFreeTypeFont* FreeType(const QEN::StrongPtr<Root::Font>& font)
    {
        return dynamic_cast<OpenGL::RFFreeTypeFont*>(font->Get_RFFreeTypeFont().lock().Ptr());
    }

    // The same access for the format that holds the glyphs' places in the atlas, under the same
    // ownership rule: keep the font alive for as long as the pointer is used.
    static OpenGL::RFFont* Atlas(const QEN::StrongPtr<Root::Font>& font)
    {
        return dynamic_cast<OpenGL::RFFont*>(font->Get_RFOpenGLFont().lock().Ptr());
    }

    static std::vector<int32_t> Characters(const OpenGL::RFFreeTypeFont& format)
    {
        std::vector<int32_t> characters;
        for (const OpenGL::FreeTypeFontGlyph& glyph : format.Glyphs)
            characters.push_back(glyph.Character);
        return characters;
    }

    // Each record with its image's size and alpha bytes, one line each, as the oracle reads them.
    static std::string Describe(OpenGL::RFFreeTypeFont& format)
    {
        std::ostringstream text;
        // Records and images are two parallel lists: image i belongs to glyph i. The loop below
        // indexes both with the same number, so an import that skipped a glyph in one of them
        // would shift everything after it.
        auto* list = dynamic_cast<GUI::RFImageList*>(format.GlyphImages->Get_RFImageList().lock().Ptr());
        for (size_t i = 0; i < format.Glyphs.size(); ++i) {
            const OpenGL::FreeTypeFontGlyph& glyph = format.Glyphs[i];
            QEN::StrongPtr<Root::Image> image = list->Images[i];
            QEN::StrongPtr<GUI::RFImage> pixels = GUI::RFImage::Of(image);
            text << glyph.Character << ' ' << glyph.PaintArea.X << ' ' << glyph.PaintArea.Y << ' '
                 << glyph.PaintArea.Width << ' ' << glyph.PaintArea.Height << ' ' << glyph.Advance << ' '
                 << image->Width << ' ' << image->Height << ' ';
            // An image without raster data writes no alpha digits, so its line ends right after
            // the space that follows the height.
            const uint8_t* data = pixels->RasterImage ? pixels->RasterImage->get_data() : nullptr;
            static const char* const kHex = "0123456789abcdef";
            // Pixels take four bytes with alpha in the last one, hence the offset p * 4 + 3. Each
            // alpha becomes two hex digits, high half first: 200 is 12 * 16 + 8 and is written as
            // "c8".
            for (int32_t p = 0; data && p < image->Width * image->Height; ++p)
                text << kHex[data[p * 4 + 3] >> 4] << kHex[data[p * 4 + 3] & 15];
            text << '\n';
        }
        return text.str();
    }

    // Writes the engine's glyphs to a file and lets the Python script render the same face and
    // compare. The size is in pixels, after any dpi scaling, not the font's own size. The answer
    // names the number of records compared as well as the mismatches, so a list that came out
    // short cannot pass for a match.
    static std::string CompareWithFreetypePy(
        OpenGL::RFFreeTypeFont& format, const String& path, int pixels, float outline, bool bold)
    {
        // A file of this process's own: runs of the cases side by side must not read each other's records.
        static int s_compared = 0;
        const std::string file = std::string(QENTest::ProgramFolder()) + "/font-glyphs-" + std::to_string(getpid())
            + "-" + std::to_string(++s_compared) + ".txt";
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // script started next needs that to read the complete file.
        std::ofstream(file) << Describe(format);
        const std::string result = Oracle("glyphs '" + path + "' " + std::to_string(pixels) + " "
            + std::to_string(outline) + " " + (bold ? "1" : "0") + " '" + file + "'");
        std::remove(file.c_str());
        return result;
    }

    // Runs a Lua chunk in the engine's own script state and returns its result as text. The cast
    // is unchecked, so the scripter fetched here has to be the Lua one.
    String Eval(const String& chunk)
    {
        lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
        return QENTest::EvalChunk(state, chunk);
    }

    // GoogleTest constructs a new fixture object for each test, so these start out empty, are
    // filled by SetUp and are handed back in TearDown. No test sees another's engine.
    std::unique_ptr<QEN::Engine> m_engine;
    QEN::StrongPtr<Root::Project> m_project;
};

// ---- Glyph records and images ----

TEST_F(FontFixture, GlyphsOfTheDefaultCharactersMatchFreetypePy)
{
    struct Case {
        const char* what;
        float outline;
        bool bold;
    };
    // Bold and outline each change a glyph's box as well as its pixels, so they are tried alone
    // and then together, where one works on the result of the other.
    const Case cases[] = { { "plain", 0.0f, false }, { "bold", 0.0f, true }, { "outline 1.5", 1.5f, false },
        { "bold outline", 1.0f, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QEN::StrongPtr<Root::Font> font = FileFont({ kDejaVu });
        font->Parameters.Outline = c.outline;
        font->Parameters.Bold = c.bold;
        QEN::LogCapture log;
        OpenGL::RFFreeTypeFont* format = FreeType(font);
        ASSERT_NE(format, nullptr) << log.Text();
        EXPECT_EQ(Problems(log), 0u) << log.Text();
        // The characters were left unset, which selects the default list: code points 1 to 126,
        // one record each. This check is fatal because front() and back() below need a list that
        // is not empty.
        ASSERT_EQ(format->Glyphs.size(), 126u);
        EXPECT_EQ(format->Glyphs.front().Character, 1);
        EXPECT_EQ(format->Glyphs.back().Character, 126);
        EXPECT_EQ(format->GlyphImages->Name, "GlyphImages");
        EXPECT_EQ(format->GlyphImages->Padding, 1);
        EXPECT_EQ(format->GlyphImages->ParentResource.lock().Ptr(), font.Ptr());
        // The script prints a width and a height separated by a space, and the part after the
        // space is kept: "9 19" would give "19". If there is no space, find gives npos and adding
        // 1 wraps to 0, so the entire output, such as an error text, is compared and shown.
        EXPECT_EQ(Oracle("dimensions '" + kDejaVu + "' 16 x")
                      .substr(Oracle("dimensions '" + kDejaVu + "' 16 x").find(' ') + 1),
            std::to_string(font->LineHeight));
        EXPECT_EQ(CompareWithFreetypePy(*format, kDejaVu, 16, c.outline, c.bold), "mismatches 0 of 126");
    }
}

TEST_F(FontFixture, TheLineHeightIsStoredWithoutTheDpiScale)
{
    // Set before the font is imported, since the scale goes into the pixel size the glyphs are
    // rasterized at: 8 * 192 / 96 = 16.
    Root::SystemInfo::Dpi = 192;
    QEN::StrongPtr<Root::Font> font = FileFont({ kDejaVu }, 8);
    OpenGL::RFFreeTypeFont* format = FreeType(font);
    ASSERT_NE(format, nullptr);
    // Size 8 at 192 dpi rasterizes at 16 pixels; the line height is kept in 96-dpi units.
    const std::string sixteen = Oracle("dimensions '" + kDejaVu + "' 16 x");
    // Whole-number division, so an odd pixel height loses its half: 19 pixels at 192 dpi would be
    // stored as 9.
    EXPECT_EQ(font->LineHeight, std::stoi(sixteen.substr(sixteen.find(' ') + 1)) / 2);
    EXPECT_EQ(CompareWithFreetypePy(*format, kDejaVu, 16, 0, false), "mismatches 0 of 126");
}

TEST_F(FontFixture, CharactersAreDecodedByTheirLeadByte)
{
    struct Case {
        const char* characters;
        std::vector<int32_t> expected;
    };
    // The lead byte tells how many bytes follow and supplies the top bits; each following byte
    // adds six. C3 A9 gives 3 * 64 + 41 = 233, and E2 82 AC gives 2 * 4096 + 2 * 64 + 44 = 8364,
    // which is 0x20AC.
    const Case cases[] = {
        { "a\xC3\xA9", { 97, 233 } },
        // Cut short by the end of the list: code point 0 (the face's missing-glyph box), and the list ends.
        { "a\xC3", { 97, 0 } },
        { "\xE2\x82\xAC", { 0x20AC } },
        // A stray continuation byte is a code point of its own.
        { "\xA9z", { 0xA9, 122 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characters);
        QEN::StrongPtr<Root::Font> font = FileFont({ kDejaVu });
        font->Characters = c.characters;
        OpenGL::RFFreeTypeFont* format = FreeType(font);
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(Characters(*format), c.expected);
    }
}

TEST_F(FontFixture, ACharacterListedTwiceIsFoundAtItsLaterRecord)
{
    // The list "aba" makes three records in order, the repeated letter included; records are not
    // merged.
    QEN::StrongPtr<Root::Font> font = FileFont({ kDejaVu });
    font->Characters = "aba";
    OpenGL::RFFreeTypeFont* format = FreeType(font);
    ASSERT_NE(format, nullptr);
    ASSERT_EQ(format->Glyphs.size(), 3u);
    ASSERT_EQ(format->GlyphImages->Get_RFImageList().lock().Ptr() != nullptr, true);
    // Addresses are compared, not values: the two records for 'a' hold the same metrics, so
    // comparing their contents could not tell which of them the look-up chose.
    EXPECT_EQ(format->FindGlyph('a'), &format->Glyphs[2]);
    EXPECT_EQ(format->FindGlyph('b'), &format->Glyphs[1]);
    // Null is the answer for a character that was never imported, and callers use it to tell that
    // the character has to be added. A stale position, tried next, has to give something else.
    EXPECT_EQ(format->FindGlyph('z'), nullptr);
    // Records removed since the import: the stale position gives the shared empty record, not null.
    format->Glyphs.resize(2);
    const OpenGL::FreeTypeFontGlyph* stale = format->FindGlyph('a');
    ASSERT_NE(stale, nullptr);
    EXPECT_EQ(*stale, OpenGL::FreeTypeFontGlyph());
    EXPECT_EQ(format->FindGlyph('z'), nullptr);
}

// ---- Stored form ----

template <class T> String WriteBinary(T& value)
{
    // Writing and reading go through the same Serialize method of the value; which way the data
    // flows depends on the serializer passed in.
    String data;
    QEN::SerialBinaryWrite writer(&data);
    value.Serialize(&writer);
    return data;
}

// The data is taken by value because the reader wants a pointer to a string it may change. A
// caller can thus pass a temporary or read the same stored bytes several times.
template <class T> void ReadBinary(String data, T& value)
{
    QEN::SerialBinaryRead reader(&data);
    value.Serialize(&reader);
}

TEST_F(FontFixture, GlyphRecordsAreStoredAndReadBack)
{
    QEN::StrongPtr<OpenGL::RFFreeTypeFont> metrics = OpenGL::RFFreeTypeFont::Func__New();
    OpenGL::FreeTypeFontGlyph glyph;
    glyph.Character = 233;
    glyph.PaintArea = Root::Rect(1, 3, 6, 9);
    glyph.Advance = 7;
    // A default record follows the filled one, so the round trip covers a list of more than one
    // entry and shows that no values leak from one record into the next.
    metrics->Glyphs = { glyph, OpenGL::FreeTypeFontGlyph() };
    QEN::StrongPtr<OpenGL::RFFreeTypeFont> metricsRead = OpenGL::RFFreeTypeFont::Func__New();
    ReadBinary(WriteBinary(*metrics), *metricsRead);
    EXPECT_EQ(metricsRead->Glyphs, metrics->Glyphs);
    EXPECT_EQ(metricsRead->GlyphImages, nullptr);

    QEN::StrongPtr<OpenGL::RFFont> atlas = OpenGL::RFFont::Func__New();
    OpenGL::FontGlyph placed;
    placed.Canvas = GUI::Func_CreateImage(2, 2, Root::Color(255, 255, 255, 0), true);
    // All four numbers are sums of powers of two and exact as floats, so the equality check after
    // reading needs no tolerance.
    placed.TextureArea = Root::Rect(0.25f, 0.5f, 0.125f, 0.0625f);
    atlas->Glyphs = { placed, OpenGL::FontGlyph() };
    QEN::StrongPtr<OpenGL::RFFont> atlasRead = OpenGL::RFFont::Func__New();
    ReadBinary(WriteBinary(*atlas), *atlasRead);
    ASSERT_EQ(atlasRead->Glyphs.size(), 2u);
    ASSERT_NE(atlasRead->Glyphs[0].Canvas, nullptr) << "the canvas is made when read";
    // Only the area is compared for the first glyph. Its canvas is a new image object after
    // reading, so comparing whole records would fail on the pointer.
    EXPECT_EQ(atlasRead->Glyphs[0].TextureArea, placed.TextureArea);
    EXPECT_EQ(atlasRead->Glyphs[1], OpenGL::FontGlyph());
}

TEST_F(FontFixture, AStoredGlyphCountAboveTheLimitIsRefused)
{
    QEN::StrongPtr<OpenGL::RFFreeTypeFont> empty = OpenGL::RFFreeTypeFont::Func__New();
    const String stored = WriteBinary(*empty);
    // The glyph count is the first four bytes of the stored form. The test overwrites just these,
    // and this check makes sure they are there before memcpy writes to them.
    ASSERT_GE(stored.size(), 4u);
    // One count well above the limit and one exactly one above it; together with 2796202 further
    // down, they pin the boundary from both sides.
    for (const int32_t count : { 3000000, 2796203 }) {
        SCOPED_TRACE(count);
        String claimed = stored;
        std::memcpy(claimed.data(), &count, 4);
        QEN::StrongPtr<OpenGL::RFFreeTypeFont> kept = OpenGL::RFFreeTypeFont::Func__New();
        // Two records are put in beforehand so that a refused count can be seen to leave the
        // existing list alone, neither cleared nor resized.
        kept->Glyphs.resize(2);
        QEN::LogCapture log;
        ReadBinary(claimed, *kept);
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Invalid count value for Glyphs: " + std::to_string(count)))
            << log.Text();
        EXPECT_EQ(kept->Glyphs.size(), 2u);
    }
    String largest = stored;
    const int32_t limit = 2796202;
    std::memcpy(largest.data(), &limit, 4);
    QEN::StrongPtr<OpenGL::RFFreeTypeFont> read = OpenGL::RFFreeTypeFont::Func__New();
    QEN::LogCapture log;
    ReadBinary(largest, *read);
    // Only the count check is of interest here. The data ends without the claimed records, so
    // other messages about the read are neither expected nor ruled out.
    EXPECT_EQ(CountText(log, "Invalid count value"), 0u) << log.Text();
}

// ---- Files, strikes and the fallback face ----

TEST_F(FontFixture, GlyphImagesTogetherStayWithinOneImagesRasterBound)
{
    // Every glyph is an image of its own, so a size no text needs would take the memory glyph by glyph: the images
    // of a font may take 64 MiB together, else the import fails with an error.
    struct Case {
        const char* what;
        int32_t size;
        const char* characters;
        bool imported;
    };
    // At four bytes a pixel the bound allows 67108864 / 4 = 16777216 pixels. Shared by the 126
    // default glyphs that is about 133000 each, a square of some 365 pixels a side, which is why
    // size 300 fits and size 3000 does not. An empty character string means the default list.
    const Case cases[] = {
        { "large but within", 300, "", true },
        { "all glyphs together too large", 3000, "", false },
        { "one glyph too large on its own, never rendered", 20000, "W", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QEN::StrongPtr<Root::Font> font = FileFont({ kDejaVu }, c.size);
        font->Characters = c.characters;
        QEN::LogCapture log;
        OpenGL::RFFreeTypeFont* format = FreeType(font);
        // The same text serves both outcomes: it has to be in the log for a refused size and
        // absent for an accepted one.
        const String refusal
            = "Font glyphs exceed 67108864 bytes of images: " + font->GetURI() + " at size " + std::to_string(c.size);
        EXPECT_EQ(log.Contains(Enum_LogLevel::E_Error, refusal), !c.imported) << log.Text();
        ASSERT_EQ(format != nullptr, c.imported) << log.Text();
        if (!format)
            continue;
        auto* images = dynamic_cast<GUI::RFImageList*>(format->GlyphImages->Get_RFImageList().lock().Ptr());
        ASSERT_NE(images, nullptr);
        // Summed in 64 bits, with the width widened before it is multiplied, so a total beyond the
        // range of a 32-bit integer would be reported as such and not wrap to a small number.
        int64_t bytes = 0;
        for (const QEN::StrongPtr<Root::Image>& image : images->Images)
            bytes += int64_t(image->Width) * image->Height * 4;
        EXPECT_EQ(format->Glyphs.size(), 126u);
        EXPECT_LE(bytes, int64_t(64) << 20);
    }
}

TEST_F(FontFixture, AGlyphBeyondTheSideBoundIsRefusedBeforeItIsRendered)
{
    // One glyph at a size no text needs: within the bytes the images may take, but wider than an atlas page should
    // hold, so it is measured and refused without being rendered.
    QEN::StrongPtr<Root::Font> font = FileFont({ kDejaVu }, 2500);
    font->Characters = "W";
    QEN::LogCapture log;
    EXPECT_EQ(FreeType(font), nullptr) << log.Text();
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error,
        "Font glyphs exceed 2048 pixels a side: " + font->GetURI() + " at size " + std::to_string(font->Get_SizeDpi())))
        << log.Text();
}

// Outline widths a script may give: NaN draws no outline, as 0 does; a width no glyph box can hold is refused by the
// image bound before anything is rendered, however large it is.
TEST_F(FontFixture, OutlineWidthsBeyondAnyGlyphAreRefusedAndNaNDrawsNone)
{
    // The font without an outline is the reference: its records and pixels are what the NaN width
    // has to reproduce exactly.
    const QEN::StrongPtr<Root::Font> plain = FileFont({ kDejaVu });
    plain->Characters = "Wa";
    OpenGL::RFFreeTypeFont* expected = FreeType(plain);
    ASSERT_NE(expected, nullptr);
    const std::string plainGlyphs = Describe(*expected);
    // Converting 1e30 or infinity to an integer is undefined in C++, so these two can be refused
    // reliably only if the size is judged before such a conversion. The width 3000 covers the case
    // where the numbers still fit an integer.
    for (const float outline :
        { std::numeric_limits<float>::quiet_NaN(), 3000.0f, 1e30f, std::numeric_limits<float>::infinity() }) {
        SCOPED_TRACE(outline);
        QEN::StrongPtr<Root::Font> font = FileFont({ kDejaVu });
        font->Characters = "Wa";
        font->Parameters.Outline = outline;
        QEN::LogCapture log;
        OpenGL::RFFreeTypeFont* format = FreeType(font);
        // NaN compares unequal even to itself, so the case has to be picked with isnan and not
        // with ==.
        if (std::isnan(outline)) {
            ASSERT_NE(format, nullptr) << log.Text();
            EXPECT_EQ(Describe(*format), plainGlyphs);
            continue;
        }
        EXPECT_EQ(format, nullptr);
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error,
            "Font glyphs exceed 67108864 bytes of images: " + font->GetURI() + " at size "
                + std::to_string(font->Get_SizeDpi())))
            << log.Text();
    }
}

TEST_F(FontFixture, ABitmapFaceUsesTheLargestStrikeNotAboveTheSize)
{
    // Terminus has strikes of 12, 14, 16, ... pixels; below the smallest one, the smallest is used.
    const std::pair<int32_t, int32_t> cases[] = { { 13, 12 }, { 15, 14 }, { 16, 16 }, { 11, 12 } };
    for (const auto& [size, strike] : cases) {
        SCOPED_TRACE(size);
        QEN::StrongPtr<Root::Font> font = FileFont({ kTerminus }, size);
        font->Characters = "H";
        QEN::LogCapture log;
        OpenGL::RFFreeTypeFont* format = FreeType(font);
        ASSERT_NE(format, nullptr) << log.Text();
        // The line height follows the strike chosen, not the size asked for: a font of size 13
        // reports 12.
        EXPECT_EQ(font->LineHeight, strike);
        ASSERT_EQ(format->Glyphs.size(), 1u);
        // The strike's cells are as high as the strike; their one-bit bitmaps become full-coverage alpha.
        EXPECT_LE(format->Glyphs[0].PaintArea.Height, float(strike));
        EXPECT_GT(format->Glyphs[0].PaintArea.Height, 0.0f);
        QEN::StrongPtr<Root::Image> image
            = dynamic_cast<GUI::RFImageList*>(format->GlyphImages->Get_RFImageList().lock().Ptr())->Images[0];
        QEN::StrongPtr<GUI::RFImage> pixels = GUI::RFImage::Of(image);
        // Counts the covered pixels because an image that is entirely clear would also satisfy the
        // check that each alpha is 0 or 255.
        int inked = 0;
        for (int32_t p = 0; p < image->Width * image->Height; ++p) {
            const uint8_t alpha = pixels->RasterImage->get_data()[p * 4 + 3];
            EXPECT_TRUE(alpha == 0 || alpha == 255) << int(alpha);
            inked += alpha == 255;
        }
        EXPECT_GT(inked, 0);
    }
}

TEST_F(FontFixture, FileSourcesNeedExactlyOneFileAPackedFileIsReadInMemoryAndAMissingFileFallsBack)
{
    {
        QEN::StrongPtr<Root::Font> font = FileFont({ kDejaVu, kDejaVuOblique });
        QEN::StrongPtr<OpenGL::RFFreeTypeFont> format = OpenGL::RFFreeTypeFont::Func__New();
        // The format is made by hand here, not through the font's getter, so it has to be told
        // which resource it belongs to before it imports.
        format->Resource = font;
        QEN::LogCapture log;
        // Two files are turned down as a source that does not apply, without a message at any
        // level.
        EXPECT_EQ(format->Func_Import(font->Formats[0]), Root::FormatFailed);
        EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
    {
        // A font file packed with the project arrives as memory.
        QEN::StrongPtr<Root::Font> font = SystemFont("Unused Family");
        QEN::StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
        memory->Files.resize(1);
        std::ifstream file(kDejaVu, std::ios::binary);
        // The stream buffer iterator copies raw bytes, where reading with >> would skip those that
        // look like white space; the empty braces are the end-of-stream iterator. The font then
        // holds the bytes and needs no path.
        memory->Files[0].Stream.Set_Data(String(std::istreambuf_iterator<char>(file), {}));
        font->AddFormat(memory);
        QEN::LogCapture log;
        OpenGL::RFFreeTypeFont* format = FreeType(font);
        ASSERT_NE(format, nullptr) << log.Text();
        EXPECT_EQ(Problems(log), 0u) << log.Text();
        EXPECT_EQ(CompareWithFreetypePy(*format, kDejaVu, 16, 0, false), "mismatches 0 of 126");
    }
    // FileFont approves this path like any other, so the warning expected below comes from the
    // file's absence and not from a refused access.
    const String missing = std::string(QENTest::ProgramFolder()) + "/no-such-font.ttf";
    QEN::StrongPtr<Root::Font> font = FileFont({ missing });
    QEN::LogCapture log;
    OpenGL::RFFreeTypeFont* format = FreeType(font);
    ASSERT_NE(format, nullptr);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Could not load font file: " + missing)) << log.Text();
    EXPECT_EQ(format->Glyphs.size(), 126u);
    EXPECT_EQ(CompareWithFreetypePy(*format, kDejaVu, 16, 0, false), "mismatches 0 of 126");
}

// A BDF glyph with a box and no bitmap section: FreeType gives rows and a width with no buffer behind them. The glyph
// is an empty one, the same from a packed file and from a file on disk, and the text measures.
TEST_F(FontFixture, AGlyphWithRowsButNoBitmapIsAnEmptyGlyph)
{
    const String bdf
        = "STARTFONT\nFONT 0\nSIZE\nFONTBOUNDINGBOX\nCHARS\nSTARTCHAR A\nENCODING\nBBX 8 8 \nENDCHAR\nENDFONT\n";
    const std::string path
        = std::string(QENTest::ProgramFolder()) + "/empty-glyph-" + std::to_string(getpid()) + ".bdf";
    std::ofstream(path, std::ios::binary) << bdf;
    for (const bool packed : { true, false }) {
        SCOPED_TRACE(packed ? "packed" : "on disk");
        QEN::StrongPtr<Root::Font> font = packed ? SystemFont("Unused Family", 8) : FileFont({ path }, 8);
        if (packed) {
            QEN::StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
            memory->Files.resize(1);
            memory->Files[0].Stream.Set_Data(bdf);
            font->AddFormat(memory);
        }
        // The second character, code point 233, is not in the face, so the import has to cope with
        // a glyph the file lacks next to one without a bitmap.
        font->Characters = "A\xc3\xa9";
        for (const bool bold : { false, true }) {
            SCOPED_TRACE(bold ? "bold" : "plain");
            font->Parameters.Bold = bold;
            // The glyphs were already made for the previous pass. Without removing the format the
            // getter would hand it back, and the changed bold setting would never be tried.
            font->Func_RemoveFormat(Root::NodeOf(OpenGL::RFFreeTypeFont::sType));
            QEN::LogCapture log;
            OpenGL::RFFreeTypeFont* format = FreeType(font);
            ASSERT_NE(format, nullptr) << log.Text();
            EXPECT_EQ(Problems(log), 0u) << log.Text();
            const OpenGL::FreeTypeFontGlyph* glyph = format->FindGlyph('A');
            ASSERT_NE(glyph, nullptr);
            EXPECT_EQ(glyph->PaintArea.Width, 8.0f);
            EXPECT_EQ(glyph->PaintArea.Height, 8.0f);
            // Every image of the font is clear: each line ends in its alpha bytes, all of them zero.
            std::istringstream lines(Describe(*format));
            for (std::string line; std::getline(lines, line);) {
                // Describe puts the alpha digits last, so they follow the final space: 128 zeros
                // for a clear image of 8 by 8 pixels, or nothing for an image without raster data.
                // Both pass the search for a digit other than zero.
                const std::string alpha = line.substr(line.rfind(' ') + 1);
                EXPECT_EQ(alpha.find_first_not_of('0'), std::string::npos) << line;
            }
            // The atlas places the glyphs, which have no ink.
            EXPECT_NE(Atlas(font), nullptr) << log.Text();
            EXPECT_EQ(Problems(log), 0u) << log.Text();
            // Dropped for the same reason as the glyph records at the top of the loop: the next
            // pass has to place newly made glyphs.
            font->Func_RemoveFormat(Root::NodeOf(OpenGL::RFFont::sType));
        }
    }
    std::remove(path.c_str());
}

// What the coverage copy takes of a rendered bitmap: anything else is a refusal, never a read past the rows.
TEST(FreeTypeGlyphBitmap, OnlyBitmapsTheCopyCanReadArePassed)
{
    // Mainly a non-null address for the cases with a buffer. The accepted ones describe at most 4
    // rows of 8 bytes, which fits.
    unsigned char bytes[64] = {};
    struct Case {
        const char* what;
        unsigned char mode;
        unsigned rows, width;
        int pitch;
        bool buffer;
        bool passed;
    };
    // A row must hold its pixels. Mono packs eight to a byte, so 9 pixels need 2 bytes and a pitch
    // of 1 is too short; gray takes a byte each, so a pitch of 8 may pad 7 pixels but a pitch of 7
    // cannot hold 8. Negative pitches and other pixel formats are refused. With no rows, no width
    // or no buffer there is nothing to copy, so such a bitmap passes whatever its format or pitch.
    const Case cases[] = {
        { "mono", FT_PIXEL_MODE_MONO, 4, 9, 2, true, true },
        { "mono rows too short", FT_PIXEL_MODE_MONO, 4, 9, 1, true, false },
        { "gray", FT_PIXEL_MODE_GRAY, 4, 8, 8, true, true },
        { "gray padded", FT_PIXEL_MODE_GRAY, 4, 7, 8, true, true },
        { "gray rows too short", FT_PIXEL_MODE_GRAY, 4, 8, 7, true, false },
        { "rows running up", FT_PIXEL_MODE_GRAY, 4, 8, -8, true, false },
        { "two-bit levels", FT_PIXEL_MODE_GRAY2, 4, 8, 8, true, false },
        { "four-bit levels", FT_PIXEL_MODE_GRAY4, 4, 8, 8, true, false },
        { "subpixels", FT_PIXEL_MODE_LCD, 4, 24, 24, true, false },
        { "colour", FT_PIXEL_MODE_BGRA, 4, 4, 16, true, false },
        { "none", FT_PIXEL_MODE_NONE, 4, 4, 16, true, false },
        { "rows without a buffer", FT_PIXEL_MODE_GRAY, 8, 8, 8, false, true },
        { "no rows", FT_PIXEL_MODE_BGRA, 0, 8, -8, true, true },
        { "no width", FT_PIXEL_MODE_LCD, 8, 0, 0, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FT_Bitmap bitmap {};
        bitmap.pixel_mode = c.mode;
        bitmap.rows = c.rows;
        bitmap.width = c.width;
        bitmap.pitch = c.pitch;
        bitmap.buffer = c.buffer ? bytes : nullptr;
        // The function answers with a description of the fault; an empty text means the bitmap is
        // accepted.
        EXPECT_EQ(OpenGL::detail::GlyphBitmapFault(bitmap).empty(), c.passed)
            << OpenGL::detail::GlyphBitmapFault(bitmap);
    }
}

TEST_F(FontFixture, SystemFamiliesResolveThroughFontconfig)
{
    struct Case {
        const char* family;
        bool italic;
        String file;
    };
    // Case, a leading "@" and a trailing style word such as "Regular" or "Medium" do not matter to
    // the look-up. An unknown or empty family gives an empty path and not fontconfig's nearest
    // match, so that the font import can tell and warn.
    const Case cases[] = {
        { "DejaVu Sans", false, kDejaVu },
        { "DejaVu Sans", true, kDejaVuOblique },
        { "dejavu sans", false, kDejaVu },
        { "DejaVu Sans Regular", false, kDejaVu },
        { "@DejaVu Sans Medium", false, kDejaVu },
        // No italic face: the upright one.
        { "DejaVu Math TeX Gyre", true, "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf" },
        { "No Such Family 42", false, "" },
        { "No Such Family 42", true, "" },
        { "Verdana", false, kDejaVu },
        { "Verdana", true, kDejaVuOblique },
        { "System", false, kDejaVu },
        { "Terminal", false, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf" },
        { "", false, "" },
    };
    // The second pass answers from what the first remembered: each family and slant keeps its own answer.
    for (int pass = 0; pass < 2; ++pass) {
        // The whole table is run before it is repeated, so by the second pass upright and italic
        // answers for the same family are both remembered. An answer stored under the family alone
        // would show up here as the wrong file.
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.family) + (c.italic ? " italic" : "") + " pass " + std::to_string(pass));
            EXPECT_EQ(OpenGL::FindSystemFontFile(c.family, c.italic), c.file);
        }
    }
}

// Windows families that are not installed stand for fontconfig's own match, as fc-match gives it; a monospace one is
// always monospaced, as fc-scan reads the face.
TEST_F(FontFixture, WindowsFamiliesStandForFontconfigsMatchOfTheirKind)
{
    struct Case {
        const char* family;
        bool italic;
        bool monospace;
    };
    const Case cases[] = {
        { "Arial", false, false },
        { "Arial", true, false },
        { "Times New Roman", false, false },
        { "times new roman", true, false },
        { "Courier New", false, true },
        { "Courier New", true, true },
        { "Consolas", false, true },
        { "Lucida Console", false, true },
        { "Georgia", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + (c.italic ? " italic" : ""));
        const String file = OpenGL::FindSystemFontFile(c.family, c.italic);
        // Fatal, because the path goes into a shell command next, and an empty one would make the
        // spacing check meaningless.
        ASSERT_FALSE(file.empty());
        const std::string spacing = Shell("fc-scan --format '%{spacing}' '" + file + "'");
        // 100 is fontconfig's constant for monospaced faces. The comparison works both ways: a
        // proportional family must not be given a monospaced face either.
        EXPECT_EQ(spacing == "100", c.monospace) << file << " spacing " << spacing;
        if (!c.monospace || spacing == "100") {
            // Where fontconfig's answer for the name alone is of the family's kind, it is the answer.
            const std::string matched
                = Shell("fc-match -f '%{file}' '" + std::string(c.family) + (c.italic ? ":italic" : "") + "'");
            const std::string matchedSpacing = Shell("fc-scan --format '%{spacing}' '" + matched + "'");
            // For a monospaced family fontconfig's own match may be a proportional face, depending
            // on what is installed. The look-up then has to choose another file, and only its
            // spacing, checked above, can be required.
            if (!c.monospace || matchedSpacing == "100")
                EXPECT_EQ(file, matched);
        }
    }
}

// A font of such a family is made quietly, with fontconfig's face: "Courier New" with a monospaced one.
TEST_F(FontFixture, AFontOfAWindowsFamilyIsMadeWithoutAWord)
{
    for (const char* family : { "Arial", "Times New Roman", "Courier New" }) {
        SCOPED_TRACE(family);
        // Opened before the font is even created, and the whole count is checked, so an
        // informational message would fail the test too.
        QEN::LogCapture log;
        QEN::StrongPtr<Root::Font> font = SystemFont(family);
        OpenGL::RFFreeTypeFont* format = FreeType(font);
        ASSERT_NE(format, nullptr) << log.Text();
        EXPECT_EQ(log.Count(), 0u) << log.Text();
        const bool monospace = std::string(family) == "Courier New";
        const OpenGL::FreeTypeFontGlyph* narrow = format->FindGlyph('i');
        const OpenGL::FreeTypeFontGlyph* wide = format->FindGlyph('W');
        ASSERT_TRUE(narrow && wide) << format->Glyphs.size() << " glyphs";
        // In a monospaced face 'i' and 'W' advance equally, in a proportional one they do not.
        // Comparing the equality with the flag tests both kinds in one line.
        EXPECT_EQ(narrow->Advance == wide->Advance, monospace) << narrow->Advance << " " << wide->Advance;
    }
}

TEST_F(FontFixture, ASystemFontIsRasterizedFromItsFileAndAnUnknownFamilyWarns)
{
    QEN::StrongPtr<Root::Font> italic = SystemFont("DejaVu Sans");
    italic->Parameters.Italics = true;
    QEN::LogCapture log;
    OpenGL::RFFreeTypeFont* format = FreeType(italic);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(Problems(log), 0u) << log.Text();
    // Matching the oblique file pixel by pixel shows that the slant comes from the family's italic
    // face and not from shearing the upright one.
    EXPECT_EQ(CompareWithFreetypePy(*format, kDejaVuOblique, 16, 0, false), "mismatches 0 of 126");

    QEN::StrongPtr<Root::Font> unknown = SystemFont("No Such Family 42");
    format = FreeType(unknown);
    ASSERT_NE(format, nullptr);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Could not locate file for font: No Such Family 42"))
        << log.Text();
    EXPECT_EQ(CompareWithFreetypePy(*format, kDejaVu, 16, 0, false), "mismatches 0 of 126");

    // The default family stands for the default face without a word.
    log.Clear();
    // The font is a temporary that is gone once this statement ends, so the pointer may be tested
    // for null but not kept.
    ASSERT_NE(FreeType(SystemFont("Verdana")), nullptr);
    EXPECT_EQ(Problems(log), 0u) << log.Text();
}

// ---- The glyph atlas and characters on demand ----

TEST_F(FontFixture, TheAtlasRecordsWhereEachGlyphLies)
{
    QEN::StrongPtr<Root::Font> font = FileFont({ kDejaVu });
    // Lists the printable ASCII characters explicitly, 126 - 32 + 1 = 95 of them, in place of the
    // default list, which starts at 1.
    for (char c = 32; c <= 126; ++c)
        font->Characters.push_back(c);
    QEN::LogCapture log;
    OpenGL::RFFont* atlas = Atlas(font);
    ASSERT_NE(atlas, nullptr) << log.Text();
    EXPECT_EQ(Problems(log), 0u) << log.Text();
    OpenGL::RFFreeTypeFont* format = FreeType(font);
    ASSERT_EQ(format->Glyphs.size(), 95u);
    ASSERT_EQ(atlas->Glyphs.size(), 95u);
    // The atlas made from the glyph images is the source of the positions. Its items run parallel
    // to the glyph records, so the same index serves all three lists in the loop.
    auto* packed = dynamic_cast<GUI::RFImageAtlas*>(format->GlyphImages->Get_RFImageAtlas().lock().Ptr());
    ASSERT_NE(packed, nullptr);
    ASSERT_EQ(packed->Items.size(), 95u);
    for (size_t i = 0; i < 95; ++i) {
        SCOPED_TRACE(format->Glyphs[i].Character);
        const GUI::ImageAtlasItem& item = packed->Items[i];
        if (item.Sections.empty()) {
            // The space has no ink and lies nowhere.
            EXPECT_EQ(format->Glyphs[i].Character, 32);
            EXPECT_EQ(atlas->Glyphs[i], OpenGL::FontGlyph());
            continue;
        }
        // An item names its canvas by index, while the font's record points to the canvas itself.
        // Comparing pointers shows that the canvas is shared and not a copy.
        EXPECT_EQ(atlas->Glyphs[i].Canvas.Ptr(), packed->Canvases[size_t(item.Sections[0].CanvasIndex)].Ptr());
        EXPECT_EQ(atlas->Glyphs[i].TextureArea, item.Sections[0].TextureRect);
    }
}

TEST_F(FontFixture, AddingACharacterExtendsTheDefaultListAndRebuildsBothFormats)
{
    QEN::StrongPtr<Root::Font> font = FileFont({ kDejaVu });
    OpenGL::RFFont* atlas = Atlas(font);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(FreeType(font)->FindGlyph(233), nullptr);
    // Turned on so that each discarded format leaves a record in the log; counting those is how
    // the tests see the number of rebuilds.
    Root::gSystemLogOptions.LogResourceConversions = true;
    QEN::LogCapture log;
    // 'a' and the space are in the default list already, and the accented letter occurs twice.
    // Only one copy of it may be appended, and the formats may be rebuilt only once.
    atlas->Func_AddCharacters("a\xC3\xA9 \xC3\xA9");
    EXPECT_EQ(font->Characters, OpenGL::RFFreeTypeFont::DefaultCharacters() + "\xC3\xA9");
    EXPECT_EQ(CountText(log, "Resource expiring of RFFreeTypeFont."), 1u) << log.Text();
    // Fetched anew after the change, whereas the atlas pointer is deliberately kept: adding
    // characters renews that format in place, so code holding it can go on using it.
    OpenGL::RFFreeTypeFont* format = FreeType(font);
    ASSERT_NE(format, nullptr);
    ASSERT_NE(format->FindGlyph(233), nullptr);
    EXPECT_EQ(format->Glyphs.back().Character, 233);
    EXPECT_EQ(Atlas(font), atlas) << "the same format is imported again";
    EXPECT_EQ(atlas->Glyphs.size(), format->Glyphs.size());
    EXPECT_NE(atlas->Glyphs.back().Canvas, nullptr);

    // Everything present: nothing changes.
    log.Clear();
    // The literal is split because a hex escape takes as many hex digits as follow: written in one
    // piece, "abc" would be read as part of the escape.
    atlas->Func_AddCharacters("\xC3\xA9"
                              "abc");
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST_F(FontFixture, ACharacterTheFaceCannotLoadIsNotAddedAgain)
{
    // A bitmap-only face loads nothing once outlines are required.
    QEN::StrongPtr<Root::Font> font = FileFont({ kTerminus });
    font->Parameters.Outline = 1.0f;
    OpenGL::RFFont* atlas = Atlas(font);
    ASSERT_NE(atlas, nullptr);
    // A face that loads no glyph is not a failed import: both formats exist and the glyph list is
    // just empty.
    EXPECT_TRUE(FreeType(font)->Glyphs.empty());
    Root::gSystemLogOptions.LogResourceConversions = true;
    QEN::LogCapture log;
    atlas->Func_AddCharacters("x");
    EXPECT_EQ(CountText(log, "Resource expiring of RFFreeTypeFont."), 1u) << log.Text();
    // The letter has no record even after the first attempt, so a look-up alone would call for it
    // again each time. From here on neither the character list nor the formats may change, or
    // drawing such a text would rebuild the font on every call.
    const String characters = font->Characters;
    atlas->Func_AddCharacters("x");
    atlas->Func_AddCharacters("xx");
    EXPECT_EQ(CountText(log, "Resource expiring of RFFreeTypeFont."), 1u) << log.Text();
    EXPECT_EQ(font->Characters, characters);
}

// ---- Measuring ----

class TextMeasureFixture : public FontFixture {
protected:
    void SetUp() override
    {
        // The engine has to be running before the font is made and imported below.
        FontFixture::SetUp();
        font = FileFont({ kDejaVu });
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the helpers below never
        // run without imported glyphs. The line height is read afterwards because the import is
        // what fills it in.
        ASSERT_NE(Atlas(font), nullptr);
        lineHeight = float(font->LineHeight);
    }

    // The character must already have a record, since the look-up's null answer is not checked.
    // Characters outside the default list have to be added first, for instance by measuring a text
    // that contains them.
    float Advance(int32_t c) { return FreeType(font)->FindGlyph(c)->Advance; }
    // The plain sum of the advances, without wrapping or line breaks. It steps through bytes and
    // does not decode UTF-8, so it is meant for ASCII text only.
    float Width(const char* text)
    {
        float sum = 0;
        for (const char* p = text; *p; ++p)
            sum += Advance(*p);
        return sum;
    }
    Vector2 Measure(const String& text, float wrap = 0.0f, float spacing = 1.0f)
    {
        return OpenGL::Func_GetTextDimensions(text, font, wrap, Vector2(1, 1), 1.0f, spacing);
    }

    QEN::StrongPtr<Root::Font> font;
    float lineHeight = 0;
};

TEST_F(TextMeasureFixture, LinesWrapsAndSpacingMeasureAsLaidOut)
{
    // With a line height of 0 the expected heights would all be 0 as well, and a wrong number of
    // lines would go unnoticed.
    ASSERT_GT(lineHeight, 0.0f);
    const float twoWords = Width("abc abc");
    struct Case {
        const char* what;
        String text;
        float wrap;
        float spacing;
        Vector2 expected;
    };
    // The small amounts added to the wrap widths keep the text that should fit clear of rounding
    // at the limit, without leaving room for what comes next. The result's width is that of the
    // widest line: in the broken long word "abcd" counts because "efgh" is no wider. Character
    // spacing multiplies every advance, the space's included, so spacing 2 doubles the width and
    // leaves the height alone.
    const Case cases[] = {
        { "empty", "", 0, 1, Vector2(0, lineHeight) },
        { "a line feed", "ab\nc", 0, 1, Vector2(std::max(Width("ab"), Width("c")), 2 * lineHeight) },
        { "a carriage return", "a\rb", 0, 1, Vector2(Width("ab"), lineHeight) },
        { "no wrap at width 0", "abc abc abc abc", 0, 1, Vector2(Width("abc abc abc abc"), lineHeight) },
        // The second word moves whole to the second line; the first keeps its space.
        { "two words", "abc abc", Width("abc ") + 1, 1, Vector2(Width("abc "), 2 * lineHeight) },
        { "a trailing space counts", "ab ", 0, 1, Vector2(Width("ab "), lineHeight) },
        // Broken before the first character that does not fit.
        { "a long word", "abcdefgh", Width("abcd") + 0.25f, 1, Vector2(Width("abcd"), 2 * lineHeight) },
        { "spacing 2", "abc abc", 0, 2, Vector2(2 * twoWords, lineHeight) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector2 size = Measure(c.text, c.wrap, c.spacing);
        EXPECT_FLOAT_EQ(size.X, c.expected.X);
        EXPECT_FLOAT_EQ(size.Y, c.expected.Y);
    }
    // The long word's second part is the wider line when it is.
    const Vector2 broken = Measure("abcdefgh", Width("abc") + 0.25f);
    // What remains after the first break is itself too wide, so the word is broken a second time
    // and takes three lines.
    EXPECT_FLOAT_EQ(broken.Y, 3 * lineHeight);
}

TEST_F(TextMeasureFixture, AdvancesAgreeWithFontToolsAndFreetypePy)
{
    const String text = "Hello, world";
    const Vector2 size = Measure(text);
    // Hinting rounds each advance to a whole pixel: at most half a pixel from the design advance per glyph.
    const float design = std::stof(Oracle("advances '" + kDejaVu + "' 16 '" + text + "'"));
    // The text has 12 characters, so the rounding may add up to 0.5 * 12 = 6 pixels. The
    // comparison with the hinted advances below allows no such slack.
    EXPECT_NEAR(size.X, design, 0.5f * float(text.size()));
    std::istringstream hinted(Oracle("dimensions '" + kDejaVu + "' 16 '" + text + "'"));
    float width = 0, height = 0;
    hinted >> width >> height;
    EXPECT_FLOAT_EQ(size.X, width);
    EXPECT_FLOAT_EQ(size.Y, height);
}

TEST_F(TextMeasureFixture, MissingCharactersAreAddedOnceForTheWholeText)
{
    Root::gSystemLogOptions.LogResourceConversions = true;
    QEN::LogCapture log;
    const Vector2 size = Measure("w\xC3\xB6rld \xE2\x82\xAC");
    // Two characters are absent from the default list, yet only one rebuild is logged: the text is
    // searched as a whole before the font is extended, not extended glyph by glyph.
    EXPECT_EQ(CountText(log, "Resource expiring of RFFreeTypeFont."), 1u) << log.Text();
    // The two added characters can be looked up here only because the measuring above has just put
    // them into the font.
    EXPECT_FLOAT_EQ(size.X, Width("wrld ") + Advance(0xF6) + Advance(0x20AC));
    // Scale and line spacing.
    const Vector2 scaled = OpenGL::Func_GetTextDimensions("ab", font, 0, Vector2(2, 3), 0.5f, 1.0f);
    // The horizontal scale applies to the width alone. The height takes the vertical scale times
    // the line spacing: 3 * 0.5 = 1.5 line heights for one line.
    EXPECT_FLOAT_EQ(scaled.X, 2 * Width("ab"));
    EXPECT_FLOAT_EQ(scaled.Y, 1.5f * lineHeight);
}

// ---- Scripts ----

TEST_F(FontFixture, ScriptsReachTheFontFormats)
{
    EXPECT_EQ(
        Eval("return OpenGL.RFFreeTypeFont().FileFilters"), "TrueType/OpenType Font Files (*.ttf;*.otf)|*.ttf;*.otf|");
    EXPECT_EQ(Eval("return OpenGL.RFFont().FileFilters"), "");
    QEN::LogCapture log;
    // A format a script made belongs to no font: an error, not a stop.
    EXPECT_EQ(Eval("OpenGL.RFFont():AddCharacters('x') return 'alive'"), "alive");
    EXPECT_EQ(log.Count(), 1u) << log.Text();
    EXPECT_EQ(Eval("return OpenGL.RFFont():Import(OpenGL.RFFont())"), "0") << "a foreign source fails";
    const String measured = Eval("local size = OpenGL.GetTextDimensions('Hello', Root.FontParameters._New().Font) "
                                 "return size.X .. ' ' .. size.Y");
    // Passing no font gives the same size as the font of newly made font parameters, which the
    // script used above.
    const Vector2 size = OpenGL::Func_GetTextDimensions("Hello", nullptr);
    std::ostringstream expected;
    expected << size.X << ' ' << size.Y;
    EXPECT_GT(size.X, 0.0f);
    // The C++ numbers are sent through Lua as well, because the two languages print numbers
    // differently: to_string always writes six decimals. This way both sides are formatted by Lua.
    EXPECT_EQ(measured, String(Eval("return " + std::to_string(size.X) + " .. ' ' .. " + std::to_string(size.Y))));
}

} // namespace
