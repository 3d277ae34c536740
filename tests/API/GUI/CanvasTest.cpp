// Drawing: the render context on image surfaces through the painter (shapes, blending, tinted images, text, the
// refusal outside of a drawing event), the Bézier sample count, canvases and their paint (areas in units, frozen
// canvases, cancelled paints, kept handles, the context's lifecycle) with native and Lua handlers, a real paint
// under the test display, the renderer's tick, and the Lua bindings of these classes.
#include "API/GUI/Canvas.h"
#include "API/GUI/GUITestTree.h"
#include "API/GUI/ImageAtlasItem.h"
#include "API/GUI/RFImage.h"
#include "API/GUI/RenderContext.h"
#include "API/GUI/Renderer.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/LogCapture.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"
#include "GUI/GUIHandles.gen.h"
#include "LuaEval.h"
#include "Toolkit/Canvas.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/Image.h"
#include "Toolkit/Painter.h"
#include "Toolkit/Window.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

using GUI::Canvas;
using GUI::RenderContext;
using Root::Color;
using Root::Enum_LogLevel;
using Root::Rect;
using Root::Vector2;
using Toolkit::Testing::Settle;

namespace {

// The whole text of the Warning a context logs when no painter is bound. Tests compare the
// complete message, and some use it as a marker that a call got past its other checks, so the
// wording here and in the context must change together.
const char* const kOutside = "Cannot perform render context functions outside of Draw event.";

// The Root and GUI trees, a script engine with its Lua state, and the test display's back-end when there is one.
class DrawingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The API tree has to exist first, because the engine is handed its root two steps later.
        // The global engine pointer is set before RegisterType so that it already names this
        // engine while the types are registered.
        QENTest::RegisterRootAndGUI();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
    }

    void TearDown() override
    {
        // These globals outlive a single test, so each is put back by hand. The renderer and the
        // shared image are dropped while the engine and the API tree still exist, since releasing
        // a renderer also removes its tick. The global engine pointer is cleared before the engine
        // is destroyed, so nothing can reach a dying engine through it.
        GUI::ActiveRenderer = nullptr;
        GUI::EmptyImage = nullptr;
        GUI::Func_Tick();
        Settle();
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        QEN::gEngine = nullptr;
        m_engine.reset();
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        // Tests set these statics directly: a Dpi of 192 left over would double every pixel
        // coordinate in the next test, and a CancelEvent left true by a cancelling handler would
        // look like a cancelled paint.
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
        Root::SystemInfo::CancelEvent = false;
    }

    String Eval(const String& chunk)
    {
        // The cast is unchecked, so index 3 must be the Lua scripter. The chunk runs in the
        // engine's own state, which is what gives it the GUI and Root tables, and the answer comes
        // back as text.
        lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
        return QENTest::EvalChunk(state, chunk);
    }

    std::unique_ptr<QEN::Engine> m_engine;
};

// A white image surface and a painter on it, bound to a render context.
class SurfaceDrawing {
public:
    SurfaceDrawing(int width = 120, int height = 90)
    {
        // The surface is filled with opaque white through cairo itself, before the painter exists,
        // so the background depends on nothing under test. The event needs its device context
        // before the painter is built from it. The context member is already there, because member
        // initializers run before this body.
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        event.device_context = cr;
        painter = std::make_unique<Toolkit::gui_painter>(event);
        context->BindPainter(painter.get());
    }
    ~SurfaceDrawing()
    {
        // The context holds a plain pointer to the painter, so it is unbound first; a handle to
        // the context that lives longer then refuses to draw instead of using a destroyed painter.
        // The painter goes before the cairo context it draws with.
        context->BindPainter(nullptr);
        painter.reset();
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    // Red, green, blue and alpha of a pixel (the surface is opaque).
    Color At(int x, int y)
    {
        // Cairo may hold back drawing, so the surface is flushed before its memory is read. A
        // pixel is a native 32-bit value, stored as blue, green, red, alpha on a little-endian
        // machine, hence the indexes 2, 1, 0, 3. Colours are premultiplied, which needs no undoing
        // while alpha is 255. Coordinates are not checked against the size.
        cairo_surface_flush(surface);
        const uint8_t* p = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4;
        return Color(p[2], p[1], p[0], p[3]);
    }
    bool White(int x, int y) { return At(x, y) == Color(255, 255, 255, 255); }
    // The box of every pixel that is not white, as (x, y, width, height); width 0 when there is none.
    Toolkit::gui_rect Ink()
    {
        // The minima start huge and the maxima at -1, so the first coloured pixel replaces all
        // four, and a right edge still at -1 means that none was found. Both edges are inclusive,
        // hence the + 1: ink from x 10 to x 39 gives a width of 39 - 10 + 1 = 30.
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
        for (int y = 0; y < cairo_image_surface_get_height(surface); ++y)
            for (int x = 0; x < cairo_image_surface_get_width(surface); ++x)
                if (!White(x, y)) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        return right < 0 ? Toolkit::gui_rect { 0, 0, 0, 0 }
                         : Toolkit::gui_rect { left, top, right - left + 1, bottom - top + 1 };
    }

    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    Toolkit::gui_paint_event event;
    std::unique_ptr<Toolkit::gui_painter> painter;
    QEN::StrongPtr<RenderContext> context = RenderContext::Func__New();
};

// Compares red, green and blue only; alpha is ignored. The tolerance applies to each channel by
// itself, not to their sum.
bool Near(const Color& a, const Color& b, int tolerance)
{
    return std::abs(a.Red - b.Red) <= tolerance && std::abs(a.Green - b.Green) <= tolerance
        && std::abs(a.Blue - b.Blue) <= tolerance;
}

std::string Text(const Color& c)
{
    return std::to_string(c.Red) + "," + std::to_string(c.Green) + "," + std::to_string(c.Blue) + ","
        + std::to_string(c.Alpha);
}

} // namespace

// ---- The render context through the painter ----

using RenderContextDrawing = DrawingFixture;

