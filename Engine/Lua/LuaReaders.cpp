// Reading Lua values: integers, numbers, texts, raw pointers and object handles, with their exact errors.
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/Abstract.h"
#include "Base/Assert.h"
#include "Base/Log.h"
#include "Base/NumberText.h"
#include "Base/PropertyGetter.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/ReferenceNames.h"

#include <algorithm>
#include <any>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <unordered_map>

namespace QEN {

namespace {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeType;

uint64_t EngineTag(const void* memory, LuaUserdataKind kind)
{
    return LuaEngineTag(memory, kind);
}

StrongPtr<APINode> FindType(const String& uri)
{
    return APINode::Func_FindURI(uri);
}

} // namespace

// ---- Type nodes and names ----

StrongPtr<APINode> LuaAbstractType()
{
    if (StrongPtr<APINode> type = Root::NodeOf(Abstract::sType))
        return type;
    if (gAPI && gAPI->mAbstract)
        return gAPI->mAbstract;
    return APINode::FindExisting("Abstract");
}

StrongPtr<APINode> LuaVariantType()
{
    if (StrongPtr<APINode> type = Root::Variant::sType.lock())
        return type;
    return APINode::FindExisting("Root.Variant");
}

StrongPtr<APINode> LuaAPINodeType()
{
    if (StrongPtr<APINode> type = Root::NodeOf(APINode::sType))
        return type;
    return APINode::FindExisting("Root.APINode");
}

namespace {

const char* const kIntrinsicNames[] = { "byte", "short", "int", "Long", "float", "double", "bool", "String" };

} // namespace

bool LuaIsIntrinsic(const APINode* type, LuaIntrinsic which)
{
    if (!type)
        return false;
    const auto index = static_cast<size_t>(which);
    // Compared with the registry's slots: read on every value pushed or pulled, so no name is built or looked up.
    if (gAPI) {
        const StrongPtr<APINode>* slots[] = { &gAPI->mByte, &gAPI->mShort, &gAPI->mInt, &gAPI->mLong, &gAPI->mFloat,
            &gAPI->mDouble, &gAPI->mBool, &gAPI->mString };
        if (*slots[index])
            return slots[index]->Ptr() == type;
    }
    StrongPtr<APINode> found = APINode::FindExisting(kIntrinsicNames[index]);
    return found && found.Ptr() == type;
}

std::optional<LuaIntrinsic> LuaIntrinsicOf(const APINode* type)
{
    if (!type)
        return std::nullopt;
    // In the order the converters test them; a slot the registry has not filled is looked up by its name.
    const LuaIntrinsic order[] = { LuaIntrinsic::Bool, LuaIntrinsic::Byte, LuaIntrinsic::Short, LuaIntrinsic::Int,
        LuaIntrinsic::Long, LuaIntrinsic::Float, LuaIntrinsic::Double };
    for (LuaIntrinsic which : order) {
        if (gAPI) {
            const StrongPtr<APINode>* slots[] = { &gAPI->mByte, &gAPI->mShort, &gAPI->mInt, &gAPI->mLong, &gAPI->mFloat,
                &gAPI->mDouble, &gAPI->mBool, &gAPI->mString };
            if (const StrongPtr<APINode>& slot = *slots[static_cast<size_t>(which)]) {
                if (slot.Ptr() == type)
                    return which;
                continue;
            }
        }
        if (LuaIsIntrinsic(type, which))
            return which;
    }
    return std::nullopt;
}

bool LuaIsIntrinsic(const APINode* type, const char* name)
{
    if (!type)
        return false;
    for (size_t i = 0; i < std::size(kIntrinsicNames); ++i) {
        if (std::strcmp(name, kIntrinsicNames[i]) == 0)
            return LuaIsIntrinsic(type, static_cast<LuaIntrinsic>(i));
    }
    StrongPtr<APINode> found = APINode::FindExisting(name);
    return found && found.Ptr() == type;
}

String LuaReplace(String text, const String& pattern, const String& replacement)
{
    size_t position = 0;
    while ((position = text.find(pattern, position)) != String::npos) {
        text.replace(position, pattern.size(), replacement);
        position += replacement.size();
    }
    return text;
}

String LuaCutPrefix(const String& text, const String& prefix)
{
    return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
}

String LuaTypePath(const APINode& type)
{
    return LuaReplace(type.Func_GetIdentifierPath(true), "::", "__");
}

String LuaMetatableName(const char* prefix, const APINode& type)
{
    return String(prefix) + LuaTypePath(type);
}

namespace {

// What the engine remembers per Lua state for its hot paths: the registry references of class metatables by type
// node and kind, and what each class metatable it registered says (its prefix, and the node its name resolves to).
struct MetatableInfo {
    int prefix = -1;
    WeakPtr<APINode> type;
    // The metatable's registry name ("Class__StrongPtr__Root__Image"), which look-ups by name go by.
    String name;
    // The class's API name ("Root.Image"): the metatable's "__name", so that Lua's own messages and the engine's
    // name the class as scripts do.
    String apiName;
    // What frees a structure Lua owns of the class.
    LuaDestroyFunction destroy = nullptr;
};

struct StateCache {
    // A class metatable's registry reference and its address, the record of the values given it. Keyed by the type
    // node's address (see ClassKey): a script can drop a class of its own and make another, which the node pool
    // would give the dead one's memory but for the weak handle each entry holds of its node.
    struct ClassMetatable {
        int reference;
        const void* record;
        WeakPtr<Abstract> node;
    };
    std::unordered_map<uintptr_t, ClassMetatable> metatables;
    // The registry reference of the table of strong handles by object address (weak values).
    int handles = LUA_NOREF;
    // Never erased from, so the last info found stays valid (the map's nodes do not move).
    std::unordered_map<const void*, MetatableInfo> infos;
    // The registry names and API names of the namespace and enumeration tables, which are their own metatables:
    // their "__name" is the API name, so that scripts see the names the API gives.
    std::unordered_map<const void*, std::pair<String, String>> tableNames;
    // The class metatables pushed last, by their keys: a loop makes its values of a few classes (a step of a vector
    // and a time).
    struct LastMetatable {
        uintptr_t key = 0;
        int reference = LUA_NOREF;
        const void* record = nullptr;
    };
    std::array<LastMetatable, 4> lastMetatables {};
    LastMetatable& LastOf(uintptr_t key) { return lastMetatables[((key >> 6) ^ key) % lastMetatables.size()]; }
};

// The registry userdata that owns a state's cache; collected with the state.
struct StateCacheOwner {
    StateCache* cache;
    lua_State* main;
};

const char g_stateCacheKey = 0;

// The last state asked for, so that the registry is searched only when another state is.
thread_local lua_State* tCachedMain = nullptr;
thread_local StateCache* tCachedCache = nullptr;

// The infos found last on this thread, by the metatable's address, for any state: a call's arguments are of a few
// classes, and a read that finds its value's record here needs no look-up of the state's cache. A record names one
// live table, so one live state: each state keeps the metatables it remembered for as long as it lives (see
// LuaRememberClassMetatable). The infos are a cache's, so the memo holds while no cache has closed since it was
// filled; each close is counted, and a thread that sees a new count empties its memo first.
std::atomic<uint64_t> gClosedCaches { 0 };
struct RecentInfos {
    struct Recent {
        const void* record = nullptr;
        MetatableInfo* info = nullptr;
    };
    uint64_t closed = 0;
    std::array<Recent, 16> slots {};
    // Each table takes some 64 bytes, so the low bits say little.
    Recent& SlotOf(const void* record) { return slots[(reinterpret_cast<uintptr_t>(record) >> 6) % slots.size()]; }
};
thread_local RecentInfos tRecentInfos;

int CloseStateCache(lua_State* state)
{
    // Tagged: the debug library can hand the collector any value.
    auto* owner = static_cast<StateCacheOwner*>(LuaTaggedMemory(state, 1, LuaUserdataKind::CacheOwner));
    // Cleared as it is freed: a second call finds nothing to free.
    if (!owner || !owner->cache)
        return 0;
    if (tCachedCache == owner->cache) {
        tCachedMain = nullptr;
        tCachedCache = nullptr;
    }
    // Counted before the cache's infos go, and before the state's tables do: lua_close runs finalizers first.
    gClosedCaches.fetch_add(1, std::memory_order_acq_rel);
    delete owner->cache;
    owner->cache = nullptr;
    return 0;
}

lua_State* MainThread(lua_State* state)
{
    // A scripter's threads are coroutines: their extra space names the scripter, whose state is the main thread.
    if (const LuaScripter* scripter = LuaScripter::Of(state)) {
        if (lua_State* main = scripter->GetState())
            return main;
    }
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State* main = lua_tothread(state, -1);
    lua_pop(state, 1);
    return main;
}

[[gnu::noinline]] StateCache& FindCache(lua_State* state)
{
    lua_State* main = MainThread(state);
    if (main == tCachedMain && tCachedCache)
        return *tCachedCache;
    StateCache* cache = nullptr;
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &g_stateCacheKey) == LUA_TUSERDATA) {
        const auto* owner = static_cast<StateCacheOwner*>(LuaTaggedMemory(state, -1, LuaUserdataKind::CacheOwner));
        if (owner && owner->main == main)
            cache = owner->cache;
    }
    lua_pop(state, 1);
    if (!cache) {
        auto made = std::make_unique<StateCache>();
        auto* owner = static_cast<StateCacheOwner*>(
            LuaNewEngineUserdata(state, sizeof(StateCacheOwner), LuaUserdataKind::CacheOwner));
        *owner = { made.get(), main };
        lua_newtable(state);
        lua_pushcfunction(state, LuaFinalizer<CloseStateCache>);
        lua_setfield(state, -2, "__gc");
        lua_pushboolean(state, 0);
        lua_setfield(state, -2, "__metatable");
        lua_setmetatable(state, -2);
        lua_rawsetp(state, LUA_REGISTRYINDEX, &g_stateCacheKey);
        cache = made.release();
    }
    tCachedMain = main;
    tCachedCache = cache;
    return *cache;
}

