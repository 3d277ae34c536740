// The module's OpenGL calls: the error guard, the engine enums' GL constants, state, shader, program, uniform and
// attribute functions, and the plug-in hooks.
#include "API/OpenGL/GLFunctions.h"

#include "API/GUI/Renderer.h"
#include "API/OpenGL/ColourWrites.h"
#include "API/OpenGL/GLCast.h"
#include "API/OpenGL/GLContextState.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/ParticleEffects.h"
#include "API/OpenGL/RFShader.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/Renderer.h"
#include "Base/GuardFailure.h"
#include "Base/Log.h"
#include "Engine/Lua/LuaValues.h"
#include "Platform/GLContext.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace OpenGL {

namespace {

constexpr int32_t kGLInvalid = -1;

uint32_t FromTable(const uint32_t* table, size_t size, int32_t value, uint32_t fallback)
{
    return value >= 0 && size_t(value) < size ? table[value] : fallback;
}

String ErrorText(const char* prefix, GLenum code, const char* callText)
{
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%x", unsigned(code));
    return String(prefix) + hex + callText;
}

// GL is called only with a context current: without one the entry points cannot be resolved.
bool GLReady()
{
    // Merged runs are drawn before any other GL call of the module.
    DrawWaitingRuns();
    if (Platform::GLIsCurrent())
        return true;
    const String text = "No current OpenGL context.";
    QEN::OfferGuardFailure(text);
    QEN::LogError(text);
    return false;
}

// The same for the switches a merged mesh run outlives (depth test, culling, blending and their modes): waiting
// image quads are drawn, a mesh run stays.
bool GLReadyForSwitch()
{
    DrawWaitingImageQuads();
    if (Platform::GLIsCurrent())
        return true;
    return GLReady();
}

bool IsRunSwitch(int32_t capability)
{
    return capability == int32_t(Enum_Cap::E_DEPTH_TEST) || capability == int32_t(Enum_Cap::E_CULL_FACE)
        || capability == int32_t(Enum_Cap::E_BLEND);
}

// The active renderer for the depth-test bookkeeping; a script gets an error while there is none.
Renderer* DepthRenderer()
{
    if (Renderer* renderer = ActiveGLRenderer())
        return renderer;
    QEN::OfferGuardFailure("No active OpenGL renderer.");
    return &CheckedActiveGLRenderer();
}

void CheckLocation(int32_t location, const char* expression)
{
    if (location != kGLInvalid)
        return;
    // Under a script's call into the engine (generated glue and hand-written callers alike, also inside pcall) the
    // failure is that script's Lua error; the engine's own calls stop the process, as a broken invariant does.
    QEN::FailAssertion(expression);
}

// What may have written a depth buffer: depth clears and draws under the depth test (without the test GL writes no
// depth). Draws are counted only while someone reads the count: the test is a query of GL state.
uint64_t g_depthChanges = 0;
bool g_depthWatched = false;

void NoteDrawOnDepth()
{
    if (g_depthWatched && glIsEnabled(GL_DEPTH_TEST))
        ++g_depthChanges;
}

// ---- Draws whose blending changes nothing ----

uint32_t g_activeUnit = 0;
// Whether the module last bound a texture known opaque to unit 0: only then are a draw's other conditions read back.
bool g_opaqueOnFirstUnit = false;

// A draw or clear may write the bound framebuffer's colour texture: its texels are no longer known.
void ForgetDrawTarget()
{
    if (!AnyOpaqueTexture())
        return;
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    if (framebuffer == 0)
        return;
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(
        GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_TEXTURE)
        return;
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(
        GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    NoteOpaqueTexture(uint32_t(name), false);
}

// The bare-texel program writes the texel it samples from unit 0 as it is. Where all of that texture is opaque, the
// normal blend gives the source back unchanged, colour and alpha, so the draw may go unblended, and a software
// rasterizer then need not read the target. Every condition is read back from GL: state set past the module's
// functions never leaves a draw unblended that has to blend.
bool BlendChangesNothing()
{
    if (!g_opaqueOnFirstUnit)
        return false;
    Shader* texel = KeptTexelShader();
    const QEN::StrongPtr<RFShader> format = texel ? texel->RFShader.lock() : QEN::StrongPtr<RFShader>();
    if (!format || format->Handle == 0 || format->UniformTextureDiffuse < 0)
        return false;
    GLint value = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    if (value != format->Handle || !glIsEnabled(GL_BLEND))
        return false;
    struct Wanted {
        GLenum name;
        GLint value;
    };
    static const Wanted kState[] = { { GL_BLEND_SRC_RGB, GL_SRC_ALPHA }, { GL_BLEND_SRC_ALPHA, GL_SRC_ALPHA },
        { GL_BLEND_DST_RGB, GL_ONE_MINUS_SRC_ALPHA }, { GL_BLEND_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA },
        { GL_BLEND_EQUATION_RGB, GL_FUNC_ADD }, { GL_BLEND_EQUATION_ALPHA, GL_FUNC_ADD },
        { GL_ACTIVE_TEXTURE, GL_TEXTURE0 } };
    for (const Wanted& wanted : kState) {
        glGetIntegerv(wanted.name, &value);
        if (value != wanted.value)
            return false;
    }
    glGetUniformiv(GLuint(format->Handle), format->UniformTextureDiffuse, &value);
    if (value != 0)
        return false;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    if (!IsOpaqueTexture(uint32_t(value)))
        return false;
    // A border colour is not among the texels.
    for (const GLenum wrap : { GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T }) {
        glGetTexParameteriv(GL_TEXTURE_2D, wrap, &value);
        if (value == GL_CLAMP_TO_BORDER)
            return false;
    }
    return true;
}

// Blending off for one draw call where it changes nothing, and on again after it.
class UnblendedWhereSame {
public:
    UnblendedWhereSame()
        : m_off(BlendChangesNothing())
    {
        if (!m_off)
            return;
        glDisable(GL_BLEND);
        NoteUnblendedDraw();
    }
    ~UnblendedWhereSame()
    {
        if (m_off)
            glEnable(GL_BLEND);
    }
    UnblendedWhereSame(const UnblendedWhereSame&) = delete;
    UnblendedWhereSame& operator=(const UnblendedWhereSame&) = delete;

private:
    bool m_off;
};

// ---- Draws that place one texel on each pixel ----

// Nearest filtering for one draw call where the caller says each texel lands on one pixel, and the texture's own
// linear filters again after it.
class NearestWhereSame {
public:
    NearestWhereSame()
    {
        if (!TexelsOnPixels())
            return;
        GLint value = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
        if (value != GL_TEXTURE0)
            return;
        GLint texture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        if (texture == 0)
            return;
        for (const GLenum filter : { GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER }) {
            glGetTexParameteriv(GL_TEXTURE_2D, filter, &value);
            if (value != GL_LINEAR)
                return;
        }
        m_switched = true;
        NoteNearestDraw();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    ~NearestWhereSame()
    {
        if (!m_switched)
            return;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    NearestWhereSame(const NearestWhereSame&) = delete;
    NearestWhereSame& operator=(const NearestWhereSame&) = delete;

private:
    bool m_switched = false;
};

} // namespace

uint64_t DepthChangeCount()
{
    g_depthWatched = true;
    return g_depthChanges;
}

// ---- The guard ----

void GLGuardBefore(const char* callText)
{
    GLenum code = glGetError();
    for (int reported = 0; code != GL_NO_ERROR && reported < 10; ++reported) {
        QEN::LogWarning(ErrorText("OpenGL Previous Error #", code, callText));
        code = glGetError();
    }
}

// GL leaves its state as it was on an error, and the values that reach it come from scripts and project files as
// often as from the engine: the call's failure is the running script's Lua error, or a logged Error, and the run goes
// on.
void GLGuardAfter(const char* callText)
{
    GLenum code = glGetError();
    if (code == GL_NO_ERROR)
        return;
    const String text = ErrorText("OpenGL Error #", code, callText);
    QEN::OfferGuardFailure(text);
    QEN::LogError(text);
}

// ---- Enum tables ----

uint32_t GLCap(int32_t value)
{
    static const uint32_t table[] = { GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_DITHER, GL_POLYGON_OFFSET_FILL,
        GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST };
    return FromTable(table, std::size(table), value, 0);
}

uint32_t GLClearMask(int32_t flags)
{
    uint32_t mask = 0;
    if (flags & 1)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & 2)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & 4)
        mask |= GL_STENCIL_BUFFER_BIT;
    return mask;
}

uint32_t GLCullMode(int32_t value)
{
    static const uint32_t table[] = { GL_FRONT, GL_BACK, GL_FRONT_AND_BACK };
    return FromTable(table, std::size(table), value, 0);
}

uint32_t GLFactor(int32_t value)
{
    static const uint32_t table[]
        = { GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
              GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_CONSTANT_COLOR,
              GL_ONE_MINUS_CONSTANT_COLOR, GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA, GL_SRC_ALPHA_SATURATE };
    return FromTable(table, std::size(table), value, GL_ZERO);
}

uint32_t GLFormat(int32_t value)
{
    static const uint32_t table[] = { GL_RED, GL_RED_INTEGER, GL_RG, GL_RG_INTEGER, GL_RGB, GL_RGB_INTEGER, GL_RGBA,
        GL_RGBA_INTEGER, GL_DEPTH_COMPONENT, GL_DEPTH_STENCIL, GL_LUMINANCE_ALPHA, GL_LUMINANCE, GL_ALPHA };
    return FromTable(table, std::size(table), value, 0);
}

uint32_t GLFrontFace(int32_t value)
{
    static const uint32_t table[] = { GL_CCW, GL_CW };
    return FromTable(table, std::size(table), value, 0);
}

uint32_t GLFunc(int32_t value)
{
    static const uint32_t table[]
        = { GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS };
    return FromTable(table, std::size(table), value, 0);
}

uint32_t GLMode(int32_t value)
{
    static const uint32_t table[]
        = { GL_POINTS, GL_LINE_STRIP, GL_LINE_LOOP, GL_LINES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_TRIANGLES };
    return FromTable(table, std::size(table), value, GL_POINTS);
}

uint32_t GLObjectParam(int32_t value)
{
    static const uint32_t table[] = { GL_DELETE_STATUS, GL_LINK_STATUS, GL_VALIDATE_STATUS, GL_INFO_LOG_LENGTH,
        GL_ATTACHED_SHADERS, GL_ACTIVE_ATTRIBUTES, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, GL_ACTIVE_UNIFORMS,
        GL_ACTIVE_UNIFORM_MAX_LENGTH, GL_SHADER_TYPE, GL_COMPILE_STATUS, GL_SHADER_SOURCE_LENGTH };
    return FromTable(table, std::size(table), value, 0);
}

uint32_t GLShaderType(int32_t value)
{
    static const uint32_t table[] = { GL_VERTEX_SHADER, GL_FRAGMENT_SHADER };
    return FromTable(table, std::size(table), value, 0);
}

uint32_t GLTarget(int32_t value)
{
    static const uint32_t table[] = { GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X,
        GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
        GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z };
    return FromTable(table, std::size(table), value, 0);
}

uint32_t GLTest(int32_t value)
{
    static const uint32_t table[]
        = { GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_INCR_WRAP, GL_DECR, GL_DECR_WRAP, GL_INVERT };
    return FromTable(table, std::size(table), value, 0);
}

uint32_t GLTexParameter(int32_t value)
{
    static const uint32_t table[]
        = { GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T };
    return FromTable(table, std::size(table), value, 0);
}

uint32_t GLTexFilter(int32_t value)
{
    static const uint32_t table[] = { GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
        GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR };
    return FromTable(table, std::size(table), value, 0);
}

uint32_t GLTexWrap(int32_t value)
{
    static const uint32_t table[] = { GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, GL_REPEAT };
    return FromTable(table, std::size(table), value, 0);
}

uint32_t GLType(int32_t value)
{
    static const uint32_t table[] = { GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT, GL_UNSIGNED_SHORT_5_6_5,
        GL_UNSIGNED_SHORT_4_4_4_4, GL_UNSIGNED_SHORT_5_5_5_1, GL_FIXED, GL_FLOAT, GL_INT, GL_UNSIGNED_INT };
    return FromTable(table, std::size(table), value, 0);
}

// ---- Plug-in hooks ----

void Func_PluginInit()
{
    GUI::ActiveRenderer = Renderer::Func__New();
}

void Func_PluginTerminate()
{
    ParticleEffects::Current().ReleaseRenderer();
    gParticleRenderer = nullptr;
    GUI::ActiveRenderer = nullptr;
}

// ---- State and drawing ----

void Func_ActiveTexture(int32_t texture)
{
    if (!GLReady())
        return;
    glActiveTexture(GLenum(GL_TEXTURE0 + uint32_t(texture)));
    g_activeUnit = uint32_t(texture);
}

void Func_BindTexture(int32_t target, int32_t texture)
{
    if (!GLReady())
        return;
    glBindTexture(GLTarget(target), GLuint(texture));
    if (g_activeUnit == 0 && GLTarget(target) == GL_TEXTURE_2D)
        g_opaqueOnFirstUnit = IsOpaqueTexture(uint32_t(texture));
}

void Func_BlendFunc(int32_t source, int32_t destination)
{
    if (!GLReadyForSwitch())
        return;
    glBlendFunc(GLFactor(source), GLFactor(destination));
    NoteRunBlendFunc(GLFactor(source), GLFactor(destination));
}

void Func_Clear(int32_t mask)
{
    if (!GLReady())
        return;
    if (mask & 1)
        NoteColourWrite();
    if (mask & 2)
        ++g_depthChanges;
    ForgetDrawTarget();
    GLGuardBefore(": glClear(mask)");
    glClear(GLClearMask(mask));
    GLGuardAfter(": glClear(mask)");
}

void Func_ClearColor(float red, float green, float blue, float alpha)
{
    if (!GLReady())
        return;
    glClearColor(red, green, blue, alpha);
}

void Func_ClearDepth(float depth)
{
    if (!GLReady())
        return;
    glClearDepth(double(depth));
}

void Func_ClearStencil(int32_t value)
{
    if (!GLReady())
        return;
    glClearStencil(value);
}

void Func_ColorMask(int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    if (!GLReady())
        return;
    glColorMask(red != 0, green != 0, blue != 0, alpha != 0);
}

// Its eight integers carry no enum types to convert, so it is left without effect.
void Func_CopyTexImage2D(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { }

void Func_CullFace(int32_t mode)
{
    if (!GLReadyForSwitch())
        return;
    glCullFace(GLCullMode(mode));
    NoteRunSwitch(GL_CULL_FACE_MODE, int32_t(GLCullMode(mode)));
}

void Func_DepthFunc(int32_t function)
{
    if (!GLReadyForSwitch())
        return;
    glDepthFunc(GLFunc(function));
    NoteRunSwitch(GL_DEPTH_FUNC, int32_t(GLFunc(function)));
}

void Func_DepthMask(bool flag)
{
    if (!GLReadyForSwitch())
        return;
    glDepthMask(flag ? GL_TRUE : GL_FALSE);
    NoteRunSwitch(GL_DEPTH_WRITEMASK, flag ? GL_TRUE : GL_FALSE);
}

void Func_DepthRange(float nearValue, float farValue)
{
    if (!GLReady())
        return;
    glDepthRange(double(nearValue), double(farValue));
}

void Func_Disable(int32_t capability)
{
    if (!(IsRunSwitch(capability) ? GLReadyForSwitch() : GLReady()))
        return;
    if (capability == int32_t(Enum_Cap::E_DEPTH_TEST))
        DepthRenderer()->CurrentDepth = false;
    glDisable(GLCap(capability));
    NoteRunSwitch(GLCap(capability), GL_FALSE);
}

namespace {

// Every draw call's bookkeeping around the call itself: what it writes is noted, and the run switches it draws under
// settled for its length.
template <typename Draw> void DrawNoted(Draw&& draw)
{
    if (!GLReady())
        return;
    NoteDrawOnDepth();
    NoteColourWrite();
    ForgetDrawTarget();
    const UnblendedWhereSame unblended;
    const NearestWhereSame nearest;
    draw();
}

} // namespace

void Func_DrawArrays(int32_t mode, int32_t first, int32_t count)
{
    DrawNoted([&] { glDrawArrays(GLMode(mode), first, count); });
}

void DrawRangeElements(Enum_Mode mode, uint32_t low, uint32_t high, int32_t count, Enum_Type type, size_t offset)
{
    DrawNoted([&] {
        glDrawRangeElements(GLMode(int32_t(mode)), low, high, count, GLType(int32_t(type)),
            reinterpret_cast<const void*>(uintptr_t(offset)));
    });
}

void Func_DrawElements(int32_t mode, int32_t count, int32_t type, const void* indices)
{
    DrawNoted([&] { glDrawElements(GLMode(mode), count, GLType(type), indices); });
}

void Func_Enable(int32_t capability)
{
    if (!(IsRunSwitch(capability) ? GLReadyForSwitch() : GLReady()))
        return;
    if (capability == int32_t(Enum_Cap::E_DEPTH_TEST))
        DepthRenderer()->CurrentDepth = true;
    glEnable(GLCap(capability));
    NoteRunSwitch(GLCap(capability), GL_TRUE);
}

void Func_FrontFace(int32_t mode)
{
    if (!GLReadyForSwitch())
        return;
    glFrontFace(GLFrontFace(mode));
    NoteRunSwitch(GL_FRONT_FACE, int32_t(GLFrontFace(mode)));
}

// Always no error, and OpenGL is not asked: reading its queue would empty it, and the next checked call could no longer
// report what an earlier call left there.
int32_t Func_GetError()
{
    return int32_t(Enum_Error::E_NO_ERROR);
}

void Func_StencilFunc(int32_t function, int32_t reference, int32_t mask)
{
    if (!GLReady())
        return;
    glStencilFunc(GLFunc(function), reference, GLuint(mask));
}

void Func_StencilMask(int32_t mask)
{
    if (!GLReady())
        return;
    glStencilMask(GLuint(mask));
}

void Func_StencilOp(int32_t fail, int32_t depthFail, int32_t depthPass)
{
    if (!GLReady())
        return;
    glStencilOp(GLTest(fail), GLTest(depthFail), GLTest(depthPass));
}

void Func_Viewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!GLReady())
        return;
    glViewport(x, y, width, height);
}

