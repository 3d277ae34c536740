// The Lua scripter: the state with its globals, the variables of a run and running a script's chunk.
#include "Engine/Lua/LuaScripter.h"

#include "API/Root/script/InstanceModel.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/Assert.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaGoOn.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/LuaLibrary.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/Lua/ScriptRunner.h"
#include "Engine/NamedObjects.h"

#include <algorithm>
#include <any>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace QEN {

namespace {

using Root::Enum_APINodeFlags;
using Root::Enum_APINodeGeneratedFlags;
using Root::Variant;

int Panic(lua_State*)
{
    LogAt(Root::Enum_LogLevel::E_Fatal, "Fatal Lua error.");
    FatalExit();
}

String KeyName(lua_State* state, int index)
{
    return LuaUnescapeKeyword(LuaToString(state, index));
}

// The global of a function of App or Root that has not been published yet: published now (a read) or given up for
// the value written, as the global published with the tree would have been.
bool PendingGlobal(lua_State* state, bool publish)
{
    LuaScripter* scripter = LuaScripter::Of(state);
    return scripter && scripter->PublishPendingGlobal(state, 2, publish);
}

// The globals' own look-up: a name no global holds is one of the engine's variables.
int ReadGlobal(lua_State* state)
{
    if (PendingGlobal(state, true))
        return 1;
    return LuaAccessVariable(
        state, nullptr, nullptr, uint32_t(Enum_APINodeGeneratedFlags::E_getter), KeyName(state, 2));
}

int WriteGlobal(lua_State* state)
{
    if (LuaScripter* scripter = LuaScripter::Of(state))
        scripter->GlobalsChanged();
    if (PendingGlobal(state, false)) {
        lua_settop(state, 3);
        lua_rawset(state, 1);
        return 0;
    }
    return LuaAccessVariable(
        state, nullptr, nullptr, uint32_t(Enum_APINodeGeneratedFlags::E_setter), KeyName(state, 2));
}

template <class Body> int RunBody(lua_State* state)
{
    const auto* body = static_cast<const Body*>(lua_touserdata(state, 1));
    lua_remove(state, 1);
    (*body)(state);
    return 0;
}

// Runs native work that may raise a Lua error outside any script; the error is logged, never fatal.
// The top arguments values are handed to the body (and taken off the stack). The body is called through a
// function of its own type rather than a std::function, which would allocate for most captures on every call.
template <class Body> bool Protected(lua_State* state, const Body& body, int arguments = 0)
{
    const int first = lua_gettop(state) - arguments + 1;
    lua_pushcfunction(state, LuaEntry<RunBody<Body>>);
    lua_pushlightuserdata(state, const_cast<Body*>(&body));
    lua_rotate(state, first, 2);
    if (LuaProtectedCall(state, arguments + 1, 0, 0) == LUA_OK)
        return true;
    String text = lua_type(state, -1) == LUA_TSTRING ? LuaToString(state, -1) : String("Unknown error.");
    lua_pop(state, 1);
    LogError("Lua error: " + text);
    return false;
}

// The compiled chunks kept by text: past this many, those no run holds go.
constexpr size_t kMostKeptChunks = 1024;

} // namespace