TEST_F(RenderContextDrawing, AFilledRectangleCoversExactlyItsArea)
{
    // At 96 dots per inch one unit is one device pixel, so the rectangle's numbers can be compared
    // with pixel coordinates directly.
    Root::SystemInfo::Dpi = 96;
    SurfaceDrawing drawing;
    drawing.context->Func_DrawFilledRectangle(Rect(10, 20, 30, 15), Color(255, 0, 0, 255));
    const Toolkit::gui_rect ink = drawing.Ink();
    EXPECT_EQ(ink.x, 10);
    EXPECT_EQ(ink.y, 20);
    EXPECT_EQ(ink.width, 30);
    EXPECT_EQ(ink.height, 15);
    // The four corners and a point inside. The last column is 10 + 30 - 1 = 39 and the last row 20
    // + 15 - 1 = 34: the far edges of a rectangle are exclusive.
    for (auto [x, y] : { std::pair { 10, 20 }, { 39, 20 }, { 10, 34 }, { 39, 34 }, { 25, 27 } })
        EXPECT_EQ(drawing.At(x, y), Color(255, 0, 0, 255)) << x << "," << y;
}

TEST_F(RenderContextDrawing, ALineSetsBothEndPixels)
{
    SurfaceDrawing drawing;
    drawing.context->Func_DrawLine(Vector2(5, 6), Vector2(60, 30), Color(0, 0, 255, 255));
    EXPECT_EQ(drawing.At(5, 6), Color(0, 0, 255, 255));
    EXPECT_EQ(drawing.At(60, 30), Color(0, 0, 255, 255));
    const Toolkit::gui_rect ink = drawing.Ink();
    EXPECT_EQ(ink.x, 5);
    EXPECT_EQ(ink.y, 6);
    // A line includes its end point, unlike a rectangle's far edge: 60 - 5 + 1 = 56 columns and 30
    // - 6 + 1 = 25 rows.
    EXPECT_EQ(ink.width, 56);
    EXPECT_EQ(ink.height, 25);
}

TEST_F(RenderContextDrawing, AnEllipseStaysInsideItsRectangle)
{
    SurfaceDrawing drawing;
    drawing.context->Func_DrawFilledEllipse(Rect(50, 40, 20, 10), Color(0, 128, 0, 255));
    const Toolkit::gui_rect ink = drawing.Ink();
    ASSERT_GT(ink.width, 0);
    EXPECT_GE(ink.x, 50);
    EXPECT_GE(ink.y, 40);
    EXPECT_LE(ink.x + ink.width, 70);
    EXPECT_LE(ink.y + ink.height, 50);
    // The ellipse may lose a pixel at either side to rounding, so 18 of the 20 columns are enough,
    // while the checks above allow no pixel outside the rectangle. The centre is (50 + 20 / 2, 40
    // + 10 / 2) = (60, 45).
    EXPECT_GE(ink.width, 18);
    EXPECT_EQ(drawing.At(60, 45), Color(0, 128, 0, 255));
}

// Alpha 128 over white: each channel is c * 128 / 255 + 255 * 127 / 255.
TEST_F(RenderContextDrawing, ATranslucentRectangleIsBlendedOverWhatIsThere)
{
    SurfaceDrawing drawing;
    drawing.context->Func_DrawFilledRectangle(Rect(10, 10, 20, 20), Color(255, 0, 0, 128));
    // A colour channel of 0 gives 0 + 127 = 127 and one of 255 gives 128 + 127 = 255, so red at
    // alpha 128 over white should come out near (255, 127, 127). The comparisons allow 1 for
    // rounding in the drawing library.
    const auto blend = [](int c) { return int(std::lround(c * 128 / 255.0 + 255 * 127 / 255.0)); };
    const Color expected(255, uint8_t(blend(0)), uint8_t(blend(0)), 255);
    EXPECT_TRUE(Near(drawing.At(20, 20), expected, 1)) << Text(drawing.At(20, 20)) << " vs " << Text(expected);
    EXPECT_TRUE(Near(drawing.At(10, 10), expected, 1)) << Text(drawing.At(10, 10));
    EXPECT_TRUE(drawing.White(30, 30));
    EXPECT_TRUE(drawing.White(9, 9));
    // The one white pixel is made once and its tinted copies are kept.
    ASSERT_TRUE(GUI::EmptyImage);
    EXPECT_EQ(GUI::EmptyImage->Width, 1);
    QEN::StrongPtr<Root::Image> first = GUI::EmptyImage;
    // Another colour and another alpha, so a shared image rebuilt for each tint would show up as a
    // different pointer. Holding the first one in a handle keeps its address from being reused,
    // which makes the pointer comparison reliable.
    drawing.context->Func_DrawFilledRectangle(Rect(40, 10, 5, 5), Color(0, 0, 255, 64));
    EXPECT_EQ(GUI::EmptyImage.Ptr(), first.Ptr());
}

// Unfilled translucent rectangles are four strips that do not overlap: no corner is blended twice.
TEST_F(RenderContextDrawing, ATranslucentOutlineBlendsEachPixelOnce)
{
    SurfaceDrawing drawing;
    drawing.context->Func_DrawUnfilledRectangle(Rect(10, 10, 10, 10), Color(0, 0, 0, 128));
    // The middle of the top edge lies in one strip only and serves as the reference. Black at
    // alpha 128 turns white into about 127; a corner blended a second time would drop to about 63
    // and fail the exact comparison below.
    const Color once = drawing.At(15, 10);
    EXPECT_TRUE(Near(once, Color(127, 127, 127, 255), 1)) << Text(once);
    for (auto [x, y] : { std::pair { 10, 10 }, { 19, 10 }, { 10, 19 }, { 19, 19 }, { 10, 15 }, { 19, 15 }, { 15, 19 } })
        EXPECT_EQ(drawing.At(x, y), once) << x << "," << y;
    EXPECT_TRUE(drawing.White(15, 15));
    EXPECT_TRUE(drawing.White(20, 20));
}