// ---- Shaders and programs ----

int32_t Func_CreateShader(int32_t type)
{
    if (!GLReady())
        return 0;
    const auto result = int32_t(glCreateShader(GLShaderType(type)));
    return result;
}

void Func_ShaderSource(int32_t shader, int32_t count, const String& source)
{
    if (!GLReady())
        return;
    // Only one text exists: GL is never asked to read more than that one.
    (void)count;
    const char* pointer = source.c_str();
    GLGuardBefore(": glShaderSource(Shader, Count, &ptr, nullptr)");
    glShaderSource(GLuint(shader), 1, &pointer, nullptr);
    GLGuardAfter(": glShaderSource(Shader, Count, &ptr, nullptr)");
}

void Func_CompileShader(int32_t shader)
{
    if (!GLReady())
        return;
    GLGuardBefore(": glCompileShader(Shader)");
    glCompileShader(GLuint(shader));
    GLGuardAfter(": glCompileShader(Shader)");
}

void Func_GetShaderiv(int32_t shader, int32_t parameter, int32_t* value)
{
    if (!GLReady())
        return;
    GLGuardBefore(": glGetShaderiv(Shader, e, Params)");
    glGetShaderiv(GLuint(shader), GLObjectParam(parameter), value);
    GLGuardAfter(": glGetShaderiv(Shader, e, Params)");
}