// The main thread of a scripter's state, read from the extra space as LuaScripter::Of reads it (the low bit marks a
// run's own thread); null for a state of another allocator, which has no scripter.
lua_State* ScripterMain(lua_State* state)
{
    if (lua_getallocf(state, nullptr) != LuaScripterAllocate)
        return nullptr;
    uintptr_t word = 0;
    std::memcpy(&word, lua_getextraspace(state), sizeof word);
    const auto* scripter = reinterpret_cast<const LuaScripter*>(word & ~uintptr_t(1));
    return scripter ? scripter->GetState() : nullptr;
}

StateCache& CacheOf(lua_State* state)
{
    // The main thread itself needs no registry look-up: while its state lives no other state has its address.
    if (state == tCachedMain && tCachedCache)
        return *tCachedCache;
    // Nor does a thread of it, a run's coroutine, whose scripter names the main thread.
    if (tCachedCache && tCachedMain && ScripterMain(state) == tCachedMain)
        return *tCachedCache;
    return FindCache(state);
}

const char* const g_prefixes[] = { kLuaCPtrPrefix, kLuaNewCPtrPrefix, kLuaStrongPtrPrefix, kLuaWeakPtrPrefix };

} // namespace

// By text as well: each library of a shared build may hold its own copy of the prefixes' literals.
size_t LuaPrefixSlot(const char* prefix)
{
    for (size_t slot = 0; slot < 4; ++slot) {
        if (g_prefixes[slot] == prefix)
            return slot;
    }
    for (size_t slot = 0; slot < 4; ++slot) {
        if (std::strcmp(g_prefixes[slot], prefix) == 0)
            return slot;
    }
    return 4;
}

namespace {

// The look-up of a metatable not pushed last.
[[gnu::noinline]] int FindClassMetatable(
    lua_State* state, StateCache& cache, uintptr_t key, uintptr_t slot, const APINode& type, const void*& record)
{
    if (auto found = cache.metatables.find(key); found != cache.metatables.end()) {
        cache.LastOf(key) = { key, found->second.reference, found->second.record };
        record = found->second.record;
        return lua_rawgeti(state, LUA_REGISTRYINDEX, found->second.reference);
    }
    // A class is published to the state, and its metatable of this kind made, when a value first needs it.
    const int kind = LuaPublishClassKind(state, type, slot);
    record = nullptr;
    if (kind == LUA_TTABLE) {
        record = lua_topointer(state, -1);
        lua_pushvalue(state, -1);
        cache.metatables[key] = { luaL_ref(state, LUA_REGISTRYINDEX), record, type.ThisHandle() };
    }
    return kind;
}

// A class metatable's key: the type node's address, with the prefix's slot in its low bits. The entry holds the
// node's block, in which NewPtr made the node: no other node is given that memory while the entry stands.
inline uintptr_t ClassKey(const APINode& type, uintptr_t slot)
{
    static_assert(alignof(APINode) >= 4);
    return reinterpret_cast<uintptr_t>(&type) | slot;
}

// LuaPushClassMetatable by the prefix's slot, handing back the address the metatable had when the state first made
// it: the record of the values given it, even where a script has since put another value in its registry slot.
// Inlined: a loop that makes records pushes the metatables it pushed last.
[[gnu::always_inline]] inline int PushClassMetatable(
    lua_State* state, uintptr_t slot, const APINode& type, const void*& record)
{
    // Keyed by the type node and the prefix: pushes look the name up once.
    StateCache& cache = CacheOf(state);
    const uintptr_t key = ClassKey(type, slot);
    const StateCache::LastMetatable& last = cache.LastOf(key);
    if (key == last.key) [[likely]] {
        record = last.record;
        return lua_rawgeti(state, LUA_REGISTRYINDEX, last.reference);
    }
    return FindClassMetatable(state, cache, key, slot, type, record);
}

constexpr uintptr_t kNewCPtrSlot = 1;

} // namespace

int LuaPushClassMetatable(lua_State* state, const char* prefix, const APINode& type)
{
    const uintptr_t slot = LuaPrefixSlot(prefix);
    if (slot == 4)
        return luaL_getmetatable(state, LuaMetatableName(prefix, type).c_str());
    const void* record = nullptr;
    return PushClassMetatable(state, slot, type, record);
}