TEST_F(RenderContextDrawing, AnImageDrawnWithATintComesOutInTheTint)
{
    SurfaceDrawing drawing;
    QEN::StrongPtr<Root::Image> white = GUI::Func_CreateImage(4, 4, Color(255, 255, 255, 255), false);
    // The source rectangle is given in fractions of the image, so (0, 0, 1, 1) is all of it
    // whatever its size. The 4 by 4 image is stretched to 16 by 8, whose last pixel is (30 + 16 -
    // 1, 30 + 8 - 1) = (45, 37).
    drawing.context->Func_DrawImage(white, Rect(30, 30, 16, 8), Color(255, 0, 0, 255), Rect(0, 0, 1, 1));
    EXPECT_EQ(drawing.At(30, 30), Color(255, 0, 0, 255));
    EXPECT_EQ(drawing.At(45, 37), Color(255, 0, 0, 255));
    EXPECT_TRUE(drawing.White(46, 37));
    // The right half of a two-colour image fills the whole destination.
    QEN::StrongPtr<Root::Image> halves = GUI::Func_CreateImage(2, 1, Color(0, 255, 0, 255), false);
    QEN::StrongPtr<GUI::RFImage> format = GUI::RFImage::Of(halves);
    format->Func_SetPixel(1, 0, Color(0, 0, 255, 255));
    // On a picture two pixels wide, an x of 0.5 starts at the second, blue pixel. Both opposite
    // corners of the destination are checked for pure blue, so green bleeding in from the left
    // neighbour while scaling would be noticed. The white tint leaves the picture's own colours
    // unchanged.
    drawing.context->Func_DrawImage(halves, Rect(60, 60, 10, 10), Color(255, 255, 255, 255), Rect(0.5f, 0, 0.5f, 1));
    EXPECT_EQ(drawing.At(60, 60), Color(0, 0, 255, 255));
    EXPECT_EQ(drawing.At(69, 69), Color(0, 0, 255, 255));
    // No image draws nothing and logs nothing.
    QEN::LogCapture capture;
    drawing.context->Func_DrawImage(nullptr, Rect(0, 0, 5, 5), Color(255, 255, 255, 255), Rect(0, 0, 1, 1));
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
}

TEST_F(RenderContextDrawing, TextIsDrawnInsideItsRectangle)
{
    SurfaceDrawing drawing;
    drawing.context->Func_DrawText("Hello", Rect(10, 40, 100, 30), Color(0, 0, 0, 255), Color(255, 0, 0, 255), nullptr);
    const Toolkit::gui_rect ink = drawing.Ink();
    ASSERT_GT(ink.width, 5);
    EXPECT_GE(ink.x, 10);
    EXPECT_GE(ink.y, 40);
    EXPECT_LE(ink.x + ink.width, 110);
    EXPECT_LE(ink.y + ink.height, 70);
    // The second colour is not a background: no red anywhere.
    for (int y = ink.y; y < ink.y + ink.height; ++y)
        for (int x = ink.x; x < ink.x + ink.width; ++x)
            ASSERT_FALSE(drawing.At(x, y).Red > 200 && drawing.At(x, y).Green < 50) << x << "," << y;
    const Vector2 size = drawing.context->Func_GetTextDimensions("Hello", nullptr, 0);
    EXPECT_GT(size.X, 10.0f);
    EXPECT_GT(size.Y, 5.0f);
}

// At 192 dots per inch units are two device pixels; measured sizes come back in units.
TEST_F(RenderContextDrawing, UnitsBecomeDevicePixelsAtTheDpi)
{
    Root::SystemInfo::Dpi = 192;
    SurfaceDrawing drawing;
    drawing.context->Func_DrawFilledRectangle(Rect(5, 6, 10, 4), Color(255, 0, 0, 255));
    const Toolkit::gui_rect ink = drawing.Ink();
    EXPECT_EQ(ink.x, 10);
    EXPECT_EQ(ink.y, 12);
    EXPECT_EQ(ink.width, 20);
    EXPECT_EQ(ink.height, 8);
    // The text covers about the same number of device pixels at both settings, so its size in
    // units at 192 is about half of that at 96. Sizes may be rounded on the way, so the doubled
    // width is allowed to be 1 unit off.
    const Vector2 half = drawing.context->Func_GetTextDimensions("Measured text", nullptr, 0);
    Root::SystemInfo::Dpi = 96;
    const Vector2 full = drawing.context->Func_GetTextDimensions("Measured text", nullptr, 0);
    EXPECT_NEAR(half.X * 2, full.X, 1.0f);
}

TEST_F(RenderContextDrawing, PathsJoinPointsOrTakeThemInPairs)
{
    SurfaceDrawing drawing;
    QEN::Array<Vector2> points;
    for (auto [x, y] : { std::pair { 10, 10 }, { 30, 10 }, { 30, 30 }, { 10, 30 }, { 50, 50 } })
        points.push_back(Vector2(float(x), float(y)));
    drawing.context->Func_DrawPath(points, Color(0, 0, 0, 255), true);
    EXPECT_FALSE(drawing.White(20, 10)); // 0-1
    EXPECT_FALSE(drawing.White(20, 30)); // 2-3
    EXPECT_TRUE(drawing.White(30, 20)); // 1-2 is not drawn in pairs
    EXPECT_TRUE(drawing.White(50, 50)); // the last point has no partner
    drawing.context->Func_DrawPath(points, Color(0, 0, 0, 255), false);
    EXPECT_FALSE(drawing.White(30, 20));
    EXPECT_FALSE(drawing.White(30, 40)); // 3-4
}

// Every drawing call outside of a drawing event logs the Warning once and changes nothing.
TEST_F(RenderContextDrawing, OutsideOfADrawingEventNothingIsDrawn)
{
    SurfaceDrawing drawing;
    drawing.context->BindPainter(nullptr);
    QEN::LogCapture capture;
    const Color red(255, 0, 0, 255);
    drawing.context->Func_DrawFilledRectangle(Rect(0, 0, 50, 50), red);
    // An alpha below 255 takes the route through the tinted image, and the Bezier curve below goes
    // through a path. Both are made of several steps, yet each call may warn only once.
    drawing.context->Func_DrawFilledRectangle(Rect(0, 0, 50, 50), Color(255, 0, 0, 100));
    drawing.context->Func_DrawLine(Vector2(0, 0), Vector2(40, 40), red);
    drawing.context->Func_DrawText("x", Rect(0, 0, 40, 40), red, red, nullptr);
    drawing.context->Func_DrawPoint(Vector2(1, 1), red);
    drawing.context->Func_Clear(red);
    drawing.context->Func_DrawBezier(Vector2(0, 0), Vector2(10, 0), Vector2(10, 10), Vector2(0, 10), red);
    const Vector2 size = drawing.context->Func_GetTextDimensions("text", nullptr, 0);
    EXPECT_EQ(size, Vector2(0, 0));
    EXPECT_EQ(drawing.Ink().width, 0);
    size_t warnings = 0;
    for (const QEN::LogRecord& record : capture.Entries())
        warnings += record.level == Enum_LogLevel::E_Warning && record.message == kOutside;
    // Seven drawing calls and one text measurement, each with exactly one Warning. An exact count
    // also catches a call that passes its refusal on to an inner call and so logs twice.
    EXPECT_EQ(warnings, 8u) << capture.Text();
}

