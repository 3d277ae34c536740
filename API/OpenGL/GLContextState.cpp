// The module's process-wide GL state, kept apart from the GL calls and the draws that share it.
#include "API/OpenGL/GLContextState.h"

#include "API/GUI/Renderer.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/Shader.h"
#include "Platform/GLContext.h"

namespace OpenGL {

namespace {

// Holds what draws leave behind for later GL calls: callbacks that draw a waiting run, a mirror of
// the GL switches, and counters. A draw registers its callback through MeshRunWaits or
// ImageQuadsWait, and DrawWaitingRuns or DrawWaitingImageQuads calls it later. An empty callback
// means that nothing waits. All of it is plain process-wide state without locks.
WaitingMeshRun g_meshRun;
void (*g_imageQuads)() = nullptr;
// Held weakly, so keeping the shader here does not prolong its life.
QEN::WeakPtr<Shader> g_texelShader;
bool g_texelsOnPixels = false;
// The three counts only grow, so what happened in a stretch of work is the difference between two
// readings.
uint64_t g_nearestDraws = 0;
uint64_t g_pointSpriteDraws = 0;
uint64_t g_unblendedDraws = 0;

} // namespace

bool GLObjectContextExists()
{
    // With no active renderer, or one of another kind, the cast gives null and the answer is
    // false.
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

RunSwitches RunSwitches::Read()
{
    RunSwitches state;
    state.depthTest = glIsEnabled(GL_DEPTH_TEST);
    state.cullFace = glIsEnabled(GL_CULL_FACE);
    state.blend = glIsEnabled(GL_BLEND);
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    state.depthMask = mask;
    // The order gives each index of values its meaning: 0 to 3 are the blend factors, 4 the cull
    // mode, 5 the front face, 6 the depth function. Apply, MirrorSwitch and MirrorBlendFunc rely
    // on the same indexes.
    const GLenum names[8] = { GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA,
        GL_CULL_FACE_MODE, GL_FRONT_FACE, GL_DEPTH_FUNC, GL_NONE };
    // GL_NONE only fills the array and is not queried; values[7] stays 0, so comparing all eight
    // entries in operator== is unaffected by it.
    for (int i = 0; i < 7; ++i)
        glGetIntegerv(names[i], &state.values[i]);
    return state;
}

void RunSwitches::Apply() const
{
    auto set = [](GLenum capability, uint8_t on) { on ? glEnable(capability) : glDisable(capability); };
    set(GL_DEPTH_TEST, depthTest);
    set(GL_CULL_FACE, cullFace);
    set(GL_BLEND, blend);
    glDepthMask(depthMask ? GL_TRUE : GL_FALSE);
    glBlendFuncSeparate(GLenum(values[0]), GLenum(values[1]), GLenum(values[2]), GLenum(values[3]));
    glCullFace(GLenum(values[4]));
    glFrontFace(GLenum(values[5]));
    glDepthFunc(GLenum(values[6]));
}

bool RunSwitches::operator==(const RunSwitches& other) const
{
    return depthTest == other.depthTest && cullFace == other.cullFace && blend == other.blend
        && depthMask == other.depthMask && std::memcmp(values, other.values, sizeof(values)) == 0;
}

SwitchMirror& Mirror()
{
    static SwitchMirror mirror;
    return mirror;
}

void MirrorSwitch(uint32_t name, int32_t value)
{
    SwitchMirror& mirror = Mirror();
    // An invalid mirror is not followed, so its switches may be out of date until they are read
    // from GL again.
    if (!mirror.valid)
        return;
    RunSwitches& switches = mirror.switches;
    const uint8_t on = value != 0 ? 1 : 0;
    switch (name) {
    case GL_DEPTH_TEST:
        switches.depthTest = on;
        break;
    case GL_CULL_FACE:
        switches.cullFace = on;
        break;
    case GL_BLEND:
        switches.blend = on;
        break;
    case GL_DEPTH_WRITEMASK:
        switches.depthMask = on;
        break;
    case GL_CULL_FACE_MODE:
        switches.values[4] = value;
        break;
    case GL_FRONT_FACE:
        switches.values[5] = value;
        break;
    case GL_DEPTH_FUNC:
        switches.values[6] = value;
        break;
    default:
        // A switch the mirror has no field for ends it, so that no later draw relies on an
        // incomplete copy.
        mirror.valid = false;
        break;
    }
}

void MirrorBlendFunc(uint32_t source, uint32_t destination)
{
    SwitchMirror& mirror = Mirror();
    if (!mirror.valid)
        return;
    int32_t* values = mirror.switches.values;
    // One pair of factors serves colour and alpha alike: GL_ONE and GL_ZERO fill the first four
    // values as one, zero, one, zero, the layout Read gets from GL.
    values[0] = values[2] = int32_t(source);
    values[1] = values[3] = int32_t(destination);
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

uint64_t PointSpriteDrawCount()
{
    return g_pointSpriteDraws;
}

void NotePointSpriteDraw()
{
    ++g_pointSpriteDraws;
}

} // namespace OpenGL
