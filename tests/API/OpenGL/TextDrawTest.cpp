// Text drawn on an OpenGL canvas under the test display with Mesa's software renderer: where the ink of a read-back
// frame lies against the measured box and the glyph bearings, and a text spread over two atlas pages.
#include "API/GUI/Canvas.h"
#include "API/GUI/Container.h"
#include "API/GUI/RFImageAtlas.h"
#include "API/GUI/RFImageList.h"
#include "API/GUI/Renderer.h"
#include "API/GUI/Window.h"
#include "API/OpenGL/Config.h"
#include "API/OpenGL/ImmediateGeometry.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFFont.h"
#include "API/OpenGL/RFFreeTypeFont.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/RendererWindow.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/Font.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"
#include "GUI/GUIHandles.gen.h"
#include "OpenGLTestTree.h"
#include "TestPaths.h"
#include "Toolkit/Gtk/GtkSupport.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using Root::Color;
using Root::Rect;
using Root::Vector2;
using Toolkit::Testing::Settle;

namespace {

const String kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The drawing of the running test. RunText calls it for the canvas, and the tests assign lambdas
// that hold references to their locals, so it must be empty again before anything repaints after
// the test body.
std::function<void(OpenGL::RenderContext&)> g_text;

void RunText(const QEN::StrongPtr<Root::Instance>&, const QEN::StrongPtr<QEN::Abstract>&,
    const QEN::StrongPtr<QEN::Abstract>& context, const Rect&)
{
    if (g_text)
        g_text(*static_cast<OpenGL::RenderContext*>(context.Ptr()));
}

OpenGL::Renderer& ActiveGL()
{
    return *static_cast<OpenGL::Renderer*>(GUI::ActiveRenderer.Ptr());
}

// RGBA rows of the bound framebuffer, top row first.
struct TextFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // The pixel at (3, 2) of a frame 120 wide starts at byte (2 * 120 + 3) * 4 = 972. The position
    // must lie inside the frame; nothing is checked here.
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    // Red alone decides. The tests draw on white with colours whose red is 0, so a pixel counts
    // once it is clearly covered, and faint edge pixels with a red of 160 or more do not.
    bool Inked(int x, int y) const { return At(x, y)[0] < 160; }
};