TEST_F(RenderContextDrawing, ModelsImagesAndThreeDimensionalShapesAreRefusedWhetherBoundOrNot)
{
    QEN::StrongPtr<RenderContext> context = RenderContext::Func__New();
    QEN::LogCapture capture;
    EXPECT_FALSE(context->Get_Image());
    context->Func_DrawModel(nullptr, 0, 0, 1, 0, Root::ColorHDR(1, 1, 1, 1));
    context->Func_Draw3DBox(
        Root::Vector3(0, 0, 0), Root::Vector3(1, 1, 1), Root::Vector4(0, 0, 0, 1), Color(), Color());
    context->Func_Draw3DEllipsoid(
        Root::Vector3(0, 0, 0), Root::Vector3(1, 2, 3), Root::Vector4(0, 0, 0, 1), 8, Color(), Color());
    EXPECT_TRUE(
        capture.Contains(Enum_LogLevel::E_Error, "Getting image from a GUI render context is not available yet!"));
    EXPECT_TRUE(capture.Contains(
        Enum_LogLevel::E_Error, "GUI render context does not support models. Use OpenGL renderer instead."));
    // Counted over all the calls above and compared exactly, so a refusal that goes missing and
    // one that is logged twice both fail.
    size_t unsupported = 0;
    for (const QEN::LogRecord& record : capture.Entries())
        unsupported += record.level == Enum_LogLevel::E_Warning && record.message == "Not supported!";
    EXPECT_EQ(unsupported, 4u) << capture.Text();
}

// A script cannot make the player take all memory: a Bezier curve of more points than the bound, or an image larger
// than a picture may be, is an Error and nothing is drawn or made. At the bound the curve goes on to its path.
TEST_F(RenderContextDrawing, OversizedBezierCurvesAndImagesAreRefused)
{
    QEN::StrongPtr<RenderContext> context = RenderContext::Func__New();
    const Root::Vector3 zero(0, 0, 0);
    struct Curve {
        int32_t points;
        bool drawn;
    };
    // The bound itself, one more, and the largest 32-bit value. The bound must be tested before
    // the painter: an allowed curve then ends in the outside-of-Draw Warning and a refused one
    // only in the Error. The Error's text spells out 65536, so it has to follow kMaxBezierPoints.
    for (const Curve& c : { Curve { RenderContext::kMaxBezierPoints, true },
             Curve { RenderContext::kMaxBezierPoints + 1, false }, Curve { 0x7fffffff, false } }) {
        SCOPED_TRACE(c.points);
        QEN::LogCapture capture;
        context->Func_Draw3DBezier(zero, zero, zero, zero, c.points, Color(255, 0, 0, 255));
        // An unbound context refuses the path itself: the curve reached it.
        EXPECT_EQ(capture.Contains(Enum_LogLevel::E_Warning, kOutside), c.drawn) << capture.Text();
        EXPECT_EQ(capture.Contains(Enum_LogLevel::E_Error,
                      "Too many Bezier points: " + std::to_string(c.points) + " (at most 65536)."),
            !c.drawn)
            << capture.Text();
    }
    struct Size {
        int32_t width, height;
        bool made;
    };
    // The limit is on the product, not on either side. 100000 x 1000 is 100,000,000 pixels and
    // over 67,108,864. The largest value squared no longer fits 32 bits, so the product needs a
    // wider type or it could wrap to a small number and pass. The largest width with height 0 is 0
    // pixels and is accepted.
    for (const Size& size : { Size { 64, 32, true }, Size { 100000, 1000, false },
             Size { 0x7fffffff, 0x7fffffff, false }, Size { 0x7fffffff, 0, true } }) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        QEN::LogCapture capture;
        QEN::StrongPtr<Root::Image> image = GUI::Func_CreateImage(size.width, size.height, Color(), true);
        EXPECT_EQ(bool(image), size.made);
        EXPECT_EQ(capture.Contains(Enum_LogLevel::E_Error,
                      "Image size too large: " + std::to_string(size.width) + " x " + std::to_string(size.height)
                          + " (at most 67108864 pixels)."),
            !size.made)
            << capture.Text();
    }
}

// The transform is kept, not applied; clones are never bound and copy it.
TEST_F(RenderContextDrawing, TheTransformIsStoredAndClonesAreUnbound)
{
    SurfaceDrawing drawing;
    // Had this transform been applied, the 4 by 4 rectangle drawn below would start at x 50 and be
    // 12 wide; it stays at 0 with width 4.
    drawing.context->Set_Translation(Root::Vector3(50, 50, 0));
    drawing.context->Set_Scaling(Root::Vector3(3, 3, 1));
    drawing.context->Func_DrawFilledRectangle(Rect(0, 0, 4, 4), Color(0, 0, 0, 255));
    EXPECT_EQ(drawing.Ink().x, 0);
    EXPECT_EQ(drawing.Ink().width, 4);
    QEN::StrongPtr<RenderContext> clone = QEN::StaticCast<RenderContext>(drawing.context->AbstractClone());
    EXPECT_EQ(clone->Get_Painter(), nullptr);
    EXPECT_EQ(clone->Translation, Root::Vector3(50, 50, 0));
    clone->Translation.X = 1;
    EXPECT_EQ(drawing.context->Translation.X, 50.0f);
    // Overwrite from a bound context keeps the target's own binding.
    clone->Overwrite(drawing.context);
    EXPECT_EQ(clone->Get_Painter(), nullptr);
    EXPECT_EQ(clone->Scaling, Root::Vector3(3, 3, 1));
}

// The sample count: ceil(max scaling * control polygon length / 30), bounded to 15 to 100.
TEST_F(RenderContextDrawing, BezierSampleCountFollowsTheControlPolygon)
{
    struct Case {
        float length;
        Root::Vector3 scaling;
        int32_t expected;
    };
    // Worked through: 150 / 30 = 5 is raised to 15, 3000 / 30 is exactly 100, and 600 / 30 = 20
    // becomes 40 or 60 with the largest scaling of 2 or 3, on whichever axis that is. For 1e30 the
    // quotient fits no 32-bit integer, so it has to be bounded before it is converted.
    const Case cases[] = {
        { 150, { 1, 1, 1 }, 15 },
        { 3000, { 1, 1, 1 }, 100 },
        { 600, { 1, 1, 1 }, 20 },
        { 600, { 2, 1, 1 }, 40 },
        { 600, { 1, 3, 1 }, 60 },
        { 0, { 1, 1, 1 }, 15 },
        { 1e30f, { 1, 1, 1 }, 100 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.length);
        // Three legs of a third of the length each.
        const float leg = test.length / 3;
        EXPECT_EQ(RenderContext::BezierPointCount(
                      Vector2(0, 0), Vector2(leg, 0), Vector2(leg, leg), Vector2(0, leg), test.scaling),
            test.expected);
    }
}

