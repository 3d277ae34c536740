// RendererWindow: creation, copy and equality; the behaviour comes with the renderer and resource code.
#include "API/OpenGL/RendererWindow.h"
#include "API/Root/ObjectArrays.h"

namespace OpenGL {

QEN::StrongPtr<RendererWindow> RendererWindow::Func__New()
{
    QEN::StrongPtr<RendererWindow> object = QEN::NewPtr<RendererWindow>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

void RendererWindow::Serialize(QEN::Serial* serial)
{
    // The stored fields come with the class's own behaviour; the base part is stored already.
    QEN::Abstract::Serialize(serial);
}

bool RendererWindow::operator==(const RendererWindow& other) const
{
    return Canvas.lock().Ptr() == other.Canvas.lock().Ptr() && Root::ObjectEquals(SurfaceDraw, other.SurfaceDraw)
        && Root::ObjectEquals(SurfaceHitTest, other.SurfaceHitTest) && HitTestResults == other.HitTestResults
        && HitTested == other.HitTested && Rendered == other.Rendered && MatchEntries(other);
}

} // namespace OpenGL
