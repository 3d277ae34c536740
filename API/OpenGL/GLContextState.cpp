// The module's process-wide GL state, kept apart from the GL calls and the draws that share it.
#include "API/OpenGL/GLContextState.h"

#include "API/GUI/Renderer.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/Shader.h"
#include "Platform/GLContext.h"

namespace OpenGL {

namespace {

WaitingMeshRun g_meshRun;
void (*g_imageQuads)() = nullptr;
QEN::WeakPtr<Shader> g_texelShader;
bool g_texelsOnPixels = false;
uint64_t g_nearestDraws = 0;
uint64_t g_unblendedDraws = 0;

} // namespace

bool GLObjectContextExists()
{
    auto* renderer = dynamic_cast<Renderer*>(GUI::ActiveRenderer.Ptr());
    return renderer && !renderer->RendererWindows.empty() && Platform::GLIsCurrent();
}

void MeshRunWaits(const WaitingMeshRun& run)
{
    g_meshRun = run;
}

void ImageQuadsWait(void (*draw)())
{
    g_imageQuads = draw;
}

void DrawWaitingRuns()
{
    // Each draw takes its run back before its GL calls, which come here again.
    if (g_meshRun.draw)
        g_meshRun.draw();
    if (g_imageQuads)
        g_imageQuads();
}

void DrawWaitingImageQuads()
{
    if (g_imageQuads)
        g_imageQuads();
}

void NoteRunSwitch(uint32_t name, int32_t value)
{
    if (g_meshRun.noteSwitch)
        g_meshRun.noteSwitch(name, value);
}

void NoteRunBlendFunc(uint32_t source, uint32_t destination)
{
    if (g_meshRun.noteBlendFunc)
        g_meshRun.noteBlendFunc(source, destination);
}

Shader* KeptTexelShader()
{
    return g_texelShader.PtrIfAlive();
}

void KeepTexelShader(const QEN::StrongPtr<Shader>& shader)
{
    g_texelShader = shader;
}

uint64_t UnblendedDrawCount()
{
    return g_unblendedDraws;
}

void NoteUnblendedDraw()
{
    ++g_unblendedDraws;
}

void SetTexelsOnPixels(bool on)
{
    g_texelsOnPixels = on;
}

bool TexelsOnPixels()
{
    return g_texelsOnPixels;
}

uint64_t NearestDrawCount()
{
    return g_nearestDraws;
}

void NoteNearestDraw()
{
    ++g_nearestDraws;
}

} // namespace OpenGL
