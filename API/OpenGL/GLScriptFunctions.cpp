// The Lua callers of the module functions; a GL error a script's call raises is that script's Lua error, through
// the engine's guard around every call from a script. Also where scripts get a safer form: uniform setters pass
// over location -1 as GL does, and DeleteTextures takes a table of names. A shader's Permutate is here too: it takes
// its defines as a table.
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/Shader.h"
#include "API/Root/resources/Image.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/Color.h"
#include "Base/InternedString.h"
#include "Engine/ApiBuilder.h"
#include "Engine/GlueLua.h"
#include "Engine/LuaValues.h"

#include <lua.h>

#include <vector>

namespace OpenGL {

namespace {

template <class Adaptor, class Name, int Required, class... Args> constexpr Root::APINode::LuaCallerType Scripted()
{
    constexpr Root::APINode::LuaCallerType inner
        = QEN::Glue::LuaCaller<QEN::Glue::ModuleScope, Adaptor, Name, false, Required, Args...>();
    static_assert(inner != nullptr, "a module function's arguments or result do not convert");
    return inner;
}

template <class Adaptor, class Name, int Required, class... Args>
constexpr Root::APINode::LuaCallerType kScripted = Scripted<Adaptor, Name, Required, Args...>();

#define QEN_GL_SCRIPT(Function, ...)                                                                                   \
    QEN_GLUE_FREE_FUNCTION(Adaptor##Function, OpenGL::Func_##Function)                                                 \
    QEN_GLUE_NAME(Name##Function, "OpenGL::" #Function)                                                                \
    constexpr Root::APINode::LuaCallerType kCall##Function = kScripted<Adaptor##Function, Name##Function, __VA_ARGS__>;

QEN_GL_SCRIPT(ActiveTexture, 1, int32_t)
QEN_GL_SCRIPT(AttachShader, 2, int32_t, int32_t)
QEN_GL_SCRIPT(BindTexture, 2, int32_t, int32_t)
QEN_GL_SCRIPT(BlendFunc, 2, int32_t, int32_t)
QEN_GL_SCRIPT(Clear, 1, int32_t)
QEN_GL_SCRIPT(ClearColor, 4, float, float, float, float)
QEN_GL_SCRIPT(ClearDepth, 1, float)
QEN_GL_SCRIPT(ClearStencil, 1, int32_t)
QEN_GL_SCRIPT(ColorMask, 4, int32_t, int32_t, int32_t, int32_t)
QEN_GL_SCRIPT(CompileShader, 1, int32_t)
QEN_GL_SCRIPT(CopyTexImage2D, 8, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
QEN_GL_SCRIPT(CreateProgram, 0)
QEN_GL_SCRIPT(CreateShader, 1, int32_t)
QEN_GL_SCRIPT(CreateTexture, 3, int32_t, int32_t, int32_t, bool, Root::Color)
QEN_GL_SCRIPT(CullFace, 1, int32_t)
QEN_GL_SCRIPT(DeleteProgram, 1, int32_t)
QEN_GL_SCRIPT(DeleteShader, 1, int32_t)
QEN_GL_SCRIPT(DepthFunc, 1, int32_t)
QEN_GL_SCRIPT(DepthMask, 1, bool)
QEN_GL_SCRIPT(DepthRange, 2, float, float)
QEN_GL_SCRIPT(Disable, 1, int32_t)
QEN_GL_SCRIPT(DisableVertexAttribArray, 1, int32_t)
QEN_GL_SCRIPT(DrawArrays, 3, int32_t, int32_t, int32_t)
QEN_GL_SCRIPT(Enable, 1, int32_t)
QEN_GL_SCRIPT(EnableVertexAttribArray, 1, int32_t)
QEN_GL_SCRIPT(FrontFace, 1, int32_t)
QEN_GL_SCRIPT(GetAttribLocation, 2, int32_t, String)
QEN_GL_SCRIPT(GetError, 0)
QEN_GL_SCRIPT(GetProgramInfoLog, 1, int32_t)
QEN_GL_SCRIPT(GetShaderInfoLog, 1, int32_t)
QEN_GL_SCRIPT(GetUniformLocation, 2, int32_t, String)
QEN_GL_SCRIPT(LinkProgram, 1, int32_t)
QEN_GL_SCRIPT(ShaderSource, 3, int32_t, int32_t, String)
QEN_GL_SCRIPT(StencilFunc, 3, int32_t, int32_t, int32_t)
QEN_GL_SCRIPT(StencilMask, 1, int32_t)
QEN_GL_SCRIPT(StencilOp, 3, int32_t, int32_t, int32_t)
QEN_GL_SCRIPT(TexParameteri, 3, int32_t, int32_t, int32_t)
QEN_GL_SCRIPT(UseProgram, 1, int32_t)
QEN_GL_SCRIPT(ValidateProgram, 1, int32_t)
QEN_GL_SCRIPT(Viewport, 4, int32_t, int32_t, int32_t, int32_t)

#undef QEN_GL_SCRIPT

// Location -1 is what GL gives for a uniform the program does not use; GL itself ignores it, and so do scripts.
void ScriptUniform1f(int32_t location, float value)
{
    if (location != -1)
        Func_Uniform1f(location, value);
}

void ScriptUniform1i(int32_t location, int32_t value)
{
    if (location != -1)
        Func_Uniform1i(location, value);
}

QEN_GLUE_FREE_FUNCTION(AdaptorUniform1f, ScriptUniform1f)
QEN_GLUE_NAME(NameUniform1f, "OpenGL::Uniform1f")
constexpr Root::APINode::LuaCallerType kCallUniform1f = kScripted<AdaptorUniform1f, NameUniform1f, 2, int32_t, float>;
QEN_GLUE_FREE_FUNCTION(AdaptorUniform1i, ScriptUniform1i)
QEN_GLUE_NAME(NameUniform1i, "OpenGL::Uniform1i")
constexpr Root::APINode::LuaCallerType kCallUniform1i = kScripted<AdaptorUniform1i, NameUniform1i, 2, int32_t, int32_t>;

// The names come as a table; the count never reaches past it.
int LuaDeleteTextures(lua_State* state, void*)
{
    QEN::Glue::CheckLuaArguments(state, "OpenGL::DeleteTextures", false, 2, 2);
    const int64_t count = QEN::LuaReadInteger(state, -2);
    if (!lua_istable(state, -1))
        QEN::LuaRaise(state, "OpenGL::DeleteTextures: the texture names must be a table.");
    const auto length = int64_t(lua_rawlen(state, -1));
    const int64_t used = std::clamp<int64_t>(count, 0, length);
    std::vector<uint32_t> names;
    names.reserve(size_t(used));
    for (int64_t i = 1; i <= used; ++i) {
        lua_rawgeti(state, -1, lua_Integer(i));
        int valid = 0;
        const lua_Integer name = lua_tointegerx(state, -1, &valid);
        lua_pop(state, 1);
        if (!valid)
            QEN::LuaRaise(state, "OpenGL::DeleteTextures: texture name " + std::to_string(i) + " is not an integer.");
        names.push_back(uint32_t(name));
    }
    if (!names.empty())
        Func_DeleteTextures(int32_t(names.size()), names.data());
    return 0;
}

// The defines come as a map or as a table of names to values ({ GFX_TEXTURE = true }), the form scripts can write.
int LuaShaderPermutate(lua_State* state, void* self)
{
    QEN::Glue::CheckLuaArguments(state, "OpenGL::Shader::Permutate", true, 1, 1);
    Shader* shader = QEN::Glue::SelfAs<Shader>(self);
    Root::MapSymbolVariant defines;
    if (lua_istable(state, -1)) {
        lua_pushnil(state);
        while (lua_next(state, -2) != 0) {
            if (lua_type(state, -2) != LUA_TSTRING)
                QEN::LuaRaise(state, "OpenGL::Shader::Permutate: define names must be strings.");
            const String name = lua_tostring(state, -2);
            defines.Set(QEN::InternString(name).index, QEN::LuaReadVariant(state, -1));
            lua_pop(state, 1);
        }
    } else {
        defines = QEN::Glue::LuaValue<Root::MapSymbolVariant>::Read(state, -1);
    }
    QEN::Glue::LuaValue<QEN::StrongPtr<Shader>>::Push(state, shader->Func_Permutate(defines));
    return 1;
}

void Install(const char* uri, Root::APINode::LuaCallerType caller)
{
    if (QEN::StrongPtr<Root::APINode> node = QEN::gAPI->Find(uri))
        node->LuaCaller = caller;
}

} // namespace

void RegisterScriptFunctions()
{
    if (!QEN::gAPI)
        return;
    const struct {
        const char* uri;
        Root::APINode::LuaCallerType caller;
    } callers[] = {
        { "OpenGL.ActiveTexture", kCallActiveTexture },
        { "OpenGL.AttachShader", kCallAttachShader },
        { "OpenGL.BindTexture", kCallBindTexture },
        { "OpenGL.BlendFunc", kCallBlendFunc },
        { "OpenGL.Clear", kCallClear },
        { "OpenGL.ClearColor", kCallClearColor },
        { "OpenGL.ClearDepth", kCallClearDepth },
        { "OpenGL.ClearStencil", kCallClearStencil },
        { "OpenGL.ColorMask", kCallColorMask },
        { "OpenGL.CompileShader", kCallCompileShader },
        { "OpenGL.CopyTexImage2D", kCallCopyTexImage2D },
        { "OpenGL.CreateProgram", kCallCreateProgram },
        { "OpenGL.CreateShader", kCallCreateShader },
        { "OpenGL.CreateTexture", kCallCreateTexture },
        { "OpenGL.CullFace", kCallCullFace },
        { "OpenGL.DeleteProgram", kCallDeleteProgram },
        { "OpenGL.DeleteShader", kCallDeleteShader },
        { "OpenGL.DeleteTextures", &LuaDeleteTextures },
        { "OpenGL.DepthFunc", kCallDepthFunc },
        { "OpenGL.DepthMask", kCallDepthMask },
        { "OpenGL.DepthRange", kCallDepthRange },
        { "OpenGL.Disable", kCallDisable },
        { "OpenGL.DisableVertexAttribArray", kCallDisableVertexAttribArray },
        { "OpenGL.DrawArrays", kCallDrawArrays },
        { "OpenGL.Enable", kCallEnable },
        { "OpenGL.EnableVertexAttribArray", kCallEnableVertexAttribArray },
        { "OpenGL.FrontFace", kCallFrontFace },
        { "OpenGL.GetAttribLocation", kCallGetAttribLocation },
        { "OpenGL.GetError", kCallGetError },
        { "OpenGL.GetProgramInfoLog", kCallGetProgramInfoLog },
        { "OpenGL.GetShaderInfoLog", kCallGetShaderInfoLog },
        { "OpenGL.GetUniformLocation", kCallGetUniformLocation },
        { "OpenGL.LinkProgram", kCallLinkProgram },
        { "OpenGL.ShaderSource", kCallShaderSource },
        { "OpenGL.StencilFunc", kCallStencilFunc },
        { "OpenGL.StencilMask", kCallStencilMask },
        { "OpenGL.StencilOp", kCallStencilOp },
        { "OpenGL.TexParameteri", kCallTexParameteri },
        { "OpenGL.Uniform1f", kCallUniform1f },
        { "OpenGL.Uniform1i", kCallUniform1i },
        { "OpenGL.UseProgram", kCallUseProgram },
        { "OpenGL.ValidateProgram", kCallValidateProgram },
        { "OpenGL.Viewport", kCallViewport },
        { "OpenGL.Shader.Permutate", &LuaShaderPermutate },
    };
    for (const auto& entry : callers)
        Install(entry.uri, entry.caller);
}

} // namespace OpenGL