void LuaSetInlineMetatable(lua_State* state, const APINode& type, void* storage, size_t size)
{
    // The common case, a metatable the registry holds as a table, is set without asking again what it is, its record
    // written where LuaNewEngineUserdata laid it out, after the payload rounded up to whole words.
    const void* record = nullptr;
    if (PushClassMetatable(state, kNewCPtrSlot, type, record) == LUA_TTABLE) [[likely]] {
        char* memory = static_cast<char*>(storage) - kLuaOwnedPayload;
        const size_t payload = (kLuaOwnedPayload + size + sizeof(uint64_t) - 1) / sizeof(uint64_t) * sizeof(uint64_t);
        std::memcpy(memory + payload, &record, sizeof record);
        lua_setmetatable(state, -2);
        return;
    }
    LuaSetEngineMetatable(state);
}

void* LuaPushInlineRecord(lua_State* state, const APINode& type, size_t size)
{
    // LuaNewInlineRecord and LuaSetInlineMetatable in one frame: the layout is worked out once, and the record word
    // is written with the tag. Nothing runs between the metatable and the caller's construction of the record.
    const size_t payload = (kLuaOwnedPayload + size + sizeof(uint64_t) - 1) / sizeof(uint64_t) * sizeof(uint64_t);
    char* memory = static_cast<char*>(lua_newuserdata(state, payload + 2 * sizeof(uint64_t)));
    void* storage = memory + kLuaOwnedPayload;
    std::memcpy(memory, &storage, sizeof storage);
    LuaSetLoneKeptField(memory, LuaUserdataKind::Owned, nullptr);
    const uint64_t tag = EngineTag(memory, LuaUserdataKind::Owned);
    std::memcpy(memory + payload + sizeof(uint64_t), &tag, sizeof tag);
    const void* record = nullptr;
    if (PushClassMetatable(state, kNewCPtrSlot, type, record) == LUA_TTABLE) [[likely]] {
        std::memcpy(memory + payload, &record, sizeof record);
        lua_setmetatable(state, -2);
        return storage;
    }
    LuaSetEngineMetatable(state);
    return storage;
}

namespace {

lua_Integer HandleKey(const void* object)
{
    return lua_Integer(reinterpret_cast<uintptr_t>(object));
}

// Pushes the state's table of handles; false, pushing nothing, before one is made (or when a script replaced it).
bool PushHandleTable(lua_State* state, const StateCache& cache)
{
    if (cache.handles == LUA_NOREF)
        return false;
    if (lua_rawgeti(state, LUA_REGISTRYINDEX, cache.handles) == LUA_TTABLE)
        return true;
    lua_pop(state, 1);
    return false;
}

} // namespace

bool LuaPushKeptHandle(lua_State* state, const void* object, const APINode& type)
{
    StateCache& cache = CacheOf(state);
    const uintptr_t key = ClassKey(type, LuaPrefixSlot(kLuaStrongPtrPrefix));
    const auto found = cache.metatables.find(key);
    if (found == cache.metatables.end() || !PushHandleTable(state, cache))
        return false;
    // The handle holds its object: while it is alive and still holds this address, no other object can have it. It
    // is handed out again only while it still is what a new push would make: a strong handle of that class, with
    // the class's metatable (a script may have given it another one or emptied it through its collector).
    if (lua_rawgeti(state, -1, HandleKey(object)) == LUA_TUSERDATA) {
        void* memory = nullptr;
        const void* record = nullptr;
        if (LuaEngineUserdataWord(state, -1, memory, record) == uint64_t(LuaUserdataKind::Handle)
            && record == found->second.record && static_cast<StrongPtr<Abstract>*>(memory)->Ptr() == object
            && lua_getmetatable(state, -1)) {
            const bool same = lua_topointer(state, -1) == record;
            lua_pop(state, 1);
            if (same) {
                lua_replace(state, -2);
                return true;
            }
        }
    }
    lua_pop(state, 2);
    return false;
}

void LuaKeepHandle(lua_State* state, const void* object)
{
    StateCache& cache = CacheOf(state);
    if (!PushHandleTable(state, cache)) {
        // Weak values: the table never keeps a handle, nor so its object, alive.
        lua_createtable(state, 0, 4);
        lua_createtable(state, 0, 2);
        lua_pushliteral(state, "v");
        lua_setfield(state, -2, "__mode");
        lua_pushboolean(state, 0);
        lua_setfield(state, -2, "__metatable");
        lua_setmetatable(state, -2);
        lua_pushvalue(state, -1);
        if (cache.handles != LUA_NOREF)
            lua_rawseti(state, LUA_REGISTRYINDEX, cache.handles);
        else
            cache.handles = luaL_ref(state, LUA_REGISTRYINDEX);
    }
    lua_pushvalue(state, -2);
    lua_rawseti(state, -2, HandleKey(object));
    lua_pop(state, 1);
}

namespace {

// Holds the table at index for as long as the cache lives, in a table the cache's owner holds: no other table, of
// this state or another, takes its address while its info stands. The registry itself is left as it was: scripts
// walk it. A cache a script has taken out of the registry holds its tables there instead.
void KeepRemembered(lua_State* state, StateCache& cache, int index)
{
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &g_stateCacheKey) == LUA_TUSERDATA) {
        const auto* owner = static_cast<StateCacheOwner*>(LuaTaggedMemory(state, -1, LuaUserdataKind::CacheOwner));
        if (owner && owner->cache == &cache) {
            if (lua_getuservalue(state, -1) != LUA_TTABLE) {
                lua_pop(state, 1);
                lua_newtable(state);
                lua_pushvalue(state, -1);
                lua_setuservalue(state, -3);
            }
            lua_pushvalue(state, index);
            lua_rawseti(state, -2, lua_Integer(lua_rawlen(state, -2)) + 1);
            lua_pop(state, 2);
            return;
        }
    }
    lua_pop(state, 1);
    lua_pushvalue(state, index);
    luaL_ref(state, LUA_REGISTRYINDEX);
}

} // namespace

void LuaRememberClassMetatable(lua_State* state, int index, const char* prefix, const APINode& type)
{
    const size_t slot = LuaPrefixSlot(prefix);
    if (slot == 4)
        return;
    index = lua_absindex(state, index);
    StateCache& cache = CacheOf(state);
    const auto [entry, added] = cache.infos.try_emplace(lua_topointer(state, index));
    if (added)
        KeepRemembered(state, cache, index);
    MetatableInfo& info = entry->second;
    info.prefix = int(slot);
    info.type = type.Self();
    info.destroy = LuaDestroyFunctionOf(&type);
    info.name = LuaMetatableName(prefix, type);
    info.apiName = type.GetURI();
    // A handle typed only as Abstract is null, but for an object of no class (see LuaFoundName).
    const bool null = info.prefix >= 2 && type.Self() == LuaAbstractType();
    LuaPushString(state, null ? String("null") : info.apiName);
    lua_setfield(state, index, "__name");
}