String Func_GetShaderInfoLog(int32_t shader)
{
    if (!GLReady())
        return {};
    GLint length = 0;
    GLGuardBefore(": glGetShaderiv(Shader, GL_INFO_LOG_LENGTH, &length)");
    glGetShaderiv(GLuint(shader), GL_INFO_LOG_LENGTH, &length);
    GLGuardAfter(": glGetShaderiv(Shader, GL_INFO_LOG_LENGTH, &length)");
    if (length <= 0)
        return {};
    std::vector<char> log(size_t(length), '\0');
    GLsizei written = 0;
    GLGuardBefore(": glGetShaderInfoLog(Shader, length, &length, &log[0])");
    glGetShaderInfoLog(GLuint(shader), length, &written, log.data());
    GLGuardAfter(": glGetShaderInfoLog(Shader, length, &length, &log[0])");
    // The count written leaves out the terminating zero.
    return String(log.data(), size_t(std::clamp<GLsizei>(written, 0, length)));
}

int32_t Func_CreateProgram()
{
    if (!GLReady())
        return 0;
    const auto result = int32_t(glCreateProgram());
    return result;
}

void Func_AttachShader(int32_t program, int32_t shader)
{
    if (!GLReady())
        return;
    glAttachShader(GLuint(program), GLuint(shader));
}