LuaScripter::LuaScripter()
{
    LuaKeepReserve();
    mLuaState = lua_newstate(LuaScripterAllocate, nullptr);
    lua_State* state = mLuaState;
    // Every thread made later copies it.
    LuaScripter* self = this;
    std::memcpy(lua_getextraspace(state), &self, sizeof(self));
    // The globals hold the libraries and the API's names; with room for four times as many, a script's own names
    // seldom share a chain with them, whatever the string seed.
    lua_createtable(state, 0, 512);
    lua_rawseti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    luaL_openlibs(state);
    LuaReplaceLibraryFunctions(state);
    lua_atpanic(state, Panic);
    for (int which = 0; which < 2; ++which) {
        lua_pushstring(state, which == 0 ? "owner" : "this");
        m_deferredNames[which] = luaL_ref(state, LUA_REGISTRYINDEX);
    }
    // Handles typed only as Abstract (null among them) compare by object like any class's handles, so that an
    // empty handle of any class equals null; like them, they release their object when collected. Their metatables
    // are named "null", as scripts write it: an object of no class is seldom handed out.
    const StrongPtr<Root::APINode> abstractNode = LuaAbstractType();
    luaL_newmetatable(state, "Class__StrongPtr__Abstract");
    lua_pushcfunction(state, LuaEntry<LuaObjectIdentity>);
    lua_setfield(state, -2, "__eq");
    lua_pushcfunction(state, LuaFinalizer<LuaCollectStrong>);
    lua_setfield(state, -2, "__gc");
    if (abstractNode)
        LuaRememberClassMetatable(state, -1, kLuaStrongPtrPrefix, *abstractNode);
    lua_pop(state, 1);
    luaL_newmetatable(state, "Class__WeakPtr__Abstract");
    lua_pushcfunction(state, LuaEntry<LuaObjectIdentity>);
    lua_setfield(state, -2, "__eq");
    lua_pushcfunction(state, LuaFinalizer<LuaCollectWeak>);
    lua_setfield(state, -2, "__gc");
    if (abstractNode)
        LuaRememberClassMetatable(state, -1, kLuaWeakPtrPrefix, *abstractNode);
    lua_pop(state, 1);
    lua_pushglobaltable(state);
    lua_pushliteral(state, "null");
    StrongPtr<Root::APINode> abstractType = LuaAbstractType();
    if (abstractType)
        LuaPushStrongPtr(state, nullptr, abstractType.Ptr());
    else
        lua_pushnil(state);
    lua_rawset(state, -3);
    lua_pushliteral(state, "_QEN_ARRAY_MERGE");
    lua_pushcfunction(state, LuaEntry<LuaArrayMerge>);
    lua_rawset(state, -3);
    lua_pushliteral(state, "_QEN_ARRAY_MID");
    lua_pushcfunction(state, LuaEntry<LuaArrayMid>);
    lua_rawset(state, -3);
    lua_pushliteral(state, "_QEN_TONUMBER");
    lua_pushcfunction(state, LuaEntry<LuaToNumberGlobal>);
    lua_rawset(state, -3);
    lua_pushliteral(state, "_QEN_FUNCTIONS");
    lua_newtable(state);
    lua_rawset(state, -3);
    lua_newtable(state);
    lua_pushcfunction(state, LuaEntry<ReadGlobal>);
    lua_setfield(state, -2, "__index");
    lua_pushcfunction(state, LuaEntry<WriteGlobal>);
    lua_setfield(state, -2, "__newindex");
    lua_setmetatable(state, -2);
    lua_pop(state, 1);
    InstallPublishing();
}

LuaScripter::~LuaScripter()
{
    m_stateAlive.reset();
    StopPublishing();
    lua_close(mLuaState);
    mLuaState = nullptr;
}

String LuaScripter::ToScriptIdentifier(const String& name) const
{
    return LuaEscapeKeyword(name);
}

String LuaScripter::FromScriptIdentifier(const String& name) const
{
    return LuaUnescapeKeyword(name);
}