void LuaRememberTableName(lua_State* state, int index, const String& name, const String& apiName)
{
    CacheOf(state).tableNames.insert_or_assign(lua_topointer(state, index), std::make_pair(name, apiName));
    index = lua_absindex(state, index);
    LuaPushString(state, apiName);
    lua_setfield(state, index, "__name");
}

// ---- Engine userdata ----

void* LuaNewEngineUserdata(lua_State* state, size_t size, LuaUserdataKind kind)
{
    // Every payload is a whole number of words, so the record and the tag after it are aligned.
    size = (size + sizeof(uint64_t) - 1) / sizeof(uint64_t) * sizeof(uint64_t);
    void* memory = lua_newuserdata(state, size + 2 * sizeof(uint64_t));
    const void* record = nullptr;
    std::memcpy(static_cast<char*>(memory) + size, &record, sizeof record);
    const uint64_t tag = EngineTag(memory, kind);
    std::memcpy(static_cast<char*>(memory) + size + sizeof(uint64_t), &tag, sizeof tag);
    return memory;
}

void LuaSetEngineMetatable(lua_State* state)
{
    // A script can put anything where the registry held a metatable: what is no table gives no metatable.
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        lua_pushnil(state);
    }
    const void* record = lua_istable(state, -1) ? lua_topointer(state, -1) : nullptr;
    auto* memory = static_cast<char*>(lua_touserdata(state, -2));
    std::memcpy(memory + lua_rawlen(state, -2) - 2 * sizeof(uint64_t), &record, sizeof record);
    lua_setmetatable(state, -2);
}

namespace {

// The record of the engine userdata at index; false for every other value.
bool EngineRecord(lua_State* state, int index, const void*& record)
{
    void* memory = nullptr;
    return LuaEngineUserdataKind(state, index, memory, record) != LuaUserdataKind::None;
}

// The look-up of an info not in the thread's memo.
[[gnu::noinline]] MetatableInfo* FindRecordInfo(lua_State* state, const void* record)
{
    RecentInfos& recent = tRecentInfos;
    const uint64_t closed = gClosedCaches.load(std::memory_order_acquire);
    if (recent.closed != closed) {
        recent.slots = {};
        recent.closed = closed;
    }
    StateCache& cache = CacheOf(state);
    const auto found = cache.infos.find(record);
    if (found == cache.infos.end())
        return nullptr;
    recent.SlotOf(record) = { record, &found->second };
    return &found->second;
}

// What the state remembers of the class metatable an engine userdata was given, null when it was given none the
// engine registered.
// Inlined into the readers: a call of its own costs as much as its hit path.
[[gnu::always_inline]] inline MetatableInfo* RecordInfo(lua_State* state, const void* record)
{
    if (!record)
        return nullptr;
    RecentInfos& recent = tRecentInfos;
    const RecentInfos::Recent& slot = recent.SlotOf(record);
    if (slot.record == record && recent.closed == gClosedCaches.load(std::memory_order_acquire)) [[likely]]
        return slot.info;
    return FindRecordInfo(state, record);
}

// The node the info's class metatable stands for; once that node has gone, the one its name resolves to now.
StrongPtr<APINode> InfoType(MetatableInfo& info)
{
    StrongPtr<APINode> type = info.type.lock();
    if (!type) {
        type = LuaTypeFromName(info.name);
        // Only a resolved node is kept: a name that resolves later must not stay on its placeholder.
        if (type && !type->Is(Enum_APINodeType::E_unresolved))
            info.type = type;
    }
    return type;
}

} // namespace

bool LuaRecordedOwned(lua_State* state, int index, LuaDestroyFunction& destroy)
{
    const void* record = nullptr;
    if (!EngineRecord(state, index, record))
        return false;
    MetatableInfo* info = RecordInfo(state, record);
    if (!info || info->prefix != 1)
        return false;
    // A function registered after the class was published is found through its node.
    if (!info->destroy)
        info->destroy = LuaDestroyFunctionOf(info->type.lock().Ptr());
    destroy = info->destroy;
    return true;
}

bool LuaRecordFits(lua_State* state, int index, int rule, const APINode& node)
{
    const void* record = nullptr;
    if (!EngineRecord(state, index, record))
        return false;
    MetatableInfo* info = RecordInfo(state, record);
    if (!info || (rule == 0 ? info->prefix > 1 : info->prefix != rule))
        return false;
    const StrongPtr<APINode> type = InfoType(*info);
    return type && (type.Ptr() == &node || type->Func_IsA(node.Self()));
}

LuaUserdataKind LuaEngineUserdataKind(lua_State* state, int index)
{
    void* memory = nullptr;
    return LuaEngineUserdataKind(state, index, memory);
}

uint64_t LuaMakeTagSecret()
{
    std::random_device device;
    return (uint64_t(device()) << 32) ^ uint64_t(device()) ^ 0x9e3779b97f4a7c15ull;
}

bool LuaIsEngineUserdata(lua_State* state, int index)
{
    return LuaEngineUserdataKind(state, index) != LuaUserdataKind::None;
}

void* LuaUserdataObject(lua_State* state, int index, LuaUserdataKind kind)
{
    if (kind == LuaUserdataKind::None)
        return nullptr;
    if (kind == LuaUserdataKind::Borrowed)
        return LuaBorrowedObject(state, index);
    return *static_cast<void**>(lua_touserdata(state, index));
}

void* LuaFirstWord(lua_State* state, int index)
{
    return LuaUserdataObject(state, index, LuaEngineUserdataKind(state, index));
}

namespace {

// A weak handle of a node kept in Lua: the member and type caches hold them. Tagged like the engine's userdata,
// with a kind no reader accepts as a value.
struct NodeBox {
    WeakPtr<APINode> node;
    // Where the node was last seen among its parent's children.
    uint32_t position = 0;
    // Read on every member access without taking references: the object behind each weak handle above and below,
    // valid while that handle's use count is not 0.
    APINode* member = nullptr;
    WeakPtr<APINode> parent;
    APINode* parentObject = nullptr;
    bool takesInstance = false;
};

int ReleaseNodeBox(lua_State* state)
{
    // Reset rather than destroyed: running it twice must stay harmless. A script can reach the collector through
    // the debug library: it takes boxes alone.
    if (auto* box = static_cast<NodeBox*>(LuaTaggedMemory(state, 1, LuaUserdataKind::NodeBox))) {
        box->node.reset();
        box->parent.reset();
    }
    return 0;
}

} // namespace

void LuaPushNodeBox(lua_State* state, const StrongPtr<APINode>& node)
{
    auto* box = new (LuaNewEngineUserdata(state, sizeof(NodeBox), LuaUserdataKind::NodeBox)) NodeBox {};
    box->node = node;
    box->member = node.Ptr();
    if (node) {
        StrongPtr<APINode> parent = node->Parent.lock();
        box->parent = parent;
        box->parentObject = parent.Ptr();
        box->takesInstance = node->Get_HasInstanceParameter();
    }
    if (luaL_newmetatable(state, "_QEN_NODE_BOX")) {
        lua_pushcfunction(state, LuaFinalizer<ReleaseNodeBox>);
        lua_setfield(state, -2, "__gc");
        lua_pushboolean(state, 0);
        lua_setfield(state, -2, "__metatable");
    }
    lua_setmetatable(state, -2);
}