void Func_LinkProgram(int32_t program)
{
    if (!GLReady())
        return;
    GLGuardBefore(": glLinkProgram(Program)");
    glLinkProgram(GLuint(program));
    GLGuardAfter(": glLinkProgram(Program)");
}

void Func_GetProgramiv(int32_t program, int32_t parameter, int32_t* value)
{
    if (!GLReady())
        return;
    GLGuardBefore(": glGetProgramiv(Program, e, Params)");
    glGetProgramiv(GLuint(program), GLObjectParam(parameter), value);
    GLGuardAfter(": glGetProgramiv(Program, e, Params)");
}

String Func_GetProgramInfoLog(int32_t program)
{
    if (!GLReady())
        return {};
    GLint length = 0;
    GLGuardBefore(": glGetProgramiv(Program, GL_INFO_LOG_LENGTH, &length)");
    glGetProgramiv(GLuint(program), GL_INFO_LOG_LENGTH, &length);
    GLGuardAfter(": glGetProgramiv(Program, GL_INFO_LOG_LENGTH, &length)");
    if (length <= 0)
        return {};
    std::vector<char> log(size_t(length), '\0');
    GLsizei written = 0;
    GLGuardBefore(": glGetProgramInfoLog(Program, length, &length, &log[0])");
    glGetProgramInfoLog(GLuint(program), length, &written, log.data());
    GLGuardAfter(": glGetProgramInfoLog(Program, length, &length, &log[0])");
    return String(log.data(), size_t(std::clamp<GLsizei>(written, 0, length)));
}