struct InkBox {
    // The box starts inside out so that the first inked pixel sets each edge. A frame without ink
    // leaves right at -1, which the tests check as 'no ink'. The edges are pixel positions that
    // belong to the ink.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

InkBox InkOf(const TextFrame& frame)
{
    InkBox box;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (!frame.Inked(x, y))
                continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

class TextDrawFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both settings must be in the environment before the toolkit and the driver start. The
        // last argument 0 keeps a value that is already set.
        setenv("MESA_SHADER_CACHE_DIR", (QENTest::ProgramFolder() + "/mesa-shader-cache").c_str(), 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // A skip leaves SetUp at once, with no engine made, but TearDown still runs, which is why
        // it tests gAPI.
        if (!Toolkit::gui_gtk_backend::start())
            GTEST_SKIP() << "no display";
        m_engine = QENTest::StartFontTestEngine(m_project);
        OpenGL::Func_PluginInit();
        g_text = nullptr;
        Root::gApprovedPaths.push_back(kDejaVu);
    }

    void TearDown() override
    {
        // The test's locals are gone by now. A repaint during the shutdown below would otherwise
        // call the lambda with dangling references.
        g_text = nullptr;
        OpenGL::RecordImmediateDraws(false);
        if (!QEN::gAPI)
            return;
        // The order runs from the outside in: the windows go while the plugin and engine still
        // work, then the plugin ends, a tick and Settle let pending work finish, the tick is
        // unregistered, and the engine stops last.
        for (QEN::StrongPtr<GUI::Window>& shown : m_windows)
            shown->Func_Destroy();
        m_windows.clear();
        GUI::Windows.clear();
        OpenGL::Func_PluginTerminate();
        GUI::Func_Tick();
        Settle();
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        Root::SystemInfo::GetTicks().clear();
        QENTest::StopFontTestEngine(m_engine, m_project);
    }

    // Each call builds a new font with its own formats, so a test can change one font's atlas and
    // leave another font of the same file alone. The characters limit what goes into the atlas.
    static QEN::StrongPtr<Root::Font> DejaVu(const String& characters = String())
    {
        QEN::StrongPtr<Root::Font> font = Root::Font::Func__New();
        font->Name = "Drawn font";
        font->Parameters.Size = 16;
        font->Characters = characters;
        QEN::StrongPtr<Root::RFFilenames> files = Root::RFFilenames::Func__New();
        Root::ResourceFilename file;
        file.Path = kDejaVu;
        files->Files.push_back(file);
        font->AddFormat(files);
        return font;
    }

    QEN::StrongPtr<GUI::Canvas> ShowCanvas(float width, float height)
    {
        QEN::StrongPtr<GUI::Canvas> canvas = GUI::Canvas::Func__New();
        canvas->Renderer = GUI::Canvas::Enum_CanvasRenderer::E_OpenGL;
        canvas->Set_Size(Vector2(width, height));
        canvas->BackgroundColor = Color(255, 255, 255, 255);
        canvas->evt_Draw = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Internal), nullptr, "");
        canvas->evt_Draw->m_DrawFunction = &RunText;
        QEN::StrongPtr<GUI::Window> window = GUI::Window::Func__New();
        window->Set_Size(Vector2(width + 40, height + 40));
        QEN::StrongPtr<GUI::Container> row = GUI::Container::Func__New();
        window->Func__Add_Children(row);
        row->Func__Add_Children(canvas);
        window->Func_Show();
        Settle(10);
        m_windows.push_back(window);
        EXPECT_EQ(ActiveGL().RendererWindows.size(), 1u);
        // glGetError hands out one pending error per call, so the loop empties the queue. What
        // DrawPass checks afterwards then comes from its own pass.
        while (glGetError() != GL_NO_ERROR) { }
        return canvas;
    }

    // Renders the canvas directly, outside the toolkit's paint cycle, and reads the bound
    // framebuffer back, so a test gets a frame from the state its variables have at this call. It
    // needs the single renderer window that ShowCanvas checked for.
    TextFrame DrawPass(const QEN::StrongPtr<GUI::Canvas>& canvas)
    {
        const Vector2 size = canvas->Get_Size();
        OpenGL::Renderer& renderer = ActiveGL();
        renderer.Set_CurrentRenderWindow(renderer.RendererWindows[0]);
        renderer.CurrentRenderViewport = Rect(0, 0, size.X, size.Y);
        renderer.Func_Render(canvas, int32_t(OpenGL::Renderer::Enum_RenderPhase::E_Draw));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        TextFrame frame { int(size.X), int(size.Y), std::vector<uint8_t>(size_t(size.X) * size_t(size.Y) * 4) };
        std::vector<uint8_t> raw(frame.rgba.size());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        const size_t row = size_t(frame.width) * 4;
        // OpenGL returns the bottom row first and the ink checks count from the top. In a frame 60
        // high, row 0 is copied from raw row 59.
        for (int y = 0; y < frame.height; ++y)
            std::copy_n(&raw[size_t(frame.height - 1 - y) * row], row, &frame.rgba[size_t(y) * row]);
        return frame;
    }

    std::unique_ptr<QEN::Engine> m_engine;
    QEN::StrongPtr<Root::Project> m_project;
    std::vector<QEN::StrongPtr<GUI::Window>> m_windows;
};

TEST_F(TextDrawFixture, TheInkLiesInTheMeasuredBoxFromTheWholePixelOrigin)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(120, 60);
    QEN::StrongPtr<Root::Font> font = DejaVu();
    const String text = "Hello";
    // The fractions tell cutting from rounding: 10.7 must become 10, where rounding would give 11.
    // The zero width means no wrapping.
    g_text = [&](OpenGL::RenderContext& context) {
        context.Func_DrawText(text, Rect(10.7f, 20.2f, 0, 0), Color(0, 0, 0, 255), Color(0, 0, 0, 255), font);
    };
    QEN::LogCapture log;
    const TextFrame frame = DrawPass(canvas);
    for (const QEN::LogRecord& record : log.Entries())
        EXPECT_LT(record.level, Root::Enum_LogLevel::E_Warning) << record.message;
    const Vector2 size = OpenGL::Func_GetTextDimensions(text, font);
    auto* metrics = dynamic_cast<OpenGL::RFFreeTypeFont*>(font->Get_RFFreeTypeFont().lock().Ptr());
    ASSERT_NE(metrics, nullptr);
    float top = 1e9f;
    // The smallest Y belongs to the letter that reaches highest, which sets the top of the ink for
    // the whole word.
    for (char c : text)
        top = std::min(top, metrics->FindGlyph(c)->PaintArea.Y);
    const InkBox ink = InkOf(frame);
    ASSERT_GE(ink.right, 0) << "no ink";
    // The pen starts at (10, 20): the area's corner cut to whole pixels.
    EXPECT_EQ(ink.left, 10 + int(metrics->FindGlyph('H')->PaintArea.X));
    EXPECT_EQ(ink.top, 20 + int(top));
    EXPECT_LE(float(ink.right), 10 + size.X);
    EXPECT_LE(float(ink.bottom), 20 + size.Y);
}