StrongPtr<APINode> LuaNodeBoxNode(lua_State* state, int index)
{
    auto* box = static_cast<NodeBox*>(LuaTaggedMemory(state, index, LuaUserdataKind::NodeBox));
    return box ? box->node.lock() : nullptr;
}

APINode* LuaNodeBoxMember(lua_State* state, int index, bool& takesInstance)
{
    auto* box = static_cast<NodeBox*>(LuaTaggedMemory(state, index, LuaUserdataKind::NodeBox));
    if (!box)
        return nullptr;
    // Both alive, and the node still hangs under the parent it had when it was cached.
    if (!box->node || !box->parent || box->member->Parent.Block() != box->parent.Block())
        return nullptr;
    const auto& children = box->parentObject->Children;
    bool found = box->position < children.size() && children[box->position].Ptr() == box->member;
    for (size_t i = 0; !found && i < children.size(); ++i) {
        if (children[i].Ptr() == box->member) {
            box->position = uint32_t(i);
            found = true;
        }
    }
    takesInstance = box->takesInstance;
    return found ? box->member : nullptr;
}

int LuaClassPrefixOfValue(lua_State* state, int index, StrongPtr<APINode>* type)
{
    index = lua_absindex(state, index);
    if (const void* record = nullptr; EngineRecord(state, index, record)) {
        MetatableInfo* info = RecordInfo(state, record);
        if (type)
            *type = info ? InfoType(*info) : LuaTypeFromName("void");
        return info ? info->prefix : -1;
    }
    if (!lua_getmetatable(state, index)) {
        if (type)
            *type = LuaTypeFromName("void");
        return -1;
    }
    // A class metatable the engine registered says its prefix without its name being read; the node its name
    // resolves to is looked up again only once the one found before has gone.
    StateCache& cache = CacheOf(state);
    const auto found = cache.infos.find(lua_topointer(state, -1));
    int prefix = -1;
    if (found != cache.infos.end()) {
        MetatableInfo& info = found->second;
        prefix = info.prefix;
        if (type) {
            *type = info.type.lock();
            if (!*type) {
                *type = LuaTypeFromName(info.name);
                // Only a resolved node is kept: a name that resolves later must not stay on its placeholder.
                if (*type && !(*type)->Is(Enum_APINodeType::E_unresolved))
                    info.type = *type;
            }
        }
    } else {
        lua_pushliteral(state, "__name");
        lua_rawget(state, -2);
        const String text = LuaToString(state, -1);
        lua_pop(state, 1);
        for (int i = 0; i < 4 && prefix < 0; ++i) {
            if (text.rfind(g_prefixes[i], 0) == 0)
                prefix = i;
        }
        if (type)
            *type = LuaTypeFromName(text);
    }
    lua_pop(state, 1);
    return prefix;
}

const void* LuaMetatableIdentity(lua_State* state, int index)
{
    if (const void* record = nullptr; EngineRecord(state, index, record))
        return record;
    if (!lua_getmetatable(state, index))
        return nullptr;
    const void* metatable = lua_topointer(state, -1);
    lua_pop(state, 1);
    return metatable;
}

bool LuaIsClassMetatable(lua_State* state, const void* metatable)
{
    return CacheOf(state).infos.count(metatable) > 0;
}

StrongPtr<APINode> LuaRegisteredClassNode(lua_State* state, const void* metatable, int* prefix)
{
    const StateCache& cache = CacheOf(state);
    const auto found = cache.infos.find(metatable);
    if (found == cache.infos.end())
        return nullptr;
    if (prefix)
        *prefix = found->second.prefix;
    return found->second.type.lock();
}

StrongPtr<APINode> LuaTypeOfValue(lua_State* state, int index)
{
    StrongPtr<APINode> type;
    LuaClassPrefixOfValue(state, index, &type);
    return type;
}

// ---- Readers ----

String LuaGetTypeName(lua_State* state, int index)
{
    index = lua_absindex(state, index);
    if (const void* record = nullptr; EngineRecord(state, index, record)) {
        const MetatableInfo* info = RecordInfo(state, record);
        if (info)
            return info->name;
        // A metatable the engine gave but did not register a class with (none of the four prefixes): its name
        // counts while the value still has it.
        if (!record || !lua_getmetatable(state, index))
            return "void";
        const bool same = lua_topointer(state, -1) == record;
        lua_pop(state, 1);
        if (!same)
            return "void";
    }
    if (!lua_getmetatable(state, index))
        return "void";
    // A class table carries its class's metatable, whose "__name" is the API name: the registry name is kept; so for
    // a namespace's or an enumeration's table.
    StateCache& cache = CacheOf(state);
    if (const auto found = cache.infos.find(lua_topointer(state, -1)); found != cache.infos.end()) {
        lua_pop(state, 1);
        return found->second.name;
    }
    if (const auto named = cache.tableNames.find(lua_topointer(state, -1)); named != cache.tableNames.end()) {
        lua_pop(state, 1);
        return named->second.first;
    }
    lua_pushliteral(state, "__name");
    lua_rawget(state, -2);
    String name = LuaToString(state, -1);
    lua_pop(state, 2);
    return name;
}

namespace {

// A value of a class by its API name; a handle typed only as Abstract that holds nothing is null.
String NamedValue(lua_State* state, int index, const MetatableInfo& info)
{
    if (info.type.PtrIfAlive() == LuaAbstractType().Ptr() && info.prefix >= 2 && !LuaFirstWord(state, index))
        return "null";
    return info.apiName;
}

} // namespace

String LuaFoundName(lua_State* state, int index)
{
    index = lua_absindex(state, index);
    // An engine class is named as the API names it; other metatables by their "__name".
    if (const void* record = nullptr; EngineRecord(state, index, record)) {
        if (const MetatableInfo* info = RecordInfo(state, record))
            return NamedValue(state, index, *info);
    } else if (lua_getmetatable(state, index)) {
        StateCache& cache = CacheOf(state);
        const void* metatable = lua_topointer(state, -1);
        lua_pop(state, 1);
        if (const auto found = cache.infos.find(metatable); found != cache.infos.end())
            return NamedValue(state, index, found->second);
        if (const auto named = cache.tableNames.find(metatable); named != cache.tableNames.end())
            return named->second.second;
    }
    String name = LuaGetTypeName(state, index);
    if (name.empty() || name == "void")
        return lua_typename(state, lua_type(state, index));
    return name;
}

String LuaArgumentPlace(lua_State* state, int index)
{
    const int position = lua_absindex(state, index);
    lua_Debug call;
    if (!lua_getstack(state, 0, &call) || !lua_getinfo(state, "n", &call))
        return String();
    const String namewhat = call.namewhat ? call.namewhat : "";
    if (namewhat == "metamethod") {
        if (const APINode* member = LuaSettingScope::Current())
            return " (the value set to '" + member->GetURI() + "')";
        return String();
    }
    // A method's object is the first value; Lua counts its arguments after it.
    const int argument = namewhat == "method" ? position - 1 : position;
    const String of = call.name ? " of '" + String(call.name) + "'" : String();
    if (argument < 1)
        return " (the object" + of + ")";
    return " (argument " + std::to_string(argument) + of + ")";
}