// ---- Canvases ----

namespace {

// Native handlers are plain function pointers and carry no state of their own, so what they see is
// left in these globals. CanvasFixture empties the list and the kept handle before each test.
std::vector<std::string> g_draws;
Rect g_area;
QEN::StrongPtr<RenderContext> g_kept;

void RecordDraw(
    QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Canvas> canvas, QEN::StrongPtr<RenderContext> context, Rect* area)
{
    // The area is copied because the pointer is only relied on during the call. The handler also
    // notes whether its context had a painter, keeps the handle beyond its own return, and draws a
    // 4 by 4 unit square that the paint can find as ink.
    g_area = *area;
    g_draws.push_back(std::string("Draw ") + (context && context->Get_Painter() ? "bound" : "unbound"));
    g_kept = context;
    if (context)
        context->Func_DrawFilledRectangle(Rect(0, 0, 4, 4), Color(255, 0, 0, 255));
}

void RecordEditorDraw(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Canvas>, QEN::StrongPtr<RenderContext>, Rect*)
{
    g_draws.push_back("EditorDraw");
}

void CancelDraw(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Canvas>, QEN::StrongPtr<RenderContext>, Rect*)
{
    g_draws.push_back("Cancel");
    // Cancelling goes through a global flag rather than a return value. The canvas turns it into a
    // handled paint.
    Root::SystemInfo::CancelEvent = true;
}

void LinkedDraw(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Canvas>, QEN::StrongPtr<RenderContext>, Rect*)
{
    g_draws.push_back("Linked");
}

template <class F> QEN::StrongPtr<Root::Script> Native(F function)
{
    // The cast erases the handler's type, so the compiler cannot check it against the event. A
    // function passed here must take exactly the parameters the canvas calls it with (instance,
    // canvas, context, area pointer); calling it through any other signature is undefined
    // behaviour.
    return Root::Script::Func__New(
        int32_t(Root::Enum_ScriptLanguage::E_Internal), reinterpret_cast<void (*)()>(function), "");
}

} // namespace

// A created canvas in a toolkit window, and a paint of it made by hand on an image surface.
class CanvasFixture : public DrawingFixture {
protected:
    void SetUp() override
    {
        // Without a display the test is skipped before the base class registers anything.
        // GoogleTest still calls TearDown after a skip in SetUp, which is why TearDown looks at
        // the API pointer before it does any work.
        if (!Toolkit::gui_gtk_backend::start())
            GTEST_SKIP() << "no display";
        DrawingFixture::SetUp();
        g_draws.clear();
        g_kept = nullptr;
        canvas->Name = "canvas";
    }
    void TearDown() override
    {
        if (!QEN::gAPI)
            return;
        // The kept context and the canvas are released before the base class takes down the engine
        // and the API tree, since a handle in a global would otherwise outlive them.
        g_kept = nullptr;
        if (canvas)
            canvas->Func_Destroy();
        canvas = nullptr;
        DrawingFixture::TearDown();
    }

    // A paint with that update area, through the canvas's paint handler; answers whether it was handled.
    bool Paint(const Toolkit::gui_rect& area)
    {
        // Stands in for the toolkit: it fills in the sender and the update area and calls the
        // handler with the address of a weak pointer to the canvas as its data. Call Func_Create
        // first, so that the canvas has a handle. The ink is read here because the surface ends
        // with this function; the surface's own context takes no part.
        SurfaceDrawing surface(300, 200);
        surface.event.sender = canvas->Handle;
        surface.event.update_area = area;
        QEN::WeakPtr<GUI::Control> self = canvas->GetThis();
        GUI::CanvasEventHandler handler;
        handler.on_paint(surface.event, &self);
        lastInk = surface.Ink();
        return surface.event.is_handled();
    }

    // Created together with the fixture object, so before SetUp registers the trees and the
    // engine.
    QEN::StrongPtr<Canvas> canvas = Canvas::Func__New();
    Toolkit::gui_rect lastInk {};
};

TEST_F(CanvasFixture, TheAreaIsThePaintRectangleInUnits)
{
    Root::SystemInfo::Dpi = 192;
    canvas->evt_Draw = Native(&RecordDraw);
    canvas->Func_Create();
    // 192 / 96 = 2 device pixels per unit, so the update area {10, 20, 200, 100} reaches the
    // handler as (5, 10, 100, 50). A paint that is not cancelled stays unhandled even though a
    // handler drew.
    EXPECT_FALSE(Paint({ 10, 20, 200, 100 }));
    ASSERT_EQ(g_draws, (std::vector<std::string> { "Draw bound" }));
    EXPECT_EQ(g_area, Rect(5, 10, 100, 50));
    // The handler drew through the paint's painter: 4 units are 8 device pixels.
    EXPECT_EQ(lastInk.width, 8);
    // A handle kept past the handler is refused.
    QEN::LogCapture capture;
    // By now the painter of that paint is destroyed. The call is refused only because the canvas
    // unbinds its context once the handler returns; without that it would draw through a dangling
    // pointer.
    g_kept->Func_DrawFilledRectangle(Rect(0, 0, 10, 10), Color(0, 0, 0, 255));
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Warning, kOutside)) << capture.Text();
}

TEST_F(CanvasFixture, AFrozenCanvasRaisesNoDrawButEditorDrawStillRuns)
{
    canvas->evt_Draw = Native(&RecordDraw);
    canvas->Frozen = true;
    canvas->Func_Create();
    EXPECT_FALSE(Paint({ 0, 0, 50, 50 }));
    EXPECT_TRUE(g_draws.empty());
    // Set after Func_Create: handlers are looked up at each paint, so a new one takes effect
    // without creating the canvas again.
    canvas->evt_EditorDraw = Native(&RecordEditorDraw);
    Paint({ 0, 0, 50, 50 });
    EXPECT_EQ(g_draws, (std::vector<std::string> { "EditorDraw" }));
    // While EditorDraw is runnable Draw is not raised, frozen or not.
    canvas->Frozen = false;
    g_draws.clear();
    Paint({ 0, 0, 50, 50 });
    EXPECT_EQ(g_draws, (std::vector<std::string> { "EditorDraw" }));
}