TEST_F(TextDrawFixture, GlyphsOnTwoPagesDrawInTwoCallsWithTheSamePixels)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(80, 40);
    QEN::StrongPtr<Root::Font> onePage = DejaVu("He");
    QEN::StrongPtr<Root::Font> twoPages = DejaVu("He");
    // Pages of 16 pixels hold one glyph each.
    auto* metrics = dynamic_cast<OpenGL::RFFreeTypeFont*>(twoPages->Get_RFFreeTypeFont().lock().Ptr());
    ASSERT_NE(metrics, nullptr);
    // The limit has to be set before the atlas is asked for below, since the glyphs are packed
    // into pages at that point.
    metrics->GlyphImages->MaximumDimension = 16;
    auto* atlas = dynamic_cast<OpenGL::RFFont*>(twoPages->Get_RFOpenGLFont().lock().Ptr());
    ASSERT_NE(atlas, nullptr);
    auto* packed = dynamic_cast<GUI::RFImageAtlas*>(metrics->GlyphImages->Get_RFImageAtlas().lock().Ptr());
    ASSERT_EQ(packed->Canvases.size(), 2u);
    ASSERT_NE(atlas->Glyphs[0].Canvas, atlas->Glyphs[1].Canvas);

    QEN::StrongPtr<Root::Font> font;
    g_text = [&](OpenGL::RenderContext& context) {
        context.Func_DrawText("eHe", Rect(5, 5, 0, 0), Color(0, 0, 160, 255), Color(0, 0, 160, 255), font);
    };
    font = onePage;
    // The first pass with a font is drawn with its result dropped, so work that happens only on
    // first use stays out of the recorded calls.
    DrawPass(canvas);
    OpenGL::RecordImmediateDraws(true);
    const TextFrame single = DrawPass(canvas);
    const std::vector<OpenGL::ImmediateDraw> singleCalls = OpenGL::RecordedImmediateDraws();
    font = twoPages;
    DrawPass(canvas);
    OpenGL::RecordImmediateDraws(true);
    const TextFrame split = DrawPass(canvas);
    const std::vector<OpenGL::ImmediateDraw> splitCalls = OpenGL::RecordedImmediateDraws();
    OpenGL::RecordImmediateDraws(false);

    const auto triangles = int32_t(OpenGL::Enum_Mode::E_TRIANGLES);
    // Three glyphs of two triangles with three vertices each: 3 * 6 = 18 in one call.
    EXPECT_EQ(singleCalls, (std::vector<OpenGL::ImmediateDraw> { { triangles, 18 } }));
    // "e" twice on one page, "H" on the other.
    std::vector<OpenGL::ImmediateDraw> sorted = splitCalls;
    // The order in which the pages are drawn is left open; the counts 6 and 12 differ, so sorting
    // by them gives a fixed order.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.count < b.count; });
    EXPECT_EQ(sorted, (std::vector<OpenGL::ImmediateDraw> { { triangles, 6 }, { triangles, 12 } }));
    ASSERT_GE(InkOf(single).right, 0) << "no ink";
    int differences = 0;
    // A channel counts only when it is off by more than 2, so small rounding from the other atlas
    // layout passes.
    for (size_t i = 0; i < single.rgba.size(); ++i)
        differences += std::abs(int(single.rgba[i]) - int(split.rgba[i])) > 2;
    EXPECT_EQ(differences, 0);
}

// A line break without a wrap width starts the next line at the left edge one line lower, as wrapping at a space does:
// both texts put the same glyphs on the same pixels.
TEST_F(TextDrawFixture, ALineBreakPlacesTheNextLineAsWrappingDoes)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(120, 80);
    QEN::StrongPtr<Root::Font> font = DejaVu();
    const float word = OpenGL::Func_GetTextDimensions("He", font).X;
    String text;
    Rect area;
    g_text = [&](OpenGL::RenderContext& context) {
        context.Func_DrawText(text, area, Color(0, 0, 160, 255), Color(0, 0, 160, 255), font);
    };
    text = "He\nHe";
    area = Rect(5, 5, 0, 0);
    const TextFrame broken = DrawPass(canvas);
    text = "He He";
    // One pixel more than a single 'He' is wide, so the second word cannot fit and wraps at the
    // space.
    area = Rect(5, 5, word + 1.0f, 0);
    const TextFrame wrapped = DrawPass(canvas);
    const InkBox ink = InkOf(broken);
    ASSERT_GE(ink.right, 0) << "no ink";
    // More ink height than one line measures proves that the break happened; otherwise two equal
    // one-line frames would pass.
    EXPECT_GT(float(ink.bottom - ink.top), OpenGL::Func_GetTextDimensions("He", font).Y);
    int differences = 0;
    for (size_t i = 0; i < broken.rgba.size(); ++i)
        differences += broken.rgba[i] != wrapped.rgba[i];
    EXPECT_EQ(differences, 0);
}

