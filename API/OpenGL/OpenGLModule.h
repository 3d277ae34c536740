// Registration of the OpenGL module: its types and its member callers.
#pragma once

#include "API/Root/resources/Image.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/Vector2.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Engine/TypeRows.h"

#include <cstdint>

struct lua_State;

namespace Root {
class APINode;
class Font;
} // namespace Root

namespace OpenGL {

// The shapes the generated type rows bind with.
using QEN::BindCreatable;
using QEN::BindPlain;
using QEN::TypeRow;

// The module's type table, generated from the description in its order.
const TypeRow* TypeRows(size_t& count);

void RegisterTypes();
void RegisterMembers();
// Gives the shader type node its resource look-up; the member registration runs it right after the look-up of
// "OpenGL.Shader.Finish", so before the record of "OpenGL.Shader.FindURI".
void RegisterShaderURI(const QEN::StrongPtr<Root::APINode>& finish);
// Installs the hand-written Lua callers of the module functions; runs before the generated registration.
void RegisterScriptFunctions();

// ---- The module functions. Engine enum values arrive as their integer index; a value outside its table takes the
// table's fallback. Guarded calls report queued GL errors as warnings and stop on their own error, unless a
// script made the call: then the error is a Lua error. ----

// The particle-effect renderer: there is no effect library here, so it stays null; the hooks keep its place.
inline void* gParticleRenderer = nullptr;

void Func_PluginInit();
void Func_PluginTerminate();

void Func_ActiveTexture(int32_t texture);
void Func_AttachShader(int32_t program, int32_t shader);
void Func_BindTexture(int32_t target, int32_t texture);
void Func_BlendFunc(int32_t source, int32_t destination);
void Func_Clear(int32_t mask);
void Func_ClearColor(float red, float green, float blue, float alpha);
void Func_ClearDepth(float depth);
void Func_ClearStencil(int32_t value);
void Func_ColorMask(int32_t red, int32_t green, int32_t blue, int32_t alpha);
void Func_CompileShader(int32_t shader);
void Func_CopyTexImage2D(int32_t target, int32_t level, int32_t internalFormat, int32_t x, int32_t y, int32_t width,
    int32_t height, int32_t border);
int32_t Func_CreateProgram();
int32_t Func_CreateShader(int32_t type);
QEN::StrongPtr<Root::Image> Func_CreateTexture(int32_t width, int32_t height, int32_t format, bool clear = false,
    const Root::Color& clearColor = Root::Color(255, 255, 255, 255));
void Func_CullFace(int32_t mode);
void Func_DeleteProgram(int32_t program);
void Func_DeleteShader(int32_t shader);
void Func_DeleteTextures(int32_t count, const uint32_t* textures);
void Func_DepthFunc(int32_t function);
void Func_DepthMask(bool flag);
void Func_DepthRange(float nearValue, float farValue);
void Func_Disable(int32_t capability);
void Func_DisableVertexAttribArray(int32_t index);
void Func_DrawArrays(int32_t mode, int32_t first, int32_t count);
void Func_DrawElements(int32_t mode, int32_t count, int32_t type, const void* indices);
void Func_Enable(int32_t capability);
void Func_EnableVertexAttribArray(int32_t index);
void Func_FrontFace(int32_t mode);
void Func_GenTextures(int32_t count, uint32_t* textures);
// Text measuring (RenderContextText.cpp): the widest line's width and the height of all lines, wrapped at the width
// (0: no wrapping); scale multiplies advances (X) and the line height (Y). An empty font is the default font.
Root::Vector2 Func_GetTextDimensions(const String& text, QEN::StrongPtr<Root::Font> font, float wrapWidth = 0.0f,
    const Root::Vector2& scale = Root::Vector2(1.0f, 1.0f), float lineFactor = 1.0f, float advanceFactor = 1.0f);
int32_t Func_GetAttribLocation(int32_t program, const String& name);
int32_t Func_GetError();
String Func_GetProgramInfoLog(int32_t program);
void Func_GetProgramiv(int32_t program, int32_t parameter, int32_t* value);
String Func_GetShaderInfoLog(int32_t shader);
void Func_GetShaderiv(int32_t shader, int32_t parameter, int32_t* value);
int32_t Func_GetUniformLocation(int32_t program, const String& name);
void Func_LinkProgram(int32_t program);
void Func_ShaderSource(int32_t shader, int32_t count, const String& source);
void Func_StencilFunc(int32_t function, int32_t reference, int32_t mask);
void Func_StencilMask(int32_t mask);
void Func_StencilOp(int32_t fail, int32_t depthFail, int32_t depthPass);
int32_t Func_TexImage2D(int32_t target, int32_t level, int32_t internalFormat, int32_t width, int32_t height,
    int32_t border, int32_t pixelFormat, int32_t type, const void* pixels);
void Func_TexParameteri(int32_t target, int32_t parameter, int32_t value);
void Func_Uniform1f(int32_t location, float value);
void Func_Uniform1i(int32_t location, int32_t value);
void Func_Uniform2fv(int32_t location, int32_t count, const float* values);
void Func_Uniform3fv(int32_t location, int32_t count, const float* values);
void Func_Uniform4fv(int32_t location, int32_t count, const float* values);
void Func_UniformMatrix4fv(int32_t location, int32_t count, bool transpose, const float* values);
void Func_UseProgram(int32_t program);
void Func_ValidateProgram(int32_t program);
void Func_VertexAttribPointer(
    int32_t index, int32_t size, int32_t type, bool normalized, int32_t stride, const void* pointer);
void Func_Viewport(int32_t x, int32_t y, int32_t width, int32_t height);

// Moves whenever a module function may have written the depth buffer of the bound framebuffer: a clear of depth, or a
// draw with the depth test on. Counted from the first call on.
uint64_t DepthChangeCount();

// The GL constant of an engine enum value, with each table's fallback.
uint32_t GLCap(int32_t value);
uint32_t GLClearMask(int32_t flags);
uint32_t GLCullMode(int32_t value);
uint32_t GLFactor(int32_t value);
uint32_t GLFormat(int32_t value);
uint32_t GLFrontFace(int32_t value);
uint32_t GLFunc(int32_t value);
uint32_t GLMode(int32_t value);
uint32_t GLObjectParam(int32_t value);
uint32_t GLShaderType(int32_t value);
uint32_t GLTarget(int32_t value);
uint32_t GLTest(int32_t value);
uint32_t GLTexParameter(int32_t value);
uint32_t GLTexFilter(int32_t value);
uint32_t GLTexWrap(int32_t value);
uint32_t GLType(int32_t value);

// The error guard: logs up to ten queued errors as warnings naming the call; then, after the call, its own error.
void GLGuardBefore(const char* callText);
void GLGuardAfter(const char* callText);

} // namespace OpenGL