TEST_F(CanvasFixture, ACancelledPaintIsHandledAndTheLinkedScriptStillRuns)
{
    canvas->evt_Draw = Native(&CancelDraw);
    canvas->evt_Draw->LinkedScript = Native(&LinkedDraw);
    canvas->Func_Create();
    // Cancelling does not stop the chain of linked scripts. The expected order shows the first
    // handler running, then its linked one, and the paint still reported as handled.
    EXPECT_TRUE(Paint({ 0, 0, 50, 50 }));
    EXPECT_EQ(g_draws, (std::vector<std::string> { "Cancel", "Linked" }));
}

TEST_F(CanvasFixture, WithoutAHandlerOrAContextThePaintIsLeftAlone)
{
    canvas->Func_Create();
    EXPECT_FALSE(Paint({ 0, 0, 50, 50 }));
    canvas->evt_Draw = Native(&RecordDraw);
    // Taken away after creation, since Func_Create would make a new context. With a handler
    // present but no context, the handler is not called at all, rather than called with a null
    // context.
    canvas->RenderContext = nullptr;
    EXPECT_FALSE(Paint({ 0, 0, 50, 50 }));
    EXPECT_TRUE(g_draws.empty());
    EXPECT_EQ(lastInk.width, 0);
}

TEST_F(CanvasFixture, DestroyThenCreateGivesANewContextAndAScriptSetOneIsKept)
{
    canvas->Func_Create();
    QEN::StrongPtr<RenderContext> first = canvas->Get_RenderContext();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Parent.lock().Ptr(), canvas.Ptr());
    canvas->Func_Destroy();
    EXPECT_FALSE(canvas->RenderContext);
    canvas->Func_Create();
    ASSERT_TRUE(canvas->Get_RenderContext());
    // The first context is still held here, so its memory cannot be reused and a different address
    // really means a new object. Below, the same context is set while the canvas is destroyed, and
    // Func_Create must leave one that is already there.
    EXPECT_NE(canvas->Get_RenderContext().Ptr(), first.Ptr());
    canvas->Func_Destroy();
    canvas->Set_RenderContext(first);
    canvas->Func_Create();
    EXPECT_EQ(canvas->Get_RenderContext().Ptr(), first.Ptr());
}

// GDIPlus, Direct2D, OpenGL without the OpenGL module and values outside the enumeration all get the module's context.
TEST_F(CanvasFixture, EveryRendererValueWithoutTheOpenGLModuleMakesTheModulesContext)
{
    for (int32_t value : { 0, 1, 2, 3, 9, -1 }) {
        SCOPED_TRACE(value);
        // Destroying drops the context of the previous round; otherwise Func_Create would keep it
        // and the new value would not be tried. In the first round the canvas was never created,
        // and Func_Destroy has to accept that.
        canvas->Func_Destroy();
        canvas->Renderer = Canvas::Enum_CanvasRenderer(value);
        canvas->Func_Create();
        QEN::StrongPtr<RenderContext> context = canvas->Get_RenderContext();
        ASSERT_TRUE(context);
        // Comparing the type nodes asks for exactly this class, so a context of a derived type
        // would fail.
        EXPECT_EQ(Root::NodeOf(context->GetType()), Root::NodeOf(RenderContext::sType));
    }
}

TEST_F(CanvasFixture, ACloneOwnsItsOwnContext)
{
    canvas->Func_Create();
    canvas->Get_RenderContext()->Translation = Root::Vector3(1, 2, 3);
    QEN::StrongPtr<Canvas> clone = QEN::StaticCast<Canvas>(canvas->AbstractClone());
    QEN::StrongPtr<RenderContext> cloned = clone->Get_RenderContext();
    ASSERT_TRUE(cloned);
    EXPECT_NE(cloned.Ptr(), canvas->Get_RenderContext().Ptr());
    // The context is copied with its values and attached to the clone, while the original keeps
    // its own parent. Changing one translation afterwards must not show in the other.
    EXPECT_EQ(cloned->Translation, Root::Vector3(1, 2, 3));
    EXPECT_EQ(cloned->Parent.lock().Ptr(), clone.Ptr());
    EXPECT_EQ(canvas->Get_RenderContext()->Parent.lock().Ptr(), canvas.Ptr());
    cloned->Translation.X = 9;
    EXPECT_EQ(canvas->Get_RenderContext()->Translation.X, 1.0f);
}

// A Lua Draw handler gets "RenderContext" and "Area" and draws while it runs.
TEST_F(CanvasFixture, ALuaHandlerDrawsThroughItsRenderContext)
{
    canvas->evt_Draw = Root::Script::Func__New();
    canvas->evt_Draw->Code
        = "RenderContext:DrawFilledRectangle(Root.Rect(Area.X, Area.Y, 6, 3), Root.Color(0, 0, 255, 255))\n"
          "RenderContext:DrawFilledRectangle(Root.Rect(0, 0, 2, 2), Root.Color(0, 0, 255, 128))";
    canvas->Func_Create();
    Root::SystemInfo::Dpi = 96;
    QEN::LogCapture capture;
    Paint({ 20, 10, 60, 40 });
    EXPECT_EQ(lastInk.x, 0) << capture.Text();
    // The first rectangle ends at x 20 + 6 = 26 and y 10 + 3 = 13, the second starts at (0, 0), so
    // together they span 26 by 13. The second lies outside the update area and still shows: the
    // area tells the handler what to repaint and does not clip it. A script error would appear in
    // the printed log.
    EXPECT_EQ(lastInk.width, 26) << capture.Text();
    EXPECT_EQ(lastInk.y, 0);
    EXPECT_EQ(lastInk.height, 13);
}

// A real paint of a shown canvas under the test display.
TEST_F(CanvasFixture, AShownCanvasPaintsItsDrawHandler)
{
    canvas->evt_Draw = Native(&RecordDraw);
    canvas->Size = Vector2(120, 80);
    canvas->Func_Create();
    auto window = std::make_unique<Toolkit::gui_window>(
        "Canvas", 40, 40, 200, 150, Toolkit::gui_window_caption | Toolkit::gui_window_closable);
    window->add_child(canvas->Handle, Toolkit::gui_align_expand_x | Toolkit::gui_align_expand_y, 1, false);
    window->fit(true);
    window->show_window(true, nullptr);
    Settle(20);
    // How often the toolkit paints a shown window is not fixed, so only the presence of a paint is
    // required, and that each one came with a bound context.
    EXPECT_FALSE(g_draws.empty());
    for (const std::string& line : g_draws)
        EXPECT_EQ(line, "Draw bound");
    // The canvas's handle is taken out of the window before Func_Destroy ends it, so the window
    // does not refer to it when it is closed afterwards.
    window->remove_child(canvas->Handle);
    canvas->Func_Destroy();
    window.reset();
    Settle();
}