void Func_UseProgram(int32_t program)
{
    if (!GLReady())
        return;
    glUseProgram(GLuint(program));
}

void Func_ValidateProgram(int32_t program)
{
    if (!GLReady())
        return;
    glValidateProgram(GLuint(program));
}

void Func_DeleteShader(int32_t shader)
{
    if (!GLReady())
        return;
    GLGuardBefore(": glDeleteShader(Shader)");
    glDeleteShader(GLuint(shader));
    GLGuardAfter(": glDeleteShader(Shader)");
}

void Func_DeleteProgram(int32_t program)
{
    if (!GLReady())
        return;
    GLGuardBefore(": glDeleteProgram(Program)");
    glDeleteProgram(GLuint(program));
    GLGuardAfter(": glDeleteProgram(Program)");
}

int32_t Func_GetAttribLocation(int32_t program, const String& name)
{
    if (!GLReady())
        return kGLInvalid;
    const auto result = int32_t(glGetAttribLocation(GLuint(program), name.c_str()));
    return result;
}

int32_t Func_GetUniformLocation(int32_t program, const String& name)
{
    if (!GLReady())
        return kGLInvalid;
    const auto result = int32_t(glGetUniformLocation(GLuint(program), name.c_str()));
    return result;
}

// ---- Uniforms and attributes: the "not found" location is refused ----