namespace {

// The type a value names when it stands for a node, for the error when none has that name.
String UnresolvedName(lua_State* state, int index, const String& text)
{
    if (text.empty() || text == "void")
        return lua_typename(state, lua_type(state, index));
    return text;
}

} // namespace

StrongPtr<APINode> LuaTypeFromName(const String& name)
{
    String text = name;
    for (const char* prefix : { kLuaNewCPtrPrefix, kLuaCPtrPrefix, kLuaStrongPtrPrefix, kLuaWeakPtrPrefix })
        text = LuaCutPrefix(text, prefix);
    return FindType(LuaReplace(text, "__", "."));
}

namespace {

// Prefix slots, in the order of the prefix table.
constexpr unsigned kPointerSlots = 1u << 0 | 1u << 1;
constexpr unsigned kHandleSlots = 1u << 2 | 1u << 3;
constexpr int kStrongSlot = 2;
constexpr int kWeakSlot = 3;

// Whether the class an info names derives from type, through the nodes: the case of a value of another class than
// the one read, or of a class whose node has gone since.
[[gnu::noinline]] bool InfoDerivesFrom(MetatableInfo& info, const APINode& type)
{
    const StrongPtr<APINode> found = InfoType(info);
    return found && !found->Is(Enum_APINodeType::E_unresolved) && found->Func_IsA(type.Self());
}

// Whether the class an info names is the type or derives from it. A handle of its own class needs no reference
// taken; another one is checked through its node.
[[gnu::always_inline]] inline bool Fits(MetatableInfo& info, const APINode& type)
{
    const APINode* held = info.type.PtrIfAlive();
    return (held == &type && !held->Is(Enum_APINodeType::E_unresolved)) || InfoDerivesFrom(info, type);
}

// The success path of the object readers, without reading the class name: an engine userdata whose class
// metatable the state registered, of one of the kinds asked for (a bit per prefix slot), whose class is the type
// or derives from it. Anything else answers null and goes the checked way, which words the refusal.
// Inlined into each reader: with its prefixes known and its results in registers, the hit path is a few loads.
[[gnu::always_inline]] inline void* FastFit(
    lua_State* state, int index, const APINode& type, unsigned slots, int& prefix, LuaUserdataKind& kind)
{
    void* memory = nullptr;
    const void* record = nullptr;
    kind = LuaEngineUserdataKind(state, index, memory, record);
    if (kind == LuaUserdataKind::None || !record)
        return nullptr;
    MetatableInfo* info = RecordInfo(state, record);
    if (!info || info->prefix < 0 || (slots & (1u << unsigned(info->prefix))) == 0)
        return nullptr;
    if (!Fits(*info, type))
        return nullptr;
    prefix = info->prefix;
    return memory;
}

} // namespace

bool LuaCheckType(lua_State* state, int index, const StrongPtr<APINode>& type, String& foundName,
    std::initializer_list<const char*> prefixes)
{
    if (!type)
        FailAssertion("type");
    foundName = LuaGetTypeName(state, index);
    String text = foundName;
    for (const char* prefix : prefixes)
        text = LuaReplace(text, prefix, "");
    StrongPtr<APINode> found = FindType(LuaReplace(text, "__", "."));
    // The null value is of every type.
    if (found && found == LuaAbstractType() && lua_type(state, index) == LUA_TUSERDATA
        && *static_cast<void**>(lua_touserdata(state, index)) == nullptr)
        return true;
    if (!found || found->Is(Enum_APINodeType::E_unresolved))
        return false;
    return found->Func_IsA(type);
}

int64_t LuaReadInteger(lua_State* state, int index)
{
    const int kind = lua_type(state, index);
    // A Lua boolean counts as 1 or 0 where a bool or an integer is read.
    if (kind == LUA_TBOOLEAN)
        return lua_toboolean(state, index) ? 1 : 0;
    if (kind != LUA_TUSERDATA)
        return lua_tointegerx(state, index, nullptr);
    auto* variant = static_cast<Root::Variant*>(LuaReadCPtr(state, index, LuaVariantType(), false));
    if (!variant)
        LuaRaise(state, "Integer value expected; found: " + LuaFoundName(state, index));
    return variant->ToInt();
}

bool LuaReadBool(lua_State* state, int index)
{
    return LuaReadInteger(state, index) != 0;
}

namespace {

// Anything but a number or a numeric string, apart so that the common case keeps a small frame.
[[gnu::noinline]] double ReadOtherNumber(lua_State* state, int index)
{
    const int kind = lua_type(state, index);
    if (kind == LUA_TUSERDATA) {
        auto* variant = static_cast<Root::Variant*>(LuaReadCPtr(state, index, LuaVariantType(), false));
        if (!variant)
            LuaRaise(state, "Floating-point value expected; found: " + LuaFoundName(state, index));
        return variant->ToDouble();
    }
    if (kind == LUA_TFUNCTION)
        LuaRaise(state, "Value cannot be converted to a number.");
    return lua_tonumberx(state, index, nullptr);
}

} // namespace

double LuaReadNumber(lua_State* state, int index)
{
    // Numbers and numeric strings first: one call into Lua for the common case.
    int isNumber = 0;
    const double number = lua_tonumberx(state, index, &isNumber);
    return isNumber ? number : ReadOtherNumber(state, index);
}

String LuaToString(lua_State* state, int index)
{
    switch (lua_type(state, index)) {
    case LUA_TUSERDATA:
        return LuaUserdataToString(state, index, LuaTypeOfValue(state, index));
    case LUA_TNUMBER:
        return FormatDouble(LuaReadNumber(state, index), 6, false);
    case LUA_TTABLE:
        // Logged, and read as the empty text: a table where text is read does not stop the script.
        LogError("Array cannot be converted to string.");
        return String();
    case LUA_TFUNCTION:
        LuaRaise(state, "Value cannot be converted to a string.");
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(state, index, &length);
        return String(text, length);
    }
    default:
        return String();
    }
}

void LuaReadString(lua_State* state, int index, String& output)
{
    output = LuaToString(state, index);
}

String LuaUserdataToString(lua_State* state, int index, const StrongPtr<APINode>& type)
{
    void* object = LuaFirstWord(state, index);
    if (!object) {
        LogError("String conversion function expected instance.");
        return String();
    }
    if (type && type == LuaVariantType())
        return static_cast<Root::Variant*>(object)->ToString();
    if (type && type->Get_IsStructure()) {
        // The stored, writable members of a structure, each read through the structure's own serialization:
        // "{1,2.5,3}". Computed and read-only members are left out.
        constexpr uint32_t skipped = uint32_t(Enum_APINodeFlags::E_readonly) | uint32_t(Enum_APINodeFlags::E_transient)
            | uint32_t(Enum_APINodeFlags::E_transparent);
        const auto serialize = type->Get_SerializeFunction();
        String text;
        for (const StrongPtr<APINode>& child : type->Children) {
            if (!child || !child->Is(Enum_APINodeType::E_property) || (uint32_t(child->Flags) & skipped) != 0)
                continue;
            PropertyGetter getter({ child->Name }, { -1 });
            getter.mVariant = Root::Variant();
            if (serialize)
                serialize(object, &getter);
            const auto* value = std::any_cast<Root::Variant>(&getter.mVariant);
            text += (value ? value->ToString() : String()) + ",";
        }
        if (!text.empty())
            text.pop_back();
        return "{" + text + "}";
    }
    LogError("Invalid use of string conversion.");
    return String();
}