// ---- The renderer ----

namespace {

// Finds ticks by function node and object address together. The address is only compared and never
// followed, so it may belong to a renderer that is already released.
size_t RendererTicks(const QEN::Abstract* renderer)
{
    QEN::StrongPtr<Root::APINode> node = QEN::gAPI->Find("GUI.Renderer.Tick");
    size_t count = 0;
    for (const Root::Callback& tick : Root::SystemInfo::GetTicks())
        count += tick.Function.lock() == node && tick.ThisPointer == renderer;
    return count;
}

} // namespace

using Renderer = DrawingFixture;

TEST_F(Renderer, ARendererRegistersOneTickAndRemovesItWhenReleased)
{
    QEN::StrongPtr<GUI::Renderer> renderer = GUI::Renderer::Func__New();
    const QEN::Abstract* address = renderer.Ptr();
    EXPECT_EQ(RendererTicks(address), 1u);
    QEN::StrongPtr<QEN::Abstract> clone = renderer->AbstractClone();
    EXPECT_EQ(RendererTicks(clone.Ptr()), 1u);
    renderer->Func_Tick();
    clone = nullptr;
    renderer = nullptr;
    EXPECT_EQ(RendererTicks(address), 0u);
    // Counts the ticks of renderers at any address, which also covers the clone, whose address was
    // not kept.
    size_t any = 0;
    for (const Root::Callback& tick : Root::SystemInfo::GetTicks())
        any += tick.Function.lock() == QEN::gAPI->Find("GUI.Renderer.Tick");
    EXPECT_EQ(any, 0u);
}

TEST_F(Renderer, TickFromLuaReturnsACallbackAndChecksItsArgument)
{
    EXPECT_EQ(Eval("local r = GUI.Renderer() return r.Tick(r) ~= nil"), "true");
    // The maker counts the object among its arguments and checks the count before any instance check.
    EXPECT_EQ(Eval("local ok, e = pcall(GUI.Renderer.Tick) return e"),
        "Function 'GUI::Renderer::_Callback_Tick' expected 1 argument(s), but 0 was provided. "
        "(GUI.Renderer._Callback_Tick(This: GUI.Renderer))");
    lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
    // Calls the node's Lua entry directly with an empty stack, bypassing the table lookup, and
    // expects the same message. On failure lua_pcall leaves the message on top of the stack; its
    // text is read before the pop because the pointer is only valid while the value is there.
    QENTest::PushEntry(state, [](lua_State* L) { return QEN::gAPI->Find("GUI.Renderer.Tick")->LuaCaller(L, nullptr); });
    ASSERT_NE(lua_pcall(state, 0, 1, 0), LUA_OK);
    EXPECT_STREQ(lua_tostring(state, -1),
        "Function 'GUI::Renderer::_Callback_Tick' expected 1 argument(s), but 0 was provided. "
        "(GUI.Renderer._Callback_Tick(This: GUI.Renderer))");
    lua_pop(state, 1);
    EXPECT_EQ(Eval("local r = GUI.Renderer() local ok, e = pcall(r.Tick, r, 1) return e"),
        "Function 'GUI::Renderer::_Callback_Tick' expected 1 argument(s), but 2 was provided. "
        "(GUI.Renderer._Callback_Tick(This: GUI.Renderer))");
    EXPECT_EQ(Eval("GUI.ActiveRenderer = GUI.Renderer() return GUI.ActiveRenderer ~= nil"), "true");
    EXPECT_TRUE(GUI::ActiveRenderer);
}

// ---- Lua bindings ----

using DrawingLua = DrawingFixture;

TEST_F(DrawingLua, RenderContextMembersCheckTheirArgumentsAndDrawOnlyInsideAnEvent)
{
    QEN::LogCapture capture;
    // Here the object is not counted, unlike in the Tick maker: c and nil count as 1 argument. A
    // nil passed explicitly does count, so it is not the same as leaving the argument out.
    EXPECT_EQ(Eval("local c = GUI.RenderContext._New() local ok, e = pcall(c.DrawImage, c, nil) return e"),
        "Function 'GUI::RenderContext::DrawImage' expected 2 to 4 arguments, but 1 was provided. "
        "(GUI.RenderContext.DrawImage(Image: Root.Image, Destination: Root.Rect, Color: Root.Color = 255,255,255,255, "
        "Source: Root.Rect = 0,0,1,1))");
    EXPECT_EQ(Eval("local c = GUI.RenderContext._New() local ok, e = pcall(c.Clear, c, Root.Color._New(), 2) return e"),
        "Function 'GUI::RenderContext::Clear' expected 0 to 1 arguments, but 2 was provided. "
        "(GUI.RenderContext.Clear(Color: Root.Color = 255,255,255,255))");
    EXPECT_EQ(Eval("local c = GUI.RenderContext._New() local ok, e = pcall(c.Blit, c, Root.Rect._New(), "
                   "Root.Rect._New(), 3) return e"),
        "Function 'GUI::RenderContext::Blit' expected 2 argument(s), but 3 was provided. "
        "(GUI.RenderContext.Blit(Destination: Root.Rect, Source: Root.Rect))");
    EXPECT_EQ(
        Eval("local c = GUI.RenderContext._New() local ok, e = pcall(c.GetTextDimensions, c, 'a', nil, 0, 4) return e"),
        "Function 'GUI::RenderContext::GetTextDimensions' expected 1 to 3 arguments, but 4 was provided. "
        "(GUI.RenderContext.GetTextDimensions(Text: String, Font: Root.Font = null, WrapWidth: int = 0))");
    // Drops whatever the calls above logged, so the Warning checked below must come from the
    // drawing that follows.
    capture.Clear();
    EXPECT_EQ(
        Eval(
            "local c = GUI.RenderContext._New() c:DrawFilledRectangle(Root.Rect(0, 0, 5, 5), Root.Color(1, 2, 3, 255)) "
            "local d = c:GetTextDimensions('x') return d.X .. ',' .. d.Y"),
        "0.0,0.0");
    EXPECT_TRUE(capture.Contains(Enum_LogLevel::E_Warning, kOutside)) << capture.Text();
    // The unavailable image is a null handle in C++, but it reaches Lua as a value that does not
    // compare equal to nil.
    EXPECT_EQ(Eval("local c = GUI.RenderContext._New() return tostring(c.Image == nil)"), "false");
    // Scaling comes back as a reference to the stored vector, so writing to s.Y changes the
    // context itself.
    EXPECT_EQ(Eval("local c = GUI.RenderContext._New() local s = c.Scaling s.Y = 4 return c.Scaling.Y"), "4.0");
    EXPECT_EQ(Eval("local ok, e = pcall(GUI.RenderContext._New2) return e"),
        "Function 'GUI::RenderContext::_New2' expected 1 argument(s), but 0 was provided. (GUI.RenderContext(Parent: "
        "GUI.Control)) (GUI.RenderContext._New() gives the default value)");
    EXPECT_EQ(Eval("local c = GUI.Canvas() local r = GUI.RenderContext._New2(c) return r.Parent == c"), "true");
}