namespace {

void DefineInState(lua_State* state, const String& name, Variant& value, bool quiet)
{
    if (LuaScripter* scripter = LuaScripter::Of(state))
        scripter->GlobalsChanged();
    lua_pushglobaltable(state);
    // The name is made into a Lua string once: the conflict's look-up and the store use the same one.
    LuaPushString(state, name);
    lua_pushvalue(state, -1);
    const bool present = lua_rawget(state, -3) != LUA_TNIL;
    lua_pop(state, 1);
    if (present && !quiet)
        LogWarning("Variable name conflict: " + name);
    // A value without type or flags would be pushed as nil, and a nil the globals do not hold is not stored (below).
    if (!present && value.Flags == 0 && value.TypeURI.empty() && !value.Type.PtrIfAlive()) {
        lua_pop(state, 2);
        return;
    }
    const uint32_t flags = value.Get_Flags();
    if (Root::HasFlag(flags, Enum_APINodeFlags::E_array)) {
        // The script works on the live array.
        StrongPtr<Root::APINode> variantType = LuaVariantType();
        LuaPushCPtr(state, &value, variantType.Ptr());
    } else if (Root::HasFlag(flags, Enum_APINodeFlags::E_cpointer)) {
        lua_pop(state, 2);
        return;
    } else {
        LuaPushValue(state, value);
    }
    // A nil stored under a name the globals do not hold would only add a dead key to the table.
    if (present || !lua_isnil(state, -1)) {
        lua_rawset(state, -3);
        lua_pop(state, 1);
    } else {
        lua_pop(state, 3);
    }
}

void UndefineInState(lua_State* state, const String& name, bool copyBack, Variant& value)
{
    lua_pushglobaltable(state);
    LuaPushString(state, name);
    if (copyBack) {
        lua_pushvalue(state, -1);
        const int kind = lua_rawget(state, -3);
        const uint32_t flags = value.Get_Flags();
        const bool view
            = Root::HasFlag(flags, Enum_APINodeFlags::E_cpointer) || Root::HasFlag(flags, Enum_APINodeFlags::E_array);
        if (!view || kind == LUA_TTABLE)
            LuaPullVariant(state, value);
        lua_pop(state, 1);
    }
    // Only a name the globals hold is cleared (see DefineInState).
    lua_pushvalue(state, -1);
    if (lua_rawget(state, -3) != LUA_TNIL) {
        lua_pop(state, 1);
        lua_pushnil(state);
        lua_rawset(state, -3);
    } else {
        lua_pop(state, 2);
    }
    lua_pop(state, 1);
}

// ---- A run's variables ----
// The arguments, "this", "owner", the typed locals and the named objects of a run that its text names are upvalues of
// the function the run calls (LuaChunk): found before the globals and whatever a script sets on them, kept by the
// functions the run made, and left as they are by other runs. Its _ENV is the globals table, as in lua5.3.

// A value of a run's own: a structure or an array is copied for Lua to own, so that it outlives the context.
bool PushRunValue(lua_State* state, const Variant& value)
{
    const uint32_t flags = value.Get_Flags();
    if (Root::HasFlag(flags, Enum_APINodeFlags::E_array)) {
        // A variant Lua owns, with the array methods of its class; where the state knows no such class (an engine
        // without the API), the array's elements as a table.
        StrongPtr<Root::APINode> variantType = LuaVariantType();
        const bool known = variantType && LuaPushClassMetatable(state, kLuaNewCPtrPrefix, *variantType) == LUA_TTABLE;
        if (variantType)
            lua_pop(state, 1);
        if (!known) {
            LuaPushValueCopy(state, value);
            return true;
        }
        LuaPushNewCPtr(state, variantType->CopyStructure(const_cast<Variant*>(&value)), variantType.Ptr());
        return true;
    }
    if (Root::HasFlag(flags, Enum_APINodeFlags::E_cpointer))
        return false;
    if (value.Flags == 0 && value.TypeURI.empty() && !value.Type.PtrIfAlive())
        return false;
    LuaPushValueCopy(state, value);
    if (!lua_isnil(state, -1))
        return true;
    lua_pop(state, 1);
    return false;
}

// Named objects the script's text names become variables of the run before it starts: one named like a global takes
// its place. Where the text could not be read, every named object does.
void BindNamedObjects(ScriptContext& context, const LuaChunk& chunk)
{
    NamedObjects& named = *context.mNamed;
    if (!chunk.NamesKnown()) {
        const Array<String> names = named.Names();
        for (const String& name : names)
            context.BindNamedObject(name);
        return;
    }
    Variant found;
    for (const String& name : chunk.Names()) {
        if (named.FindIndexed(name, found))
            context.BindNamedObject(name);
    }
}

struct FunctionRun {
    LuaScripter& scripter;
    ScriptContext& context;
    const LuaChunk& chunk;
};

// Globals the engine's own code reads while a run goes on: a run's variable of the name never takes them off.
bool EngineGlobal(const String& name)
{
    return name == "_G" || name == "null" || name.rfind("_QEN_", 0) == 0;
}

// A run's variable named like a global takes the global's place while the run goes on: a field of the globals is
// taken off the table then (HideGlobals), a project variable is found after the run's variables anyway. Said once per
// name, since a handler that runs every frame would say it every frame.
void NoteConflict(lua_State* state, LuaScripter& scripter, int globals, ScriptContext& context, const String& name,
    const Variant& value)
{
    LuaPushString(state, name);
    const bool field = lua_rawget(state, globals) != LUA_TNIL;
    lua_pop(state, 1);
    if (!field && !(scripter.IsProjectVariable(name) && scripter.ShowsGlobal(state, name)))
        return;
    // A named object of the run's window or scene is found before the project's variable of its name by rule
    // (App.<name> reaches the variable), as a project's objects are commonly named like the properties that keep
    // them.
    Variant found;
    if (!field && context.mNamed && context.mNamed->FindIndexed(name, found))
        return;
    // A variable that gives Lua no value takes no global's place.
    if (!PushRunValue(state, value))
        return;
    lua_pop(state, 1);
    if (field && !EngineGlobal(name))
        context.EditHiddenGlobals().push_back({ name });
    if (scripter.FirstConflict(name))
        LogWarning("Variable name conflict: " + name);
}

// Pushes what the run keeps and the function it calls on top.
void PushRunValues(lua_State* state, void* data)
{
    auto& run = *static_cast<FunctionRun*>(data);
    ScriptContext& context = run.context;
    if (context.mNamed)
        BindNamedObjects(context, run.chunk);
    lua_pushglobaltable(state);
    const int globals = lua_gettop(state);
    // "owner" and "this" become locals where the text names them, or where a global of the name is to be warned of.
    for (int which = 0; which < 2; ++which) {
        if (!(which == 0 ? context.mOwnerWaits : context.mThisWaits))
            continue;
        static const String kNames[] = { "owner", "this" };
        const String& name = kNames[which];
        bool wanted = which == 0 ? run.chunk.BindsOwner() : run.chunk.BindsThis();
        if (!wanted) {
            // The string kept in the registry: found by index, without Lua's string cache.
            lua_rawgeti(state, LUA_REGISTRYINDEX, run.scripter.DeferredNameReference(which));
            wanted = lua_rawget(state, globals) != LUA_TNIL;
            lua_pop(state, 1);
        }
        if (wanted)
            context.BindDeferredLocal(name);
    }
    std::vector<std::pair<const String*, const Variant*>> bound;
    for (auto& entry : context.mLocals.mValues) {
        const auto* value = std::any_cast<Variant>(&entry.second);
        const String& name = entry.first;
        if (!value || name == "_Delays")
            continue;
        NoteConflict(state, run.scripter, globals, context, name, *value);
        if (run.chunk.CanBind(name))
            bound.emplace_back(&name, value);
    }
    std::sort(bound.begin(), bound.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    if (bound.size() > LuaChunk::kMostBoundNames)
        bound.resize(LuaChunk::kMostBoundNames);
    std::vector<const String*> names;
    names.reserve(bound.size());
    lua_checkstack(state, int(bound.size()) + 8);
    for (const auto& [name, value] : bound) {
        if (PushRunValue(state, *value))
            names.push_back(name);
    }
    context.mBindsVariables = run.chunk.PushRunFunction(state, names);
}

// Pushes what the run keeps and the function it calls (the run at 1).
int PushRunFunction(lua_State* state)
{
    PushRunValues(state, lua_touserdata(state, 1));
    return 2;
}

void HideRunGlobals(lua_State* state, void* data)
{
    auto& run = *static_cast<FunctionRun*>(data);
    run.scripter.HideGlobals(state, run.context);
}

// What a script's chunk is called in Lua's messages.
String ScriptName(const ScriptContext& context)
{
    if (context.mNode)
        return context.mNode->GetURI();
    if (context.mPath)
        return JoinStrings(*context.mPath, ".");
    return String();
}

} // namespace

namespace {

Engine* EngineOf(const LuaScripter& scripter)
{
    Engine* engine = gEngine;
    return engine && engine->FindScripter(3) == &scripter ? engine : nullptr;
}

// The scope of the engine whose entry the value is; null for a value of no scope (a value the caller holds).
const String* ScopeHolding(Engine& engine, const String& name, const Variant* value)
{
    for (const auto& [scope, meta] : engine.mScopes) {
        const Variant* entry = Root::FindInstanceValue(meta, name);
        if (entry && (!value || entry == value))
            return &scope;
    }
    return nullptr;
}

// Takes a field of the globals off the table (a library a project variable is named like): the variable takes its
// place.
void ClearGlobalField(lua_State* state, const String& name, bool quiet)
{
    // No library or API name is that long: a resource's name may be megabytes, which a Lua string would hold once more.
    if (name.size() > LuaPendingNames::kLongName)
        return;
    lua_pushglobaltable(state);
    LuaPushString(state, name);
    lua_pushvalue(state, -1);
    if (lua_rawget(state, -3) != LUA_TNIL) {
        lua_pop(state, 1);
        if (!quiet)
            LogWarning("Variable name conflict: " + name);
        lua_pushnil(state);
        lua_rawset(state, -3);
        lua_pop(state, 1);
    } else {
        lua_pop(state, 3);
    }
}

} // namespace

void LuaScripter::PublishProjectVariable(const String& name, const String& scope)
{
    GlobalsChanged();
    auto [entry, added] = m_projectVariables.try_emplace(name, ProjectVariable { scope, m_projectNames.size() });
    if (added)
        m_projectNames.push_back(&entry->first);
    else
        entry->second.scope = scope;
    // The function global that waits under the name gives way to the variable.
    if (!m_pendingGlobals.Empty())
        m_pendingGlobals.Take(name);
}

void LuaScripter::DefineVariable(const String& name, bool global, Variant& value, bool quiet)
{
    // An entry of the engine's scope is the variable's one value: the globals reach it where it is.
    if (Engine* engine = global ? EngineOf(*this) : nullptr) {
        if (const String* scope = ScopeHolding(*engine, name, &value)) {
            // A raw write of the globals reaches the variable once it is one: only a new one may meet a field.
            const bool added = !IsProjectVariable(name);
            PublishProjectVariable(name, *scope);
            if (added)
                Protected(mLuaState, [&](lua_State* state) { ClearGlobalField(state, name, quiet); });
            return;
        }
    }
    Protected(mLuaState, [&](lua_State* state) { DefineInState(state, name, value, quiet); });
}

void LuaScripter::UndefineVariable(const String& name, bool global, bool copyBack, Variant& value)
{
    // A project variable stays one: its entry, which may hold a resource not loaded yet, shows what it holds.
    if (Engine* engine = global ? EngineOf(*this) : nullptr) {
        if (IsProjectVariable(name))
            return;
        if (const String* scope = ScopeHolding(*engine, name, nullptr)) {
            PublishProjectVariable(name, *scope);
            Protected(mLuaState, [&](lua_State* state) { ClearGlobalField(state, name, true); });
            return;
        }
    }
    Protected(mLuaState, [&](lua_State* state) { UndefineInState(state, name, copyBack, value); });
}

namespace {

// What a raw read of the globals shows of a project variable's entry: nothing for a resource not loaded yet (its
// read loads it), a native pointer or an empty value, a live view of an array.
bool PushShownValue(lua_State* state, const Variant& value)
{
    if (LuaHoldsPlaceholder(value))
        return false;
    const uint32_t flags = value.Get_Flags();
    if (Root::HasFlag(flags, Enum_APINodeFlags::E_array)) {
        StrongPtr<Root::APINode> variantType = LuaVariantType();
        LuaPushCPtr(state, const_cast<Variant*>(&value), variantType.Ptr());
        return true;
    }
    if (Root::HasFlag(flags, Enum_APINodeFlags::E_cpointer))
        return false;
    if (value.Flags == 0 && value.TypeURI.empty() && !value.Type.PtrIfAlive())
        return false;
    LuaPushValue(state, value);
    if (!lua_isnil(state, -1))
        return true;
    lua_pop(state, 1);
    return false;
}

bool HidesName(const ScriptContext* context, const String& name)
{
    if (!context)
        return false;
    return std::any_of(context->HiddenGlobals().begin(), context->HiddenGlobals().end(),
        [&](const ScriptContext::HiddenGlobal& hidden) { return hidden.name == name; });
}

Engine* RunningEngine(lua_State* state)
{
    const ScriptContext* context = LuaRunningContext(state);
    return context && context->mEngine ? context->mEngine : gEngine;
}

} // namespace

const Variant* LuaScripter::ProjectValue(lua_State* state, const String& name) const
{
    const auto found = m_projectVariables.find(name);
    Engine* engine = found == m_projectVariables.end() ? nullptr : RunningEngine(state);
    if (!engine)
        return nullptr;
    const auto scope = engine->mScopes.find(found->second.scope);
    return scope == engine->mScopes.end() ? nullptr : Root::FindInstanceValue(scope->second, name);
}

bool LuaScripter::PushBeyondFields(lua_State* state, const String& name)
{
    ScriptContext* context = LuaRunningContext(state);
    const bool project = IsProjectVariable(name);
    // The running script's variable where it takes the global's place.
    if (context && (project || HidesName(context, name)) && context->FindLocal(name, !project)) {
        LuaAccessVariable(state, nullptr, nullptr, uint32_t(Enum_APINodeGeneratedFlags::E_getter), name);
        return true;
    }
    const Variant* value = project ? ProjectValue(state, name) : nullptr;
    return value && PushShownValue(state, *value);
}

bool LuaScripter::ShowsGlobal(lua_State* state, const String& name)
{
    lua_pushglobaltable(state);
    LuaPushString(state, name);
    const bool field = lua_rawget(state, -2) != LUA_TNIL;
    lua_pop(state, 2);
    if (field)
        return true;
    const Variant* value = IsProjectVariable(name) ? ProjectValue(state, name) : nullptr;
    if (!value || !PushShownValue(state, *value))
        return false;
    lua_pop(state, 1);
    return true;
}

bool LuaScripter::PushGlobalBeyondFields(lua_State* state, int, int keyIndex)
{
    if (lua_type(state, keyIndex) != LUA_TSTRING)
        return false;
    return PushBeyondFields(state, KeyName(state, keyIndex));
}

bool LuaScripter::WritesBeyondFields(lua_State* state, int, int keyIndex)
{
    if (lua_type(state, keyIndex) != LUA_TSTRING)
        return false;
    const String name = KeyName(state, keyIndex);
    return IsProjectVariable(name) || HidesName(LuaRunningContext(state), name);
}

int LuaScripter::NextGlobalBeyondFields(lua_State* state, int tableIndex, int keyIndex)
{
    tableIndex = lua_absindex(state, tableIndex);
    const ScriptContext* context = LuaRunningContext(state);
    const size_t hidden = context ? context->HiddenGlobals().size() : 0;
    // The names past the fields: the project variables in the order they were published, then the globals the running
    // script's variables take the place of.
    const auto nameAt = [&](size_t position) -> const String& {
        return position < m_projectNames.size() ? *m_projectNames[position]
                                                : context->HiddenGlobals()[position - m_projectNames.size()].name;
    };
    const size_t count = m_projectNames.size() + hidden;
    size_t position = 0;
    if (!lua_isnil(state, keyIndex)) {
        if (lua_type(state, keyIndex) != LUA_TSTRING)
            return -1;
        const String key = KeyName(state, keyIndex);
        if (const auto found = m_projectVariables.find(key); found != m_projectVariables.end()) {
            position = found->second.order + 1;
        } else {
            size_t at = 0;
            while (at < hidden && context->HiddenGlobals()[at].name != key)
                ++at;
            if (at == hidden)
                return -1;
            position = m_projectNames.size() + at + 1;
        }
    }
    for (; position < count; ++position) {
        const String& name = nameAt(position);
        // A field of the name was walked already.
        LuaPushString(state, name);
        lua_pushvalue(state, -1);
        if (lua_rawget(state, tableIndex) != LUA_TNIL) {
            lua_pop(state, 2);
            continue;
        }
        lua_pop(state, 1);
        if (PushBeyondFields(state, name))
            return 1;
        lua_pop(state, 1);
    }
    return 0;
}

// ---- Globals a run's variables take the place of ----

void LuaScripter::HideGlobals(lua_State* state, ScriptContext& context)
{
    Protected(state, [&](lua_State* own) {
        lua_pushglobaltable(own);
        for (ScriptContext::HiddenGlobal& hidden : context.EditHiddenGlobals()) {
            if (hidden.reference != LUA_NOREF)
                continue;
            LuaPushString(own, hidden.name);
            lua_pushvalue(own, -1);
            if (lua_rawget(own, -3) == LUA_TNIL) {
                lua_pop(own, 2);
                continue;
            }
            hidden.reference = luaL_ref(own, LUA_REGISTRYINDEX);
            lua_pushnil(own);
            lua_rawset(own, -3);
        }
        lua_pop(own, 1);
    });
}

void LuaScripter::RestoreGlobals(lua_State* state, ScriptContext& context)
{
    Protected(state, [&](lua_State* own) {
        lua_pushglobaltable(own);
        for (ScriptContext::HiddenGlobal& hidden : context.EditHiddenGlobals()) {
            if (hidden.reference == LUA_NOREF)
                continue;
            LuaPushString(own, hidden.name);
            lua_rawgeti(own, LUA_REGISTRYINDEX, hidden.reference);
            lua_rawset(own, -3);
            luaL_unref(own, LUA_REGISTRYINDEX, hidden.reference);
            hidden.reference = LUA_NOREF;
        }
        lua_pop(own, 1);
    });
}

LuaLocalValues::LuaLocalValues(lua_State* state, std::weak_ptr<const bool> stateAlive, int reference)
    : m_main(state)
    , m_stateAlive(std::move(stateAlive))
    , m_reference(reference)
{
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    if (lua_State* main = lua_tothread(state, -1))
        m_main = main;
    lua_pop(state, 1);
}

static_assert(LUA_NOREF == -2);

LuaLocalValues::~LuaLocalValues()
{
    if (m_stateAlive.lock()) {
        luaL_unref(m_main, LUA_REGISTRYINDEX, m_reference);
        luaL_unref(m_main, LUA_REGISTRYINDEX, m_function);
    }
}

std::shared_ptr<const LuaChunk> LuaScripter::ChunkFor(const String& code, const String& name)
{
    String key = name;
    key += '\0';
    key += code;
    if (const auto found = m_chunks.find(key); found != m_chunks.end())
        return found->second;
    if (m_chunks.size() >= kMostKeptChunks)
        std::erase_if(m_chunks, [](const auto& entry) { return entry.second.use_count() == 1; });
    std::shared_ptr<const LuaChunk> chunk;
    Protected(
        mLuaState, [&](lua_State* state) { chunk = std::make_shared<LuaChunk>(state, m_stateAlive, code, name); });
    if (chunk)
        m_chunks.emplace(std::move(key), chunk);
    return chunk;
}

void LuaScripter::RunHiding(lua_State* state, ScriptContext& context, const std::shared_ptr<const LuaChunk>& chunk)
{
    if (!context.HidesGlobals()) [[likely]] {
        RunLuaChunk(state, context, chunk);
        return;
    }
    HideGlobals(state, context);
    RunLuaChunk(state, context, chunk);
    RestoreGlobals(state, context);
}

void LuaScripter::Run(ScriptContext& context, const String& code)
{
    lua_State* state = mLuaState;
    // The running context is the allocator's data: one read gives both for the set below.
    void* outerData = nullptr;
    const lua_Alloc allocator = lua_getallocf(state, &outerData);
    ScriptContext* outer = static_cast<ScriptContext*>(outerData);
    // The globals the outer run's variables took the place of are back while this one goes on.
    const bool outerHides = outer && outer->HidesGlobals();
    if (outerHides) [[unlikely]]
        RestoreGlobals(state, *outer);
    lua_setallocf(state, allocator, &context);
    // Only the run's end sets its value: a resumed run has none yet.
    if (!context.mResuming)
        context.ClearReturn();
    context.mOverflow = false;
    context.mReportedBelow = false;
    // A chain of runs deeper than the bound fails here, before the C stack is at risk; its caller sees the failure
    // as Lua's own overflow.
    const LuaGoOnDetail::CountedRun nested(m_runDepth);
    if (m_runDepth > kMostNestedRuns + kNestedRunsBeyondScripts) {
        context.mFailed = true;
        context.mOverflow = true;
        context.mPause = false;
        LogError("Lua error: stack overflow");
    } else if (context.mResuming && context.mChunk && !LuaPlayerQuitting()) {
        // A resumed run goes on with the chunk it holds, which nothing takes from it while it runs.
        RunHiding(state, context, context.mChunk);
    } else if (!LuaPlayerQuitting()) {
        std::shared_ptr<const LuaChunk> chunk;
        if (context.mNode) {
            // A node's script is named after the node alone: its URI, asked of the node without building it.
            NodeChunk& kept = m_nodeChunks[context.mNode.Ptr()];
            if (kept.chunk && kept.node.PtrIfAlive() == context.mNode.Ptr() && kept.code == code
                && context.mNode->HasURI(std::string_view(kept.chunk->ChunkName()).substr(1))) {
                chunk = kept.chunk;
            } else {
                chunk = ChunkFor(code, ScriptName(context));
                if (m_nodeChunks.size() > kMostKeptChunks)
                    std::erase_if(m_nodeChunks, [](const auto& entry) { return !entry.second.node.PtrIfAlive(); });
                NodeChunk& entry = m_nodeChunks[context.mNode.Ptr()];
                entry = chunk ? NodeChunk { context.mNode, chunk, code } : NodeChunk {};
            }
        } else {
            chunk = ChunkFor(code, ScriptName(context));
        }
        if (!chunk) {
            context.mFailed = true;
            context.mPause = false;
        } else if (context.mResuming) {
            RunHiding(state, context, chunk);
        } else if (chunk->Compiled()) {
            // One protected call pushes the run's function and starts it.
            FunctionRun run { *this, context, *chunk };
            const LuaRunStart start { &PushRunValues, &HideRunGlobals, &run };
            RunLuaChunk(state, context, chunk, &start);
            if (context.HidesGlobals()) [[unlikely]]
                RestoreGlobals(state, context);
        } else {
            FunctionRun run { *this, context, *chunk };
            lua_pushcfunction(state, LuaEntry<PushRunFunction>);
            lua_pushlightuserdata(state, &run);
            if (LuaProtectedCall(state, 1, 2, 0) == LUA_OK) {
                RunHiding(state, context, chunk);
            } else {
                const String text
                    = lua_type(state, -1) == LUA_TSTRING ? LuaToString(state, -1) : String("Unknown error.");
                lua_pop(state, 1);
                context.mFailed = true;
                LogError("Lua error: " + text);
            }
        }
    }
    LuaSetRunningContext(state, outer);
    if (outerHides) [[unlikely]]
        HideGlobals(state, *outer);
}

bool LuaScripter::GoOnAlone(ScriptContext& context)
{
    return LuaGoOnAlone(mLuaState, context, m_runDepth, kMostNestedRuns + kNestedRunsBeyondScripts);
}

// ---- Running context ----

ScriptContext* LuaRunningContext(lua_State* state)
{
    void* data = nullptr;
    lua_getallocf(state, &data);
    return static_cast<ScriptContext*>(data);
}

void LuaSetRunningContext(lua_State* state, ScriptContext* context)
{
    lua_Alloc allocator = lua_getallocf(state, nullptr);
    lua_setallocf(state, allocator, context);
}

} // namespace QEN