void Func_Uniform1f(int32_t location, float value)
{
    CheckLocation(location, "Location != INVALID");
    if (!GLReady())
        return;
    glUniform1f(location, value);
}

void Func_Uniform1i(int32_t location, int32_t value)
{
    CheckLocation(location, "Location != INVALID");
    if (!GLReady())
        return;
    glUniform1i(location, value);
}

void Func_Uniform2fv(int32_t location, int32_t count, const float* values)
{
    CheckLocation(location, "Location != INVALID");
    if (!GLReady())
        return;
    glUniform2fv(location, count, values);
}

void Func_Uniform3fv(int32_t location, int32_t count, const float* values)
{
    CheckLocation(location, "Location != INVALID");
    if (!GLReady())
        return;
    glUniform3fv(location, count, values);
}

void Func_Uniform4fv(int32_t location, int32_t count, const float* values)
{
    CheckLocation(location, "Location != INVALID");
    if (!GLReady())
        return;
    glUniform4fv(location, count, values);
}

void Func_UniformMatrix4fv(int32_t location, int32_t count, bool transpose, const float* values)
{
    CheckLocation(location, "Location != INVALID");
    if (!GLReady())
        return;
    glUniformMatrix4fv(location, count, transpose ? GL_TRUE : GL_FALSE, values);
}

void Func_VertexAttribPointer(
    int32_t index, int32_t size, int32_t type, bool normalized, int32_t stride, const void* pointer)
{
    CheckLocation(index, "Index != INVALID");
    if (!GLReady())
        return;
    glVertexAttribPointer(GLuint(index), size, GLType(type), normalized ? GL_TRUE : GL_FALSE, stride, pointer);
}

void Func_EnableVertexAttribArray(int32_t index)
{
    if (!GLReady())
        return;
    glEnableVertexAttribArray(GLuint(index));
}

void Func_DisableVertexAttribArray(int32_t index)
{
    if (!GLReady())
        return;
    glDisableVertexAttribArray(GLuint(index));
}

} // namespace OpenGL
