// RendererWindow: creation, destruction with its context, the stored form (its two surfaces), copies and equality.
#include "API/OpenGL/RendererWindow.h"

#include "API/GUI/Renderer.h"
#include "API/OpenGL/EffectBackgroundTexture.h"
#include "API/OpenGL/GLWindowContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/variant/ObjectArrays.h"
#include "Base/Serial.h"

namespace OpenGL {

// The constructors are protected, so new windows are made here. Constructor runs before PostInit.
QEN::StrongPtr<RendererWindow> RendererWindow::Func__New()
{
    QEN::StrongPtr<RendererWindow> object = QEN::NewPtr<RendererWindow>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

// The member defaults come first, so the copy starts with no window context and no effect
// background; the assignment then fills in the other fields.
RendererWindow::RendererWindow(const RendererWindow& other)
    : QEN::Abstract(other)
{
    *this = other;
}

// The effect background is left out as well as the window context, so the target keeps its own of
// both.
RendererWindow& RendererWindow::operator=(const RendererWindow& other)
{
    if (this == &other)
        return *this;
    QEN::Abstract::operator=(other);
    Canvas = other.Canvas;
    SurfaceDraw = other.SurfaceDraw;
    SurfaceHitTest = other.SurfaceHitTest;
    HitTestResults = other.HitTestResults;
    HitTested = other.HitTested;
    Rendered = other.Rendered;
    return *this;
}

RendererWindow::~RendererWindow()
{
    // The surfaces' GL objects go while this window's context may still be current; then the context, and another
    // window's context takes over.
    SurfaceDraw = nullptr;
    SurfaceHitTest = nullptr;
    EffectBackground.reset();
    // A window without a context, such as a copy, stops here: destroying it must not change which
    // context is current.
    if (!WindowContext)
        return;
    delete WindowContext;
    WindowContext = nullptr;
    auto* renderer = dynamic_cast<Renderer*>(GUI::ActiveRenderer.Ptr());
    if (!renderer)
        return;
    // The window being destroyed may still be in the list, so it is skipped. The first other
    // window that has a context is made current; if there is none, no context is chosen.
    for (size_t i = 0; i < renderer->RendererWindows.size(); ++i) {
        RendererWindow* window = renderer->RendererWindows[i].Ptr();
        if (window && window != this && window->WindowContext) {
            window->WindowContext->MakeCurrent();
            break;
        }
    }
}

namespace {

QEN::StrongPtr<QEN::Abstract> NewWindowSurface()
{
    return Surface::Func__New();
}

} // namespace

// Canvas, hit-test results and the two flags are run-time state and are not stored.
void RendererWindow::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->SerializePointer("SurfaceDraw", &SurfaceDraw, Root::NodeOf(Surface::sType), &NewWindowSurface, false);
    serial->SerializePointer("SurfaceHitTest", &SurfaceHitTest, Root::NodeOf(Surface::sType), &NewWindowSurface, false);
    QEN::Abstract::Serialize(serial);
}

// The context and the canvas are compared by identity. A copy has no context, so it is unequal to
// an original that has one, even when all else matches.
bool RendererWindow::operator==(const RendererWindow& other) const
{
    return WindowContext == other.WindowContext && Canvas.lock().Ptr() == other.Canvas.lock().Ptr()
        && Root::ObjectEquals(SurfaceDraw, other.SurfaceDraw)
        && Root::ObjectEquals(SurfaceHitTest, other.SurfaceHitTest) && HitTestResults == other.HitTestResults
        && HitTested == other.HitTested && Rendered == other.Rendered && MatchEntries(other);
}

} // namespace OpenGL
