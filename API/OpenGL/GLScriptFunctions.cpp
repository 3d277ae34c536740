// The Lua callers of the module functions whose script form differs from the native's, which the generated glue
// cannot give: the uniform setters pass over location -1 (a uniform the program does not use) where the native
// asserts, and DeleteTextures takes its names as a table. A shader's Permutate is here too: it takes its defines as a
// table. A GL error a script's call raises is that script's Lua error, through the engine's guard around every call.
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/Shader.h"
#include "API/Root/resources/Image.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/Color.h"
#include "Base/InternedString.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/GlueLua.h"
#include "Engine/Lua/LuaValues.h"
#include "Engine/Lua/ReferenceNames.h"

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
        QEN::LuaRaise(state,
            "OpenGL::DeleteTextures: the texture names must be a table."
                + QEN::ReferenceCallNote("OpenGL::DeleteTextures"));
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
            QEN::LuaRaise(state,
                "OpenGL::DeleteTextures: texture name " + std::to_string(i) + " is not an integer."
                    + QEN::ReferenceCallNote("OpenGL::DeleteTextures"));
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
                QEN::LuaRaise(state,
                    "OpenGL::Shader::Permutate: define names must be strings."
                        + QEN::ReferenceCallNote("OpenGL::Shader::Permutate"));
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
        { "OpenGL.DeleteTextures", &LuaDeleteTextures },
        { "OpenGL.Uniform1f", kCallUniform1f },
        { "OpenGL.Uniform1i", kCallUniform1i },
        { "OpenGL.Shader.Permutate", &LuaShaderPermutate },
    };
    for (const auto& entry : callers)
        Install(entry.uri, entry.caller);
}

} // namespace OpenGL
