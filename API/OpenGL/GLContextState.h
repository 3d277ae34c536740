// Whether GL objects may be deleted now: a GL context exists while the active renderer holds a render window, and GL is
// only called with one current.
#pragma once

#include "API/GUI/Renderer.h"
#include "API/OpenGL/Renderer.h"
#include "Platform/GLContext.h"

namespace OpenGL {

inline bool GLObjectContextExists()
{
    auto* renderer = dynamic_cast<Renderer*>(GUI::ActiveRenderer.Ptr());
    return renderer && !renderer->RendererWindows.empty() && Platform::GLIsCurrent();
}

// A core context draws no vertex attributes without a vertex array object: the shared context gets one, made and bound
// when its first render window is made.
void BindSharedVertexArray();

// Draw calls made with blending switched off because it would have left every pixel as the draw gives it.
uint64_t UnblendedDrawCount();

// While set, draw calls sample the 2-D texture of unit 0 with nearest filtering where both its filters are linear,
// and leave its filters as they were after. For quads that place one texel on each pixel
// (Renderer::PlacesTexelsOnPixels) the pixels are the same, and a software rasterizer fetches one texel, not four.
void SetTexelsOnPixels(bool on);
bool TexelsOnPixels();
// Draw calls made with nearest filtering in the place of linear (SetTexelsOnPixels).
uint64_t NearestDrawCount();

} // namespace OpenGL