void* LuaReadCPtr(lua_State* state, int index, const StrongPtr<APINode>& type, bool required)
{
    int prefix = -1;
    LuaUserdataKind fastKind = LuaUserdataKind::None;
    if (type && FastFit(state, index, *type, kPointerSlots, prefix, fastKind)) {
        if (void* object = LuaUserdataObject(state, index, fastKind))
            return object;
    }
    String found;
    const bool fits = LuaCheckType(state, index, type, found, { kLuaCPtrPrefix, kLuaNewCPtrPrefix });
    const bool isUserdata = lua_type(state, index) == LUA_TUSERDATA;
    const LuaUserdataKind kind = isUserdata ? LuaEngineUserdataKind(state, index) : LuaUserdataKind::None;
    // A userdata that is not the engine's own never passes, whatever its metatable says.
    if (!fits || (isUserdata && kind == LuaUserdataKind::None)) {
        if (!required)
            return nullptr;
        LuaRaise(state, "Value of type '" + type->GetURI() + "' expected; found: " + LuaFoundName(state, index));
    }
    if (!isUserdata) {
        if (!required)
            return nullptr;
        LuaRaise(state,
            "Value of type '" + type->GetURI() + "' expected to be a pointer" + LuaArgumentPlace(state, index) + ".");
    }
    // A borrowed value whose storage went away raises the null-structure error, also where a value is optional.
    void* object = LuaUserdataObject(state, index, kind);
    if (!object) {
        if (!required)
            return nullptr;
        LuaRaise(state, "Structure of type '" + type->GetURI() + "' is null.");
    }
    return object;
}

namespace {

// The handle in a StrongPtr or WeakPtr userdata; a weak one is locked.
StrongPtr<Abstract> HandleOf(lua_State* state, int index, const String& foundName)
{
    void* memory = lua_touserdata(state, index);
    if (foundName.rfind(kLuaWeakPtrPrefix, 0) == 0)
        return static_cast<WeakPtr<Abstract>*>(memory)->lock();
    if (foundName.rfind(kLuaStrongPtrPrefix, 0) == 0)
        return *static_cast<StrongPtr<Abstract>*>(memory);
    return nullptr;
}

// A handle userdata that passes the fast check, read without its class name.
bool FastHandle(lua_State* state, int index, const APINode* type, StrongPtr<Abstract>& handle)
{
    int prefix = -1;
    LuaUserdataKind kind = LuaUserdataKind::None;
    void* memory = type ? FastFit(state, index, *type, kHandleSlots, prefix, kind) : nullptr;
    if (!memory || kind != LuaUserdataKind::Handle)
        return false;
    if (prefix == kWeakSlot)
        handle = static_cast<WeakPtr<Abstract>*>(memory)->lock();
    else
        handle = *static_cast<StrongPtr<Abstract>*>(memory);
    return true;
}

bool IsHandleUserdata(lua_State* state, int index)
{
    return LuaEngineUserdataKind(state, index) == LuaUserdataKind::Handle;
}

// The length of a table whose keys are exactly 1..n; another key raises the error before any value is read.
lua_Integer LuaSequenceLength(lua_State* state, int table)
{
    lua_Integer count = 0;
    lua_Integer largest = 0;
    lua_pushnil(state);
    while (lua_next(state, table) != 0) {
        lua_pop(state, 1);
        int isInteger = 0;
        const lua_Integer key = lua_type(state, -1) == LUA_TNUMBER ? lua_tointegerx(state, -1, &isInteger) : 0;
        if (!isInteger || key < 1) {
            LuaToTextRaising(state, -1);
            const String text = LuaToString(state, -1);
            lua_pop(state, 2);
            LuaRaise(state, "Array expected with the keys 1 to n; found the key " + text + ".");
        }
        ++count;
        largest = std::max(largest, key);
    }
    // Distinct keys from 1 whose largest is their number leave no gap.
    if (largest != count)
        LuaRaise(state, "Array expected with the keys 1 to n; found the key " + std::to_string(largest) + ".");
    return count;
}

} // namespace

bool LuaReadFittingHandle(lua_State* state, int index, const APINode& type, StrongPtr<Abstract>& handle)
{
    return FastHandle(state, index, &type, handle);
}

// Every argument of a glue call passes here: each test returns at once, so the hit path keeps no merged results.
const StrongPtr<Abstract>* LuaFittingStrongHandle(lua_State* state, int index, const APINode& type)
{
    void* memory = nullptr;
    const void* record = nullptr;
    if (LuaEngineUserdataWord(state, index, memory, record) != uint64_t(LuaUserdataKind::Handle) || !record)
        return nullptr;
    MetatableInfo* info = RecordInfo(state, record);
    if (!info || info->prefix != kStrongSlot || !Fits(*info, type))
        return nullptr;
    return static_cast<const StrongPtr<Abstract>*>(memory);
}

void* LuaReadFittingRecord(lua_State* state, int index, const APINode& type)
{
    void* memory = nullptr;
    const void* record = nullptr;
    const uint64_t kind = LuaEngineUserdataWord(state, index, memory, record);
    if (kind < uint64_t(LuaUserdataKind::Handle) || kind > uint64_t(LuaUserdataKind::Borrowed) || !record)
        return nullptr;
    MetatableInfo* info = RecordInfo(state, record);
    if (!info || info->prefix < 0 || (kPointerSlots & (1u << unsigned(info->prefix))) == 0 || !Fits(*info, type))
        return nullptr;
    // A borrowed value is checked against its storage; a record Lua holds is its first word.
    if (kind == uint64_t(LuaUserdataKind::Borrowed))
        return LuaBorrowedObject(state, index);
    return *static_cast<void**>(memory);
}

StrongPtr<Abstract> LuaReadStrongPtrTyped(lua_State* state, int index, const StrongPtr<APINode>& type)
{
    if (StrongPtr<Abstract> handle; FastHandle(state, index, type.Ptr(), handle))
        return handle;
    String found;
    if (LuaCheckType(state, index, type, found, { kLuaStrongPtrPrefix, kLuaWeakPtrPrefix })) {
        if (!IsHandleUserdata(state, index))
            LuaRaise(state,
                "Value of type '" + type->GetURI() + "' expected to be a pointer" + LuaArgumentPlace(state, index)
                    + ".");
        return HandleOf(state, index, found);
    }
    StrongPtr<APINode> nodeType = LuaAPINodeType();
    // Class and enum tables stand for their own nodes; an engine object (a scene, a timer, a vector) is no node and
    // is refused below, as a variant holding no node is, instead of becoming a node named after its metatable.
    if (nodeType && type->Func_IsA(nodeType) && lua_type(state, index) != LUA_TUSERDATA) {
        String text = LuaReplace(LuaCutPrefix(LuaCutPrefix(found, kLuaCPtrPrefix), "Enum__"), "__", ".");
        StrongPtr<APINode> node = FindType(text);
        if (!node)
            LuaRaise(state,
                "Could not resolve to type: " + UnresolvedName(state, index, text) + LuaArgumentPlace(state, index));
        return node;
    }
    auto* variant = static_cast<Root::Variant*>(LuaReadCPtr(state, index, LuaVariantType(), false));
    if (!variant)
        LuaRaise(state, "Value of type '" + type->GetURI() + "' expected; found: " + LuaFoundName(state, index));
    StrongPtr<APINode> held = variant->Get_Type();
    if (held && held->Func_IsA(type))
        return variant->Get_Pointer();
    LuaRaise(state, "Value of type '" + type->GetURI() + "' expected; found: " + (held ? held->GetURI() : "void"));
}

