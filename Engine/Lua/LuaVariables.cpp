// Script variables from Lua: globals by name, instance and static variables, and the accessor over a variant.
#include "API/Root/project/Project.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/UnloadedResource.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/InstanceSerialize.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/Abstract.h"
#include "Base/Assert.h"
#include "Base/InstanceMeta.h"
#include "Base/Log.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/Lua/ScriptRunner.h"

namespace QEN {

namespace {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeGeneratedFlags;
using Root::Variant;

Engine* ContextEngine(ScriptContext* context)
{
    return context && context->mEngine ? context->mEngine : gEngine;
}

// The scope of global names: a plug-in project's own variables inside its scripts, else the application's.

bool HoldsPlaceholder(const Variant& value)
{
    if (!value.IsPointer())
        return false;
    StrongPtr<APINode> type = value.Get_Type();
    StrongPtr<APINode> placeholderType = Root::NodeOf(Root::UnloadedResource::sType);
    return type && placeholderType && type->Func_IsA(placeholderType);
}

const Variant* LiveObject(Engine& engine, const Root::ObjectResource& resource);

// The load of the placeholder's resource has ended: its object went into the resource's variable, or there is none.
bool ResourceLoadEnded(const StrongPtr<Abstract>& placeholder)
{
    const auto* unloaded = dynamic_cast<const Root::UnloadedResource*>(placeholder.Ptr());
    const StrongPtr<Root::ObjectResource> resource = unloaded ? unloaded->Resource.lock() : nullptr;
    Engine* engine = gEngine;
    return !resource || !engine || !engine->IsLoadingResource(placeholder) || !resource->Object
        || LiveObject(*engine, *resource);
}

// The run waits for the resource: its coroutine is suspended here until the load has ended, and the access is made
// again on resume. Outside a run the pause is raised.
Variant* PauseForResource(lua_State* state, ScriptContext& context, const StrongPtr<Abstract>& placeholder)
{
    LuaSuspendUntilReady(state, context, &ResourceLoadEnded, placeholder);
    lua_pushliteral(state, "Waiting on resource.");
    LuaThrowTop();
    return nullptr;
}

// The resource's object once it has started: the value of the resource's own variable when that holds no
// placeholder any more.
const Variant* LiveObject(Engine& engine, const Root::ObjectResource& resource)
{
    String scope = "App";
    if (StrongPtr<Root::Project> project = resource.Project.lock(); project && project->AppNode)
        scope = project->AppNode->Name;
    const Variant* value = Root::FindInstanceValue(engine.GetScope(scope), resource.Get_AppNodeIdentifier());
    if (!value || !value->IsPointer() || HoldsPlaceholder(*value) || !value->Get_Pointer())
        return nullptr;
    return value;
}

// The variable holds the placeholder of an object resource: the resource is loaded and the run waits for it.
// Null when no object can come of it now.
Variant* LoadOnDemand(
    lua_State* state, ScriptContext* context, Engine& engine, const String& scope, const String& name, Variant& entry)
{
    const Root::Enum_SystemState systemState = Root::SystemInfo::State;
    const bool hybrid = systemState == Root::Enum_SystemState::E_Hybrid;
    if (systemState != Root::Enum_SystemState::E_Running && !hybrid) {
        LogWarning("Cannot load resource object on-demand while not running: " + name);
        return nullptr;
    }
    const StrongPtr<Abstract> held = entry.Get_Pointer();
    const auto* placeholder = dynamic_cast<const Root::UnloadedResource*>(held.Ptr());
    const StrongPtr<Root::ObjectResource> resource = placeholder ? placeholder->Resource.lock() : nullptr;
    if (!resource) {
        LogError("Invalid unloaded resource: " + name);
        return nullptr;
    }
    if (hybrid && resource->Object) {
        engine.ForgetResourceLoad(held);
        entry = Variant::VariantFromStrongPtr(resource->Object->AbstractClone());
        if (scope == "App")
            engine.DefineVariable(name, true, entry, true);
        return &entry;
    }
    if (engine.IsLoadingResource(held)) {
        // Started: the object went into the resource's own variable, which this one may not be.
        if (const Variant* live = LiveObject(engine, *resource)) {
            engine.ForgetResourceLoad(held);
            entry = *live;
            return &entry;
        }
        // The load ended without an object: it failed, and waiting longer would never end.
        if (!resource->Object) {
            engine.ForgetResourceLoad(held);
            LogError("Invalid unloaded resource: " + name);
            return nullptr;
        }
        // Still loading (its formats are not finished): the run waits another frame.
        if (!context)
            return nullptr;
        return PauseForResource(state, *context, held);
    }
    if (!context)
        return nullptr;
    engine.AddResourceLoad(held);
    if (hybrid)
        resource->Func_PrimeObject(false);
    else
        resource->Func_Start();
    if (!resource->Object) {
        engine.ForgetResourceLoad(held);
        LogError("Invalid unloaded resource: " + name);
        return nullptr;
    }
    // Said once per load: a run that finds the load still under way waits on silently.
    LogVerbose("Waiting on resource.");
    return PauseForResource(state, *context, held);
}

// A node marked readonly, scripted or transparent has scripts for its value: it is read and written through them.
bool ReadThroughMetadata(const APINode& node)
{
    const uint32_t marks = uint32_t(Enum_APINodeFlags::E_readonly) | uint32_t(Enum_APINodeFlags::E_scripted)
        | uint32_t(Enum_APINodeFlags::E_transparent);
    return (uint32_t(node.Flags) & marks) != 0;
}

bool Modifies(uint32_t kind)
{
    using K = Enum_APINodeGeneratedFlags;
    const uint32_t modifying = uint32_t(K::E_setter) | uint32_t(K::E_arrayer_add) | uint32_t(K::E_arrayer_insertat)
        | uint32_t(K::E_arrayer_insert) | uint32_t(K::E_arrayer_removeat) | uint32_t(K::E_arrayer_remove)
        | uint32_t(K::E_arrayer_setat) | uint32_t(K::E_arrayer_setbackat) | uint32_t(K::E_arrayer_clear);
    return (kind & modifying) != 0;
}

// Whether the script runs for the node now: one already running for it on this store is not entered again.
bool RunsScript(const InstanceMeta& store, const StrongPtr<APINode>& node, const StrongPtr<Root::Script>& script)
{
    return script && script->Get_Valid() && !store.mScriptGuard.contains(node);
}

// The value the node's getter script gives (on the instance, or without one for a static variable); the stored entry
// when it has none or runs already.
Variant GetVariable(InstanceMeta& store, const String& key, const StrongPtr<APINode>& node, Abstract* instance)
{
    if (RunsScript(store, node, node->Get_GetterScript()))
        return Root::GetMemberValue(store, instance, node);
    return Root::InstanceValue(store, key);
}

// Runs the node's setter script with the value as its "Value"; stores the value when it has none or runs already.
void SetVariable(
    InstanceMeta& store, const String& key, const StrongPtr<APINode>& node, Abstract* instance, const Variant& value)
{
    if (RunsScript(store, node, node->Get_SetterScript()))
        Root::SetMemberValue(store, instance, node, value);
    else
        Root::InstanceValue(store, key) = value;
}

} // namespace

bool LuaHoldsPlaceholder(const Variant& value)
{
    return HoldsPlaceholder(value);
}

String LuaGlobalScope(const ScriptContext* context)
{
    if (context && context->PluginProject() && context->PluginProject()->AppNode)
        return context->PluginProject()->AppNode->Name;
    return "App";
}

Variant* LuaFindVariable(
    lua_State* state, const String& scope, const String& name, bool searchContext, bool reportMissing)
{
    ScriptContext* context = LuaRunningContext(state);
    Engine* engine = ContextEngine(context);
    Variant* entry = nullptr;
    if (searchContext && context) {
        const LuaScripter* scripter = LuaScripter::Of(state);
        const bool project = scripter && scripter->IsProjectVariable(name);
        // A project variable's read is a global's, as common as any: the named objects that hide it are those this
        // frame's index holds, not looked for by a walk over the whole tree on every read.
        entry = const_cast<Variant*>(context->FindLocal(name, !project));
        // A project variable is a global, which the object's own variables do not hide.
        if (!entry && context->mThis && context->mThis->mMeta && !project)
            entry = const_cast<Variant*>(Root::FindInstanceValue(*context->mThis->mMeta, name));
    }
    if (!entry && engine)
        entry = const_cast<Variant*>(Root::FindInstanceValue(engine->GetScope(scope), name));
    if (!entry) {
        if (reportMissing)
            LogError("Variable does not exist: " + name);
        return nullptr;
    }
    if (!engine || !HoldsPlaceholder(*entry))
        return entry;
    return LoadOnDemand(state, context, *engine, scope, name, *entry);
}

int LuaAccessVariable(
    lua_State* state, const StrongPtr<APINode>& node, Abstract* instance, uint32_t kind, const String& global)
{
    ScriptContext* context = LuaRunningContext(state);
    if (!node) {
        if (instance)
            FailAssertion("!instance");
        // Quiet here: the name may still be a plain Lua global, and a name found nowhere is reported once below.
        if (Variant* variable = LuaFindVariable(state, LuaGlobalScope(context), global, true, false)) {
            // A variable the run's text names is its function's upvalue: read and written there, one variable for
            // all the run's code (the stored local follows a write).
            const bool plain = kind == uint32_t(Enum_APINodeGeneratedFlags::E_getter)
                || kind == uint32_t(Enum_APINodeGeneratedFlags::E_setter);
            int upvalue = 0;
            if (plain && context && context->FindOwnLocal(global) == variable
                && LuaPushRunUpvalue(state, *context, global, upvalue)) {
                const int function = lua_gettop(state);
                if (kind == uint32_t(Enum_APINodeGeneratedFlags::E_getter)) {
                    lua_getupvalue(state, function, upvalue);
                    lua_remove(state, function);
                    return 1;
                }
                lua_pushvalue(state, function - 1);
                lua_setupvalue(state, function, upvalue);
                lua_pop(state, 1);
            }
            return LuaArrayAccessor(state, kind, *variable);
        }
        if (context && context->mPause)
            return 0;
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
    const uint32_t variableFlags = uint32_t(Enum_APINodeGeneratedFlags::E_instance)
        | uint32_t(Enum_APINodeGeneratedFlags::E_user) | uint32_t(Enum_APINodeGeneratedFlags::E_resource);
    if ((uint32_t(node->GeneratedFlags) & variableFlags) == 0)
        FailAssertion("node->Get_GeneratedFlags()&(Root::Enum_APINodeGeneratedFlags::E_instance|Root::Enum_"
                      "APINodeGeneratedFlags::E_user|Root::Enum_APINodeGeneratedFlags::E_resource)");
    if (instance && !instance->mMeta)
        FailAssertion("meta");
    const String key = instance ? node->Name : LuaReplace(node->Func_GetIdentifierPath(false), "::", ".");
    if (!ReadThroughMetadata(*node)) {
        if (instance)
            return LuaArrayAccessor(state, kind, Root::InstanceValue(*instance->mMeta, key));
        Variant* variable = LuaFindVariable(state, node->Get_PluginIdentifier(), key, false, true);
        if (!variable)
            return 0;
        return LuaArrayAccessor(state, kind, *variable);
    }
    // Its value is what its getter script gives, and a change goes through its setter script.
    Engine* engine = ContextEngine(context);
    if (!instance && !engine)
        return 0;
    InstanceMeta& store = instance ? *instance->mMeta : engine->GetScope(node->Get_PluginIdentifier());
    if (!Modifies(kind) && Root::HasFlag(uint32_t(node->Flags), Enum_APINodeFlags::E_array)) {
        // An array is handed out as a view of the stored entry, which outlives the call.
        Variant& stored = Root::InstanceValue(store, key);
        stored = GetVariable(store, key, node, instance);
        return LuaArrayAccessor(state, kind, stored);
    }
    Variant work;
    if (kind == uint32_t(Enum_APINodeGeneratedFlags::E_setter)
        || kind == uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_clear))
        work = Variant::VariantOfType("", node->Get_Type().lock(), uint32_t(node->Flags));
    else
        work = GetVariable(store, key, node, instance);
    const int results = LuaArrayAccessor(state, kind, work);
    if (Modifies(kind))
        SetVariable(store, key, node, instance, work);
    return results;
}

} // namespace QEN