// Texts no width wraps, drawn without a wrap width and with one far wider than they are, give the same pixels: tabs,
// runs of spaces, line breaks at the start, the end and doubled, "\r\n", a kerning pair across a space, characters the
// font lacks and ones it has outside the atlas's characters. A "\r\n" text shows what the same text of "\n" shows.
TEST_F(TextDrawFixture, TextsNoWidthWrapsShowTheSameWithoutAWidthAsWithAWideOne)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(200, 120);
    // The second font's atlas holds only the listed characters, so in 'Hello world' the letters l,
    // w, r and d come from outside it.
    const QEN::StrongPtr<Root::Font> fonts[] = { DejaVu(), DejaVu("AVHeo \t") };
    String text;
    Rect area;
    QEN::StrongPtr<Root::Font> font;
    g_text = [&](OpenGL::RenderContext& context) {
        context.Func_DrawText(text, area, Color(0, 0, 160, 255), Color(0, 0, 160, 255), font);
    };
    const char* const texts[]
        = { "He\tHe\t\tHo", "A  V   A    V", "\nHe", "He\n", "\n\nHe\n\nHo\n", "AV AV A V", "He\r\nHo\r\n", "\r\nHe",
              "H\xee\x80\x80"
              "e\xef\xbf\xbf"
              "o",
              "Hello world", " \t \n \t" };
    for (size_t f = 0; f < std::size(fonts); ++f) {
        font = fonts[f];
        for (const char* entry : texts) {
            SCOPED_TRACE(testing::Message() << "font " << f << ", text " << testing::PrintToString(std::string(entry)));
            text = entry;
            area = Rect(5, 5, 0, 0);
            const TextFrame unwrapped = DrawPass(canvas);
            // Wide enough that no text here wraps, but it takes the path with a wrap width, which
            // must place glyphs exactly as the path without.
            area = Rect(5, 5, 100000, 0);
            const TextFrame wide = DrawPass(canvas);
            int differences = 0;
            for (size_t i = 0; i < unwrapped.rgba.size(); ++i)
                differences += unwrapped.rgba[i] != wide.rgba[i];
            EXPECT_EQ(differences, 0);
            String plain;
            for (const char c : std::string(entry))
                if (c != '\r')
                    plain += c;
            text = plain;
            area = Rect(5, 5, 0, 0);
            const TextFrame lineFeeds = DrawPass(canvas);
            differences = 0;
            for (size_t i = 0; i < unwrapped.rgba.size(); ++i)
                differences += unwrapped.rgba[i] != lineFeeds.rgba[i];
            EXPECT_EQ(differences, 0) << "as the text without its carriage returns";
        }
        // The ink shows: the frames compared are not blank.
        text = "He\tHe";
        area = Rect(5, 5, 0, 0);
        // Checked with one visible text, since some entries, such as the one of blanks alone, may
        // rightly show nothing.
        EXPECT_GE(InkOf(DrawPass(canvas)).right, 0) << "no ink";
    }
}

TEST_F(TextDrawFixture, TheThreeArgumentFormFadesToClearAtTheBottom)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(80, 40);
    QEN::StrongPtr<Root::Font> font = DejaVu();
    const String text = "Il";
    // The first colour holds at the top and the second at the bottom; the second has alpha 0, so
    // the text fades into the white background.
    g_text = [&](OpenGL::RenderContext& context) {
        context.Func_DrawText(text, Rect(5, 5, 0, 0), Color(0, 0, 0, 255), Color(0, 0, 0, 0), font);
    };
    const TextFrame frame = DrawPass(canvas);
    auto* metrics = dynamic_cast<OpenGL::RFFreeTypeFont*>(font->Get_RFFreeTypeFont().lock().Ptr());
    const Rect stem = metrics->FindGlyph('I')->PaintArea;
    // The darkest pixel of a row of the stem: the stem is fully covered there, whatever its position in the pixel.
    auto darkest = [&](int y) {
        int value = 255;
        for (int x = 5 + int(stem.X); x <= 5 + int(stem.X + stem.Width); ++x)
            value = std::min(value, int(frame.At(x, y)[0]));
        return value;
    };
    // The rows lie just inside the stem, one below its top and two above its bottom, clear of
    // half-covered edges.
    const int upper = darkest(5 + int(stem.Y) + 1);
    const int lower = darkest(5 + int(stem.Y + stem.Height) - 2);
    EXPECT_LT(upper, 60);
    // On white, less cover means a higher value: an upper reading of 40 needs a lower one above
    // 160.
    EXPECT_GT(lower, upper + 120);
}

} // namespace