// Pictures and spacers reach their stored font and text colour directly.
TEST_F(DrawingLua, PictureAndSpacerTextColorsAreTheStoredValues)
{
    for (const char* type : { "Picture", "Spacer" }) {
        SCOPED_TRACE(type);
        EXPECT_EQ(
            Eval(String("local p = GUI.") + type
                + "() p.TextColor = Root.Color(1, 2, 3, 4) local c = p.TextColor c.Red = 9 "
                  "p.Font = Root.FontParameters('Serif', 20, 0, 0, 0) return p.TextColor.Red .. ' ' .. p.Font.Family"),
            "9 Serif");
    }
}

TEST_F(DrawingLua, CanvasPropertiesKeepTheirValues)
{
    EXPECT_EQ(Eval("local c = GUI.Canvas() return c.FramerateMaximum .. ' ' .. c.FramerateMaximumInactive .. ' ' .. "
                   "c.Clearing .. ' ' .. c.Renderer .. ' ' .. c.VREnabled"),
        "120.0 6.0 0 0 0");
    // A flag is reduced to 0 or 1, so 5 reads back as 1. An enumeration is stored as given, so 9
    // survives although no renderer has that value.
    EXPECT_EQ(
        Eval("local c = GUI.Canvas() c.VREnabled = 5 c.Renderer = 9 return c.VREnabled .. ' ' .. c.Renderer"), "1 9");
    // Lists are handed to Lua as copies, unlike vectors and colours: setting t[1] to 7 changes
    // only the table, and the canvas still answers 1.0.
    EXPECT_EQ(Eval("local c = GUI.Canvas() c.FramerateCalculateBufferTime = {1, 2, 3} local t = "
                   "c.FramerateCalculateBufferTime t[1] = 7 return c:_Size_FramerateCalculateBufferTime() .. ' ' .. "
                   "c.FramerateCalculateBufferTime[1]"),
        "3 1.0");
    EXPECT_EQ(Eval("local c = GUI.Canvas() c:_Add_FramerateCalculateBufferFrames(1) "
                   "c:_Remove_FramerateCalculateBufferFrames(5) return c:_Size_FramerateCalculateBufferFrames()"),
        "1");
    EXPECT_EQ(Eval("local c = GUI.Canvas() local ok, e = pcall(c._Set_Renderer, c) return e"),
        "Setter function 'GUI::Canvas::Renderer' expected 1 argument, but 0 was provided. (GUI.Canvas.Renderer: "
        "GUI.Canvas.CanvasRenderer)");
}

// The stored form: a new canvas writes none of its own fields; set ones come back, the run-time ones are not kept.
TEST_F(DrawingLua, CanvasStoredFormRoundTrips)
{
    auto write = [](QEN::Abstract& object) {
        QEN::SerialXMLWrite writer;
        object.Serialize(&writer);
        String text;
        writer.Print(text);
        return text;
    };
    QEN::StrongPtr<Canvas> plain = Canvas::Func__New();
    const String empty = write(*plain);
    // Searches the whole text for each name, so a default value written out in any form would be
    // found.
    for (const char* key : { "FramerateMaximum", "FramerateMaximumInactive", "Clearing", "VREnabled",
             "FramerateCalculateTime", "FramerateCalculateFrames", "Renderer", "Event_Draw" })
        EXPECT_EQ(empty.find(key), String::npos) << key << " in " << empty;
    QEN::StrongPtr<Canvas> canvas = Canvas::Func__New();
    canvas->FramerateMaximum = 30;
    canvas->Clearing = GUI::Enum_CanvasClearing::E_Depth;
    canvas->Renderer = Canvas::Enum_CanvasRenderer::E_OpenGL;
    canvas->VRActive = true;
    canvas->FramerateCalculateBufferFrames = { 1, 0, 1 };
    canvas->evt_Draw = Root::Script::Func__New();
    canvas->evt_Draw->Code = "draw()";
    // Set only to show that it is left out: the text must not mention it, and the canvas read back
    // must have no such handler.
    canvas->evt_EditorDraw = Root::Script::Func__New();
    const String xml = write(*canvas);
    EXPECT_NE(xml.find("Clearing=\"Depth\""), String::npos) << xml;
    EXPECT_NE(xml.find("Renderer=\"OpenGL\""), String::npos) << xml;
    EXPECT_EQ(xml.find("EditorDraw"), String::npos) << xml;
    QEN::SerialXMLRead reader;
    reader.Parse(xml);
    ASSERT_FALSE(reader.HasError()) << reader.GetError();
    QEN::StrongPtr<Canvas> read = Canvas::Func__New();
    read->Serialize(&reader);
    EXPECT_EQ(read->FramerateMaximum, 30.0f);
    EXPECT_EQ(read->Clearing, GUI::Enum_CanvasClearing::E_Depth);
    EXPECT_EQ(read->Renderer, Canvas::Enum_CanvasRenderer::E_OpenGL);
    EXPECT_FALSE(read->VRActive);
    EXPECT_EQ(read->FramerateCalculateBufferFrames, (QEN::Array<int32_t> { 1, 0, 1 }));
    ASSERT_TRUE(read->evt_Draw);
    EXPECT_EQ(read->evt_Draw->Code, "draw()");
    EXPECT_FALSE(read->evt_EditorDraw);
    // Equal except for the run-time VRActive, which equality compares.
    read->VRActive = true;
    // The script read back is a separate object with the same code, so the original handle is put
    // in its place for the comparison. The editor handler still differs, set on one canvas and
    // null on the other, so equality does not take it into account.
    read->evt_Draw = canvas->evt_Draw;
    EXPECT_TRUE(*read == *canvas);
}