WeakPtr<Abstract> LuaReadWeakPtrTyped(lua_State* state, int index, const StrongPtr<APINode>& type)
{
    int prefix = -1;
    LuaUserdataKind kind = LuaUserdataKind::None;
    if (void* memory = type ? FastFit(state, index, *type, kHandleSlots, prefix, kind) : nullptr;
        memory && kind == LuaUserdataKind::Handle) {
        if (prefix == kWeakSlot)
            return *static_cast<WeakPtr<Abstract>*>(memory);
        return WeakPtr<Abstract>(*static_cast<StrongPtr<Abstract>*>(memory));
    }
    String found;
    if (LuaCheckType(state, index, type, found, { kLuaStrongPtrPrefix, kLuaWeakPtrPrefix })) {
        if (!IsHandleUserdata(state, index))
            LuaRaise(state,
                "Value of type '" + type->GetURI() + "' expected to be a pointer" + LuaArgumentPlace(state, index)
                    + ".");
        void* memory = lua_touserdata(state, index);
        if (found.rfind(kLuaWeakPtrPrefix, 0) == 0)
            return *static_cast<WeakPtr<Abstract>*>(memory);
        return WeakPtr<Abstract>(HandleOf(state, index, found));
    }
    StrongPtr<APINode> nodeType = LuaAPINodeType();
    if (nodeType && type->Func_IsA(nodeType) && lua_type(state, index) != LUA_TUSERDATA) {
        String text = LuaReplace(LuaCutPrefix(found, kLuaCPtrPrefix), "__", ".");
        StrongPtr<APINode> node = FindType(text);
        if (!node)
            LuaRaise(state,
                "Could not resolve to type: " + UnresolvedName(state, index, text) + LuaArgumentPlace(state, index));
        return WeakPtr<Abstract>(StrongPtr<Abstract>(node));
    }
    auto* variant = static_cast<Root::Variant*>(LuaReadCPtr(state, index, LuaVariantType(), false));
    if (!variant)
        LuaRaise(state, "Value of type '" + type->GetURI() + "' expected; found: " + LuaFoundName(state, index));
    StrongPtr<APINode> held = variant->Get_Type();
    if (held && held->Func_IsA(type))
        return variant->Get_Weak();
    LuaRaise(state, "Value of type '" + type->GetURI() + "' expected; found: " + (held ? held->GetURI() : "void"));
}

StrongPtr<Abstract> LuaReadStrongPtrOfType(lua_State* state, int index, const StrongPtr<APINode>& type)
{
    if (type && type == LuaAPINodeType())
        return LuaReadStrongPtrTyped(state, index, type);
    if (StrongPtr<Abstract> handle; type && FastHandle(state, index, type.Ptr(), handle))
        return handle;
    String found = LuaGetTypeName(state, index);
    if (type && !LuaCheckType(state, index, type, found, { kLuaStrongPtrPrefix, kLuaWeakPtrPrefix }))
        LuaRaise(state, "Value of type '" + type->GetURI() + "' expected; found: " + LuaFoundName(state, index));
    if (!IsHandleUserdata(state, index))
        LuaRaise(state, "Value expected to be a pointer" + LuaArgumentPlace(state, index) + ".");
    return HandleOf(state, index, found);
}

WeakPtr<Abstract> LuaReadWeakPtrOfType(lua_State* state, int index, const StrongPtr<APINode>& type)
{
    return WeakPtr<Abstract>(LuaReadStrongPtrOfType(state, index, type));
}

void LuaReadArrayElements(lua_State* state, int index, const APINode* recordType,
    void (*each)(lua_State* state, void* context), void* context, LuaArrayKeys keys)
{
    index = lua_absindex(state, index);
    int table = index;
    if (lua_type(state, index) == LUA_TUSERDATA) {
        auto* variant = static_cast<Root::Variant*>(LuaReadCPtr(state, index, LuaVariantType(), false));
        if (variant && variant->Get_IsArray()) {
            LuaPushValue(state, *variant);
            table = lua_gettop(state);
        }
    }
    if (lua_type(state, table) != LUA_TTABLE) {
        if (recordType)
            LuaRaise(state, "Array of type '" + recordType->GetURI() + "' expected but non-array was provided.");
        LuaRaise(state, "Array expected but non-array was provided.");
    }
    const String name = LuaGetTypeName(state, table);
    if (!name.empty() && name != "void")
        LuaRaise(state, "Array expected; found: " + LuaFoundName(state, table));
    if (keys == LuaArrayKeys::Sequence) {
        const lua_Integer count = LuaSequenceLength(state, table);
        for (lua_Integer key = 1; key <= count; ++key) {
            lua_rawgeti(state, table, key);
            each(state, context);
            lua_pop(state, 1);
        }
    } else {
        lua_pushnil(state);
        while (lua_next(state, table) != 0) {
            each(state, context);
            lua_pop(state, 1);
        }
    }
    if (table != index)
        lua_remove(state, table);
}

// ---- Errors of generated callers ----

void LuaRaise(lua_State* state, const String& text)
{
    // As luaL_error words it: the script's position, then the text.
    luaL_where(state, 1);
    lua_pushlstring(state, text.data(), text.size());
    lua_concat(state, 2);
    LuaThrowTop();
}

String LuaArgumentCountText(const String& function, int least, int most, int given)
{
    const String head = "Function '" + function + "' expected " + std::to_string(least);
    // A C++ name is followed by the call as the reference writes it.
    const String tail = ", but " + std::to_string(given) + " was provided." + ReferenceCallNote(function)
        + (given == 0 ? ReferenceDefaultNote(function) : String());
    if (least == most)
        return head + " argument(s)" + tail;
    return head + " to " + std::to_string(most) + " arguments" + tail;
}

void LuaArgumentCountError(lua_State* state, const String& function, int expected, int given)
{
    LuaRaise(state, LuaArgumentCountText(function, expected, expected, given));
}

void LuaArgumentRangeError(lua_State* state, const String& function, int least, int most, int given)
{
    LuaRaise(state, LuaArgumentCountText(function, least, most, given));
}

void LuaSetterCountError(lua_State* state, const String& function, int given)
{
    LuaRaise(state,
        "Setter function '" + function + "' expected 1 argument, but " + std::to_string(given) + " was provided."
            + ReferenceSetterNote(function));
}

} // namespace QEN
