// Renderer hit testing: the colour handed to each object of a hit-test pass, and the look-up of the colour under a
// point of a canvas.
#include "API/GUI/Canvas.h"
#include "API/OpenGL/ImmediateGeometry.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/log/SystemLogOptions.h"
#include "Base/Assert.h"
#include "Base/Log.h"
#include "Base/NumberCast.h"
#include "Platform/GLContext.h"

#include <epoxy/gl.h>

#include <string>

namespace OpenGL {

namespace {

// Codes live in the 24 colour bits; code 0 is the cleared background.
constexpr int64_t kLargestHitCode = 0xFFFFFF;

// The bound framebuffer's pixel as 0xAARRGGBB; 0 where nothing was read.
uint32_t ReadHitPixel(int32_t x, int32_t y)
{
    // Starts as zeros, so a read that GL refuses looks like background.
    uint8_t bgra[4] = { 0, 0, 0, 0 };
    glReadPixels(x, y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    // Assembled by shifts, so the result does not depend on the machine's byte order. Blue 1 with
    // full alpha gives 0xFF000001, the packing that HitTestResult::Color uses.
    return uint32_t(bgra[0]) | (uint32_t(bgra[1]) << 8) | (uint32_t(bgra[2]) << 16) | (uint32_t(bgra[3]) << 24);
}

} // namespace

void Renderer::Func_CreateHitTestResult(const QEN::WeakPtr<QEN::Abstract>& object, int32_t tag)
{
    QEN::StrongPtr<RendererWindow> window = CurrentRenderWindow.lock();
    if (!window) {
        QEN::LogWarning("Hit-test result created outside rendering.");
        return;
    }
    // Counting starts at 1 because code 0 would look like the background.
    const int64_t position = int64_t(window->HitTestResults.size()) + 1;
    // The debug option spreads the codes by 50, so the third object gets 150 instead of 3, and the
    // 24 bits then last for 335544 objects.
    const int64_t code = Root::gSystemLogOptions.DebugPixelClicks ? position * 50 : position;
    // Past the colour bits the codes would wrap onto earlier objects.
    if (code > kLargestHitCode) {
        QEN::LogWarning("Too many hit-test results.");
        return;
    }
    // The code is split over the three colour bytes: position 300 becomes red 0, green 1, blue 44.
    // ImmediateChangeShader passes this colour to the programs of the draws that follow, so an
    // object must be registered before it is drawn.
    CurrentHitTestColor
        = Root::Color(uint8_t((code >> 16) & 255), uint8_t((code >> 8) & 255), uint8_t(code & 255), 255);
    window->HitTestResults.push_back(HitTestResult(object, tag, CurrentHitTestColor));
}

HitTestResult Renderer::Func_HitTest(
    const QEN::StrongPtr<GUI::Canvas>& canvas, const Root::Vector2& position, bool inPixels, int32_t range)
{
    QEN::StrongPtr<RendererWindow> window;
    if (canvas) {
        for (const QEN::StrongPtr<RendererWindow>& entry : RendererWindows) {
            // Windows hold their canvas weakly, so the match is by identity, and an expired canvas
            // cannot match a live one.
            if (entry && entry->Canvas.lock().Ptr() == canvas.Ptr()) {
                window = entry;
                break;
            }
        }
    }
    if (!window) {
        QEN::LogWarning("Hit-test used after renderer window has been lost.");
        return {};
    }
    Set_CurrentRenderWindow(window);
    const Root::Vector2 size = canvas->Get_Size().ScaleDpi();
    CurrentRenderViewport = Root::Rect(0.0f, 0.0f, size.X, size.Y);
    // From here on the point is in pixels, like the viewport; a position in canvas units is scaled
    // first.
    const Root::Vector2 point = inPixels ? position : position.ScaleDpi();
    const auto x = QEN::SaturatingCast<int32_t>(point.X);
    const auto y = QEN::SaturatingCast<int32_t>(point.Y);
    // A point outside the canvas returns before the hit-test pass is drawn.
    if (!CurrentRenderViewport.ContainsVector(Root::Vector2(float(x), float(y)), false))
        return {};

    // The earlier value is put back after the pass, since a hit test may be asked for while a
    // frame is already being rendered.
    const bool wasRendering = CurrentRendering;
    CurrentRendering = true;
    Func_Render(canvas, int32_t(Enum_RenderPhase::E_HitTest));
    CurrentRendering = wasRendering;
    if (!Platform::GLIsCurrent())
        return {};
    // Image quads may still be waiting in a run; they have to reach the framebuffer before its
    // pixels are read.
    FlushImageBatch();
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        QEN::FailAssertion("glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE");

    uint32_t found = 0;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The squares grow from the point outwards, so a hit in a smaller square wins over one farther
    // off. A range of 0 reads one pixel and a negative range reads none.
    for (int32_t ring = 0; ring <= range && found == 0; ++ring) {
        for (int32_t dx = -ring; dx <= ring && found == 0; ++dx) {
            for (int32_t dy = -ring; dy <= ring && found == 0; ++dy) {
                const auto height = int32_t(canvas->Get_Size().ScaleDpi().Y);
                // GL counts rows from the bottom and the canvas from the top: at height 100, row
                // 10 of the canvas is GL row 89.
                const uint32_t pixel = ReadHitPixel(x + dx, height - y - dy - 1);
                // Only the colour bits decide whether something was hit. The alpha is then forced
                // to 255, because the stored results all carry that alpha and the comparison below
                // covers all 32 bits.
                if ((pixel & 0x00FFFFFFu) != 0)
                    found = pixel | 0xFF000000u;
            }
        }
    }
    // The surface is changed only after the reads, which use the framebuffer that the pass left
    // bound.
    Set_CurrentSurface(window->SurfaceDraw);
    if (found == 0)
        return {};
    for (const HitTestResult& result : window->HitTestResults) {
        // The stored colour is signed, and an alpha of 255 makes it negative, so it is cast before
        // the comparison.
        if (uint32_t(result.Color) == found)
            return result;
    }
    QEN::LogWarning("Invalid hit-test color value: " + std::to_string(int32_t(found)));
    return {};
}

} // namespace OpenGL
