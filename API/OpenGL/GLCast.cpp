// The active renderer as an OpenGL renderer, asked by the drawing of every object.
#include "API/OpenGL/GLCast.h"

#include "API/GUI/Renderer.h"
#include "API/OpenGL/Renderer.h"
#include "Base/CheckPointer.h"

namespace OpenGL {

Renderer* ActiveGLRenderer()
{
    // Held, so that no other renderer takes the place of the one the cast was made for.
    static QEN::WeakPtr<GUI::Renderer> seen;
    static Renderer* cast = nullptr;
    const QEN::StrongPtr<GUI::Renderer>& active = GUI::ActiveRenderer;
    if (active.Block() != seen.Block()) {
        seen = active;
        cast = dynamic_cast<Renderer*>(active.Ptr());
    }
    return active ? cast : nullptr;
}

Renderer& CheckedActiveGLRenderer()
{
    Renderer* renderer = ActiveGLRenderer();
    if (!renderer)
        QEN::ReportNullPointer(&Renderer::sType);
    return *renderer;
}

} // namespace OpenGL
