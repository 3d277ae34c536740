// Script variables from Lua: globals by name, instance and static variables, and the accessor over a variant.
#include "API/Root/APINode.h"
#include "API/Root/InstanceModel.h"
#include "API/Root/Variant.h"
#include "Base/Abstract.h"
#include "Base/Assert.h"
#include "Base/InstanceMeta.h"
#include "Base/Log.h"
#include "Engine/Engine.h"
#include "Engine/LuaInternal.h"
#include "Engine/ScriptContext.h"

namespace QEN {

namespace {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeGeneratedFlags;
using Root::Variant;

void LogError(const String& text)
{
    Log(Root::Enum_LogProcess::E_Engine, Root::Enum_LogLevel::E_Error, text);
}

// The running context's own engine comes first. gEngine serves calls made with no context, or with
// one that has no engine. The result can still be null, so the caller tests it.
Engine* ContextEngine(ScriptContext* context)
{
    return context && context->mEngine ? context->mEngine : gEngine;
}

} // namespace

// The places are searched from the nearest outwards: the context's locals, then the instance
// variables of its mThis, then the engine's scope of the given name. The first hit wins, so a
// local "x" hides a global "x". The result points at the stored variant itself, not at a copy; a
// miss is logged and gives null.
Variant* LuaFindVariable(lua_State* state, const String& scope, const String& name, bool searchContext)
{
    ScriptContext* context = LuaRunningContext(state);
    if (searchContext && context) {
        if (const Variant* local = context->FindLocal(name))
            return const_cast<Variant*>(local);
        if (context->mThis && context->mThis->mMeta) {
            if (const Variant* value = Root::FindInstanceValue(*context->mThis->mMeta, name))
                return const_cast<Variant*>(value);
        }
    }
    Engine* engine = ContextEngine(context);
    if (engine) {
        InstanceMeta& meta = engine->GetScope(scope);
        if (const Variant* value = Root::FindInstanceValue(meta, name))
            return const_cast<Variant*>(value);
    }
    LogError("Variable does not exist: " + name);
    return nullptr;
}

// The arguments choose among three cases: no node means a global by name, a node with an instance
// means that instance's variable, and a node alone means a static variable. The result is the
// number of values left for Lua.
int LuaAccessVariable(
    lua_State* state, const StrongPtr<APINode>& node, Abstract* instance, uint32_t kind, const String& global)
{
    ScriptContext* context = LuaRunningContext(state);
    if (!node) {
        if (instance)
            FailAssertion("!instance");
        const String scope = "App";
        if (Variant* variable = LuaFindVariable(state, scope, global, true))
            return LuaArrayAccessor(state, kind, *variable);
        if (context && context->mPause)
            return 0;
        // The key must be on top of the stack here. The stack goes from [key] to [key, globals],
        // [key, globals, key], [key, globals, value] and at last [key, value], whose top is the
        // one result. The raw read runs no metamethod of the globals table.
        lua_pushglobaltable(state);
        lua_pushvalue(state, -2);
        lua_rawget(state, -2);
        lua_remove(state, -2);
        if (lua_isnil(state, -1))
            LogError("Variable does not exist: " + global);
        return 1;
    }
    if (!global.empty())
        FailAssertion("global.empty()");
    // Any one of these bits is enough; the assertion fails only for a node that has none of them.
    const uint32_t variableFlags = uint32_t(Enum_APINodeGeneratedFlags::E_instance)
        | uint32_t(Enum_APINodeGeneratedFlags::E_user) | uint32_t(Enum_APINodeGeneratedFlags::E_resource);
    if ((uint32_t(node->GeneratedFlags) & variableFlags) == 0)
        FailAssertion("node->Get_GeneratedFlags()&(Root::Enum_APINodeGeneratedFlags::E_instance|Root::Enum_"
                      "APINodeGeneratedFlags::E_user|Root::Enum_APINodeGeneratedFlags::E_resource)");
    if (instance) {
        if (!instance->mMeta)
            FailAssertion("meta");
        Variant& entry = Root::InstanceValue(*instance->mMeta, node->Name);
        // A getter on a plain value first refreshes the stored entry from the instance's member,
        // so the accessor sees the current value. An array entry is used as it stands, and other
        // kinds skip the refresh.
        if (kind == uint32_t(Enum_APINodeGeneratedFlags::E_getter) && !entry.Get_IsArray())
            entry = Root::GetMemberValue(*instance->mMeta, instance, node);
        return LuaArrayAccessor(state, kind, entry);
    }
    // Static variables are stored under a dotted path, so "A::B" is looked up as "A.B". The
    // context is not searched, so a local of the same name cannot take the variable's place.
    const String path = LuaReplace(node->Func_GetIdentifierPath(false), "::", ".");
    Variant* variable = LuaFindVariable(state, node->Get_PluginIdentifier(), path, false);
    if (!variable)
        return 0;
    return LuaArrayAccessor(state, kind, *variable);
}

} // namespace QEN
