// Member access from Lua: the __index, __newindex, __len, __tostring, __eq and __gc handlers of the metatables.
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/Abstract.h"
#include "Base/Assert.h"
#include "Base/Log.h"
#include "Engine/Lua/GlueRecords.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/ReferenceNames.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace QEN {

namespace {

using Root::APINode;
using Root::Enum_APINodeGeneratedFlags;
using Root::Enum_APINodeType;

enum class InstanceRule { Pointer, Strong, Weak };

String Quoted(const String& text)
{
    return "\"" + text + "\"";
}

// A property that holds a script value of its own (an instance, user or resource variable) rather than native code.
bool IsScriptVariable(const APINode& member)
{
    const uint32_t variableFlags = uint32_t(Enum_APINodeGeneratedFlags::E_instance)
        | uint32_t(Enum_APINodeGeneratedFlags::E_user) | uint32_t(Enum_APINodeGeneratedFlags::E_resource);
    return (uint32_t(member.GeneratedFlags) & variableFlags) != 0;
}

// The prefixes of the class metatables a handler's rule reads, as LuaRecordFits takes them.
int RuleSlot(InstanceRule rule)
{
    return rule == InstanceRule::Pointer ? 0 : rule == InstanceRule::Strong ? 2 : 3;
}

// The instance of the object argument by the handler's rule; a handle is copied into hold so that the
// object lives while the access runs. Without hold only whether there is one counts (a strong handle is then
// read in place, taking no reference).
void* TakeInstance(lua_State* state, const APINode& node, int index, InstanceRule rule, StrongPtr<Abstract>* hold)
{
    void* memory = nullptr;
    const LuaUserdataKind kind = LuaEngineUserdataKind(state, index, memory);
    if (kind == LuaUserdataKind::None)
        return nullptr;
    // The metatable says the rule; the layout must agree, whatever metatable a script gave the value.
    if ((rule == InstanceRule::Pointer) == (kind == LuaUserdataKind::Handle))
        return nullptr;
    // A value is read as the handler's class only when it was made as that class or one derived from it: a script
    // can hand a handler another class's value (debug.setmetatable, or calling the handler itself).
    if (!LuaRecordFits(state, index, RuleSlot(rule), node))
        return nullptr;
    switch (rule) {
    case InstanceRule::Pointer:
        return LuaUserdataObject(state, index, kind);
    case InstanceRule::Strong:
        if (!hold)
            return static_cast<StrongPtr<Abstract>*>(memory)->Ptr();
        *hold = *static_cast<StrongPtr<Abstract>*>(memory);
        return hold->Ptr();
    case InstanceRule::Weak:
        if (!hold)
            return static_cast<WeakPtr<Abstract>*>(memory)->lock().Ptr();
        *hold = static_cast<WeakPtr<Abstract>*>(memory)->lock();
        return hold->Ptr();
    }
    return nullptr;
}

const std::unordered_map<String, uint32_t>& ArrayMethods()
{
    static std::unordered_map<String, uint32_t> methods;
    static std::once_flag built;
    std::call_once(built, [] {
        using K = Enum_APINodeGeneratedFlags;
        const std::pair<const char*, K> names[] = { { "Add", K::E_arrayer_add }, { "InsertAt", K::E_arrayer_insertat },
            { "Insert", K::E_arrayer_insert }, { "RemoveAt", K::E_arrayer_removeat }, { "Remove", K::E_arrayer_remove },
            { "GetAt", K::E_arrayer_getat }, { "GetBackAt", K::E_arrayer_getbackat }, { "SetAt", K::E_arrayer_setat },
            { "SetBackAt", K::E_arrayer_setbackat }, { "Clear", K::E_arrayer_clear }, { "Size", K::E_arrayer_size } };
        for (const auto& [name, kind] : names)
            methods[name] = uint32_t(kind);
    });
    return methods;
}

int VariantMethod(lua_State* state)
{
    auto kind = static_cast<uint32_t>(lua_tointeger(state, lua_upvalueindex(1)));
    auto* variant = static_cast<Root::Variant*>(lua_touserdata(state, lua_upvalueindex(2)));
    if (!variant) {
        LogError("Member function expected instance.");
        return 0;
    }
    return LuaArrayAccessor(state, kind, *variant);
}

void PushMetatableTable(lua_State* state, const String& name)
{
    lua_newtable(state);
    luaL_getmetatable(state, name.c_str());
    lua_setmetatable(state, -2);
}

// Variant arrays: 1-based subscripts and the array method names; -1 when the key is no array access.
int ReadVariantArray(lua_State* state, const APINode& node, InstanceRule rule, const APINode*& lookup)
{
    StrongPtr<Abstract> hold;
    auto* variant = static_cast<Root::Variant*>(TakeInstance(state, node, 1, rule, &hold));
    if (!variant) {
        // The class table is no variant: a static member read through it is found as any class's.
        if (lua_type(state, 1) == LUA_TTABLE)
            return -1;
        LogError("Variant function expected instance.");
        return 0;
    }
    int isInteger = 0;
    const lua_Integer index = lua_tointegerx(state, 2, &isInteger);
    if (isInteger) {
        lua_pop(state, 1);
        lua_pushinteger(state, index - 1);
        return LuaArrayAccessor(state, uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_getat), *variant);
    }
    const String key = LuaToString(state, 2);
    auto method = ArrayMethods().find(key);
    if (method != ArrayMethods().end()) {
        lua_pop(state, 1);
        if (lua_gettop(state) != 1)
            FailAssertion("lua_gettop(L) == 1");
        if (method->second == uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_size)) {
            lua_pushinteger(state, static_cast<lua_Integer>(variant->GetElements().size()));
            return 1;
        }
        lua_pushinteger(state, method->second);
        lua_pushlightuserdata(state, variant);
        lua_pushcclosure(state, LuaEntry<VariantMethod>, 2);
        return 1;
    }
    StrongPtr<APINode> arrayNode = APINode::FindExisting("Root.Array");
    if (arrayNode) {
        for (const StrongPtr<APINode>& child : arrayNode->Children) {
            if (child && child->Name == key) {
                lookup = arrayNode.Ptr();
                break;
            }
        }
    }
    return -1;
}

// A member found by key: the node, whether it takes an object, and (when it came from the tree rather than the
// cache) a reference that keeps it for the access.
struct FoundMember {
    APINode* node = nullptr;
    bool takesInstance = false;
    StrongPtr<APINode> held;
};

// The handler's cache of members by key (its second upvalue, when it has one): the key's entry is pushed, the
// member returned while it lives and is still a member (members rebuilt by the API's owner are found afresh). A
// handler without a cache, or a key that is no string, pushes nothing.
bool CachedMember(lua_State* state, bool cached, bool& pushed, FoundMember& found)
{
    pushed = false;
    if (!cached || lua_type(state, 2) != LUA_TSTRING)
        return false;
    lua_pushvalue(state, 2);
    lua_rawget(state, lua_upvalueindex(2));
    pushed = true;
    found.node = LuaNodeBoxMember(state, -1, found.takesInstance);
    return found.node != nullptr;
}

// Remembers the member found for the key; the entry is pushed.
void CacheMember(lua_State* state, const StrongPtr<APINode>& member)
{
    LuaPushNodeBox(state, member);
    lua_pushvalue(state, 2);
    lua_pushvalue(state, -2);
    lua_rawset(state, lua_upvalueindex(2));
}

// The key's member, as Func_FindChild finds it (base classes included), through the handler's cache. With a cache
// the stack gains the member's cache entry on top; returns null when there is no such member.
FoundMember FindMember(lua_State* state, const APINode* lookup, const String*& name, String& storage, bool cached)
{
    bool pushed = false;
    FoundMember found;
    if (CachedMember(state, cached, pushed, found))
        return found;
    storage = LuaUnescapeKeyword(LuaToString(state, 2));
    name = &storage;
    found.held = const_cast<APINode*>(lookup)->Func_FindChild({ storage }, true);
    found.node = found.held.Ptr();
    found.takesInstance = found.node && found.node->Get_HasInstanceParameter();
    if (pushed) {
        lua_pop(state, 1);
        // An entry made while the state closes would never be released: the read goes without one.
        if (found.node && !LuaIsClosing(state))
            CacheMember(state, found.held);
    }
    return found;
}

// A reference to the member for the accesses that keep one.
StrongPtr<APINode> Held(const FoundMember& found)
{
    return found.held ? found.held : found.node->Self();
}

// The object a cached member runs on, by the handler's rule and the value's layout. A handle is read in place: the
// value stays on the stack while the member runs, so its reference keeps the object alive. A weak handle is locked
// into hold.
void* CachedInstance(lua_State* state, const APINode& node, InstanceRule rule, StrongPtr<Abstract>& hold, void*& memory,
    LuaUserdataKind& kind)
{
    kind = LuaEngineUserdataKind(state, 1, memory);
    if (kind == LuaUserdataKind::None || (rule == InstanceRule::Pointer) == (kind == LuaUserdataKind::Handle)
        || !LuaRecordFits(state, 1, RuleSlot(rule), node))
        return nullptr;
    if (rule == InstanceRule::Pointer)
        return LuaUserdataObject(state, 1, kind);
    if (rule == InstanceRule::Strong)
        return static_cast<StrongPtr<Abstract>*>(memory)->Ptr();
    hold = static_cast<WeakPtr<Abstract>*>(memory)->lock();
    return hold.Ptr();
}

// ---- Members by key address ----
// A class's member handlers share one of these (their third upvalue): the getters and methods read so far, by the
// key string they were read with. Lua interns short strings, so every read of a name gives the same string; each
// entry's string is kept in the userdata's user value, a table made with the first entry, so its address names that
// text for as long as the entry stands: a read compares addresses instead of asking Lua for a table look-up. An entry
// is checked as the cache table's are: its member still where it was found, under a parent that lives. A method's
// closure is kept in a registry slot of the entry's place, taken when a method first stands there: one raw read of
// the registry hands it out. A class whose objects are never read pays for neither. A key may stand in either place
// of its pair, picked by its address's mixed bits: the names a loop reads were interned one after the other, a few
// dozen bytes apart, and one place each by the address's low bits alone made several of them take turns in a place,
// every read of them then a miss.
struct FastMember {
    const char* key = nullptr;
    APINode* member = nullptr;
    WeakPtr<APINode> node;
    WeakPtr<APINode> parent;
    APINode* parentObject = nullptr;
    // The getter the entry was made for (null for a method): a member given another one is found afresh.
    APINode::LuaCallerType getter = nullptr;
    // The entry's place among its parent's children, in bytes from the first.
    uint32_t offset = 0;
    bool method = false;
    // The getter reads a plain field: it runs without the scopes of a call into the engine.
    bool plain = false;
    // The entry's own place among the class's, which names its method's registry slot.
    uint8_t place = 0;
    // The getter hands out a record field in place: its kept value is found without running it.
    GlueFieldReader field = nullptr;
    // A method handed out as a light C function: pushed as it is, without reading its registry slot.
    lua_CFunction light = nullptr;
};

struct FastMembers {
    static constexpr unsigned kPairBits = 4;
    static constexpr size_t kSlots = size_t(2) << kPairBits;
    static_assert(kSlots <= 256, "a place fits in a byte");
    FastMember slots[kSlots];
    // The class's metatables by prefix (CPtr, NewCPtr, StrongPtr, WeakPtr): a value whose record names the one of
    // its handler's rule was made as this class. A prefix without one holds the block's own address, which no
    // record holds.
    const void* accepted[4] = { this, this, this, this };
    // The handler slot the class's "__index" handlers find these in, -1 for none.
    int handlerSlot = -1;
    // Set by the collector, after which nothing is kept.
    bool released = false;
    // Each place's registry reference, which holds the closure of the method last kept there; LUA_NOREF until one is.
    int closures[kSlots];

    FastMembers() { std::fill(std::begin(closures), std::end(closures), LUA_NOREF); }

    // The first place of the key's pair.
    static size_t PairOf(const char* key)
    {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(key) >> 4) * 0x9e3779b97f4a7c15ull) >> (64 - kPairBits))
            * 2;
    }

    // Where the key's entry goes: the place it holds already, else an empty one of its pair, else the second, whose
    // entry gives way (the first stays with the key that took it).
    size_t PlaceOf(const char* key) const
    {
        const size_t first = PairOf(key);
        if (slots[first].key == key || (slots[first].key == nullptr && slots[first + 1].key != key))
            return first;
        return first + 1;
    }

    // The key's live entry, or null.
    const FastMember* Find(const char* key) const
    {
        const FastMember* found = &slots[PairOf(key)];
        if (found->key != key && (++found)->key != key)
            return nullptr;
        const FastMember& slot = *found;
        // The parent first: its children are read only while it lives. An entry with a key was made with its parent,
        // so it has the parent's block. The child at the entry's place is the entry's node when it shares the node's
        // control block, which the entry's weak handle keeps from being reused.
        const PtrBlock* parentBlock = slot.parent.Block();
        if (parentBlock->UseCount() == 0)
            return nullptr;
        const auto& children = slot.parentObject->Children;
        const auto* begin = reinterpret_cast<const char*>(children.data());
        const auto* end = reinterpret_cast<const char*>(std::to_address(children.end()));
        if (size_t(end - begin) <= slot.offset)
            return nullptr;
        const auto& child = *reinterpret_cast<const StrongPtr<APINode>*>(begin + slot.offset);
        if (child.Ptr() != slot.member || child.Block() != slot.node.Block()
            || slot.member->Parent.Block() != parentBlock)
            return nullptr;
        return slot.method || slot.member->LuaCaller == slot.getter ? &slot : nullptr;
    }

    // False when the member hangs under no parent: nothing is kept then.
    bool Remember(size_t place, const char* key, APINode& member, bool method)
    {
        StrongPtr<APINode> parent = member.Parent.lock();
        if (!parent)
            return false;
        const auto& children = parent->Children;
        for (size_t i = 0; i < children.size(); ++i) {
            if (children[i].Ptr() == &member) {
                APINode::LuaCallerType getter = method ? nullptr : member.LuaCaller;
                slots[place] = { key, &member, member.Self(), parent, parent.Ptr(), getter,
                    uint32_t(i * sizeof children[i]), method, getter && LuaIsPlainCaller(getter), uint8_t(place),
                    getter ? LuaFieldReaderOf(getter) : nullptr };
                return true;
            }
        }
        return false;
    }
};

// ---- Handlers that find their class's members without reading an upvalue ----
// The first classes a state publishes get "__index" handlers of their own, which find the class's members in a slot
// here instead of reading their closure's upvalue (kept for every other case). A slot names the state that claimed
// it and is given up when the members are collected, which a state's closing does before its memory is freed: a
// handler takes the slot's members only while it runs on the state that claimed it (a coroutine reads the upvalue).
constexpr size_t kHandlerSlots = 128;

struct alignas(64) HandlerSlot {
    std::atomic<lua_State*> state { nullptr };
    std::atomic<const FastMembers*> members { nullptr };
    // The members' class metatables, copied beside what every read loads first: one cache line for the three.
    const void* accepted[4] = {};
};

HandlerSlot g_handlerSlots[kHandlerSlots];
std::mutex g_handlerSlotsMutex;

int ClaimHandlerSlot(lua_State* state, const FastMembers* members)
{
    const std::lock_guard lock(g_handlerSlotsMutex);
    for (size_t i = 0; i < kHandlerSlots; ++i) {
        HandlerSlot& slot = g_handlerSlots[i];
        if (slot.state.load(std::memory_order_relaxed) == nullptr) {
            slot.members.store(members, std::memory_order_relaxed);
            std::copy(std::begin(members->accepted), std::end(members->accepted), slot.accepted);
            slot.state.store(state, std::memory_order_release);
            return int(i);
        }
    }
    return -1;
}

void ReleaseHandlerSlot(int index)
{
    const std::lock_guard lock(g_handlerSlotsMutex);
    g_handlerSlots[index].state.store(nullptr, std::memory_order_release);
    g_handlerSlots[index].members.store(nullptr, std::memory_order_relaxed);
}

int ReleaseFastMembers(lua_State* state)
{
    // Reset rather than destroyed: running it twice must stay harmless. Tagged: the debug library can hand the
    // collector any value.
    if (auto* members = static_cast<FastMembers*>(LuaTaggedMemory(state, 1, LuaUserdataKind::FastMembers))) {
        for (FastMember& slot : members->slots)
            slot = {};
        members->released = true;
        for (int& closure : members->closures)
            luaL_unref(state, LUA_REGISTRYINDEX, std::exchange(closure, LUA_NOREF));
        if (members->handlerSlot >= 0)
            ReleaseHandlerSlot(std::exchange(members->handlerSlot, -1));
    }
    return 0;
}

// The handler's members by key address; null for handlers without them (namespaces, enumerations, variants).
FastMembers* HandlerMembers(lua_State* state)
{
    return static_cast<FastMembers*>(lua_touserdata(state, lua_upvalueindex(3)));
}

// Keeps the read of the member by the key at index 2 (a string); a method's closure is on top of the stack. The
// user value holds an entry's key at its slot + 1, the slot's registry reference its closure. Both are stored before
// the entry is set, with the slot emptied first: a store that fails for want of memory leaves no entry whose key has
// lost its anchor.
void RememberFast(lua_State* state, APINode& member, bool method)
{
    FastMembers* members = HandlerMembers(state);
    // Their collector runs once, while the state closes: what it would release is not kept after it.
    if (!members || members->released)
        return;
    const char* key = lua_tolstring(state, 2, nullptr);
    const size_t slot = members->PlaceOf(key);
    members->slots[slot] = {};
    lua_checkstack(state, 3);
    if (lua_getuservalue(state, lua_upvalueindex(3)) != LUA_TTABLE) {
        lua_pop(state, 1);
        lua_createtable(state, int(FastMembers::kSlots), 0);
        lua_pushvalue(state, -1);
        lua_setuservalue(state, lua_upvalueindex(3));
    }
    lua_pushvalue(state, 2);
    lua_rawseti(state, -2, lua_Integer(slot) + 1);
    lua_pop(state, 1);
    lua_CFunction light = nullptr;
    if (method) {
        lua_pushvalue(state, -1);
        if (members->closures[slot] == LUA_NOREF)
            members->closures[slot] = luaL_ref(state, LUA_REGISTRYINDEX);
        else
            lua_rawseti(state, LUA_REGISTRYINDEX, members->closures[slot]);
        // A C function without upvalues is a light one: its value is its function pointer alone.
        if (lua_getupvalue(state, -1, 1))
            lua_pop(state, 1);
        else
            light = lua_tocfunction(state, -1);
    }
    if (members->Remember(slot, key, member, method))
        members->slots[slot].light = light;
}

// Runs a property's native getter on the object at index 1, which it keeps: the borrowed values it hands out hold
// on to it. A getter reads nothing from the stack: with the key alone above the object (the hot path) the stack
// is left as it is, the result goes on top.
int RunGetter(
    lua_State* state, APINode& member, void* instance, const void* memory, LuaUserdataKind kind, bool keyOnTop = false)
{
    if (!keyOnTop)
        lua_settop(state, 1);
    LuaGuardScope guard(state);
    LuaAnchorScope anchors(state);
    LuaBorrowScope borrow(state, 1, memory, kind);
    return LuaRunCaller(state, member.LuaCaller, instance);
}

// The hot reads of an object's member: a property with a native getter, or a method whose closure is kept, found
// in the handler's cache. Answers -1, with the stack as it was, for every other read: the full path handles it.
int CachedRead(lua_State* state, const APINode& node, InstanceRule rule)
{
    if (lua_type(state, 2) != LUA_TSTRING || lua_type(state, lua_upvalueindex(2)) != LUA_TTABLE)
        return -1;
    lua_pushvalue(state, 2);
    lua_rawget(state, lua_upvalueindex(2));
    bool takesInstance = false;
    APINode* member = LuaNodeBoxMember(state, 3, takesInstance);
    if (!member || !takesInstance) {
        lua_settop(state, 2);
        return -1;
    }
    const auto type = static_cast<Enum_APINodeType>(member->NodeType);
    StrongPtr<Abstract> hold;
    void* memory = nullptr;
    LuaUserdataKind kind = LuaUserdataKind::None;
    if (type == Enum_APINodeType::E_property && member->LuaCaller) {
        void* instance = CachedInstance(state, node, rule, hold, memory, kind);
        if (!instance) {
            lua_settop(state, 2);
            return -1;
        }
        RememberFast(state, *member, false);
        return RunGetter(state, *member, instance, memory, kind);
    }
    if (type == Enum_APINodeType::E_function || type == Enum_APINodeType::E_event) {
        // A closure runs nothing here: only whether there is an object counts.
        if (CachedInstance(state, node, rule, hold, memory, kind) && lua_getuservalue(state, 3) == LUA_TFUNCTION) {
            RememberFast(state, *member, true);
            return 1;
        }
    }
    lua_settop(state, 2);
    return -1;
}

// A static property read through its namespace or class table, found in the handler's cache: the table never stores
// it (its value is read afresh each time) and a property never waits to be published, so the read asks the members
// that wait for nothing. Answers -1, with the stack as it was, for every other read.
int CachedStaticRead(lua_State* state)
{
    if (lua_type(state, 1) != LUA_TTABLE || lua_type(state, 2) != LUA_TSTRING
        || lua_type(state, lua_upvalueindex(2)) != LUA_TTABLE)
        return -1;
    lua_pushvalue(state, 2);
    lua_rawget(state, lua_upvalueindex(2));
    bool takesInstance = false;
    APINode* member = LuaNodeBoxMember(state, 3, takesInstance);
    if (!member || takesInstance || !member->Is(Enum_APINodeType::E_property) || !member->LuaCaller) {
        lua_settop(state, 2);
        return -1;
    }
    lua_settop(state, 0);
    LuaGuardScope guard(state);
    LuaAnchorScope anchors(state);
    LuaBorrowScope borrow(state, 0);
    return LuaRunCaller(state, member->LuaCaller, nullptr);
}

[[gnu::noinline]] int FullMemberRead(lua_State* state, InstanceRule rule);

// The hot reads below end in a tail call: the getter, the full path or one of the out-of-line cases below. Each reads
// the object at index 1 and the key at index 2 alone and pushes its result on top, and a read it refuses leaves the
// stack as it was: what they give depends on no other argument, so they need not ask for the argument count (the
// full path checks it).

// A weak handle's object, held while its getter runs; the full path reads the member when it has gone.
[[gnu::noinline]] int WeakGetterRead(lua_State* state, const FastMember& hit, void* memory)
{
    StrongPtr<Abstract> hold = static_cast<WeakPtr<Abstract>*>(memory)->lock();
    if (!hold)
        return FullMemberRead(state, InstanceRule::Weak);
    if (hit.plain)
        return hit.getter(state, hold.Ptr());
    return RunGetter(state, *hit.member, hold.Ptr(), memory, LuaUserdataKind::Handle, true);
}

// A borrowed value's object, checked against its storage; the full path reads the member when the value holds none.
[[gnu::noinline]] int BorrowedGetterRead(lua_State* state, const FastMember& hit, void* memory)
{
    void* instance = LuaBorrowedObject(state, 1);
    if (!instance)
        return FullMemberRead(state, InstanceRule::Pointer);
    if (hit.plain)
        return hit.getter(state, instance);
    return RunGetter(state, *hit.member, instance, memory, LuaUserdataKind::Borrowed, true);
}

// A getter found by key address, run on the object at index 1 by the handler's rule and the value's layout; the full
// path reads the member (and reports it) when there is no object. A strong handle is read in place: the value stays
// on the stack while the getter runs, so its reference keeps the object alive.
// Whether a value whose record is that was made as the members' class, with a metatable of the rule's prefix; the
// full path judges every other value.
template <InstanceRule Rule> bool Accepts(const void* const* accepted, const void* record)
{
    if constexpr (Rule == InstanceRule::Pointer)
        return record == accepted[1] || record == accepted[0];
    else if constexpr (Rule == InstanceRule::Strong)
        return record == accepted[2];
    else
        return record == accepted[3];
}

// A record field of a strong handle's or a Lua-owned record's object read before: the value the getter would hand out
// again, pushed without running it. False, pushing nothing, for a field not kept yet. The value's memory and layout
// are those of the userdata at index 1.
bool KeptFieldRead(lua_State* state, const FastMember& hit, void* instance, const void* memory, LuaUserdataKind layout)
{
    const auto [field, type] = hit.field(instance);
    if (!type)
        return false;
    // The first field read is kept as the value's user value itself, named in the value's memory: that case is
    // answered here, the table of several fields out of line.
    if (const LuaBorrowedHead* box = LuaLoneKeptField(memory, layout)) {
        if (box->object != field || box->type != type || box->links != 0)
            return false;
        lua_getuservalue(state, 1);
        return true;
    }
    return LuaPushKeptFieldOf(state, lua_getuservalue(state, 1), field, type);
}

template <InstanceRule Rule> int FastGetterRead(lua_State* state, const void* const* accepted, const FastMember& hit)
{
    void* memory = nullptr;
    const void* record = nullptr;
    const uint64_t kind = LuaEngineUserdataWord(state, 1, memory, record);
    void* instance = nullptr;
    if constexpr (Rule == InstanceRule::Pointer) {
        if (kind == uint64_t(LuaUserdataKind::Borrowed) && Accepts<Rule>(accepted, record))
            return BorrowedGetterRead(state, hit, memory);
        if (kind != uint64_t(LuaUserdataKind::Owned) || !Accepts<Rule>(accepted, record))
            return FullMemberRead(state, Rule);
        instance = *static_cast<void**>(memory);
    } else {
        if (kind != uint64_t(LuaUserdataKind::Handle) || !Accepts<Rule>(accepted, record))
            return FullMemberRead(state, Rule);
        if constexpr (Rule == InstanceRule::Weak)
            return WeakGetterRead(state, hit, memory);
        instance = static_cast<StrongPtr<Abstract>*>(memory)->Ptr();
    }
    if (!instance)
        return FullMemberRead(state, Rule);
    if (hit.plain)
        return hit.getter(state, instance);
    if (hit.field && KeptFieldRead(state, hit, instance, memory, LuaUserdataKind(kind)))
        return 1;
    return RunGetter(state, *hit.member, instance, memory, LuaUserdataKind(kind), true);
}

// Whether the value at index 1 holds an object by the handler's rule and its layout, as CachedInstance finds it; a
// weak handle's object is locked for the test alone.
template <InstanceRule Rule> bool HasInstance(lua_State* state, const void* const* accepted)
{
    void* memory = nullptr;
    const void* record = nullptr;
    const uint64_t kind = LuaEngineUserdataWord(state, 1, memory, record);
    if (!Accepts<Rule>(accepted, record))
        return false;
    if constexpr (Rule == InstanceRule::Pointer) {
        if (kind == uint64_t(LuaUserdataKind::Owned))
            return *static_cast<void**>(memory) != nullptr;
        return kind == uint64_t(LuaUserdataKind::Borrowed) && LuaBorrowedObject(state, 1) != nullptr;
    } else if constexpr (Rule == InstanceRule::Strong) {
        return kind == uint64_t(LuaUserdataKind::Handle) && static_cast<StrongPtr<Abstract>*>(memory)->Ptr();
    } else {
        return kind == uint64_t(LuaUserdataKind::Handle) && static_cast<WeakPtr<Abstract>*>(memory)->lock();
    }
}

// A method found by key address: its kept closure when there is an object to call it on (only whether there is one
// counts); the full path reads it otherwise. In the read's own frame, which keeps what it needs across its Lua calls
// already: a frame of its own saved and restored as many registers again.
template <InstanceRule Rule>
[[gnu::always_inline]] inline int FastMethodRead(
    lua_State* state, const void* const* accepted, lua_CFunction light, int closure)
{
    if (HasInstance<Rule>(state, accepted)) {
        if (light) {
            lua_pushcfunction(state, light);
            return 1;
        }
        if (lua_rawgeti(state, LUA_REGISTRYINDEX, closure) == LUA_TFUNCTION)
            return 1;
        lua_pop(state, 1);
    }
    return FullMemberRead(state, Rule);
}

// The handler slot of the generic handlers: no state claims it, so they read their members from the upvalue.
const HandlerSlot g_noHandlerSlot;

// The "__index" read of a class's object, with the members by key address in the handler's slot while it runs on the
// state that claimed it, in the upvalue otherwise.
template <InstanceRule Rule> int MemberRead(lua_State* state, const HandlerSlot& handlerSlot)
{
    const FastMembers* members = nullptr;
    const void* const* accepted = nullptr;
    if (handlerSlot.state.load(std::memory_order_acquire) == state) {
        members = handlerSlot.members.load(std::memory_order_relaxed);
        accepted = handlerSlot.accepted;
    } else {
        members = HandlerMembers(state);
        if (!members)
            return FullMemberRead(state, Rule);
        accepted = members->accepted;
    }
    // The type first: lua_tolstring would turn a number key into a string, which the full path must not see.
    if (lua_type(state, 2) != LUA_TSTRING)
        return FullMemberRead(state, Rule);
    const char* key = lua_tolstring(state, 2, nullptr);
    const FastMember* hit = members->Find(key);
    if (!hit)
        return FullMemberRead(state, Rule);
    if (hit->method)
        return FastMethodRead<Rule>(state, accepted, hit->light, members->closures[hit->place]);
    return FastGetterRead<Rule>(state, accepted, *hit);
}

// The "__index" handler of a class whose members sit in a handler slot.
template <size_t Slot, InstanceRule Rule> int SlotMemberRead(lua_State* state)
{
    return MemberRead<Rule>(state, g_handlerSlots[Slot]);
}

template <InstanceRule Rule> lua_CFunction SlotMemberReader(int slot)
{
    static const auto functions = []<size_t... I>(std::index_sequence<I...>)
    {
        return std::array<lua_CFunction, kHandlerSlots> { &LuaEntry<&SlotMemberRead<I, Rule>>... };
    }
    (std::make_index_sequence<kHandlerSlots>());
    return functions[size_t(slot)];
}

int FullMemberRead(lua_State* state, InstanceRule rule)
{
    if (lua_gettop(state) != 2)
        LuaFailArgumentCount(state, "lua_gettop(L) == 2");
    APINode* handlerNode = LuaHandlerNode(state);
    if (!handlerNode) [[unlikely]]
        return LuaRefuseRemovedType(state, "Member read after its type was removed", 2);
    APINode& node = *handlerNode;
    if (const int results = CachedStaticRead(state); results >= 0)
        return results;
    if (LuaPublishPendingClassMember(state, false))
        return 1;
    if (const int results = CachedRead(state, node, rule); results >= 0)
        return results;
    const APINode* lookup = &node;
    const bool cached = lua_type(state, lua_upvalueindex(2)) == LUA_TTABLE;
    if (!cached && node.Self() == LuaVariantType()) {
        const int results = ReadVariantArray(state, node, rule, lookup);
        if (results >= 0)
            return results;
    }
    String storage;
    const String* found = nullptr;
    FoundMember hit = FindMember(state, lookup, found, storage, cached);
    APINode* member = hit.node;
    // The cache entry (if any) stays above the arguments until the result is pushed.
    const int entry = lua_gettop(state) > 2 ? 3 : 0;
    // A misspelt or missing member is logged and reads as nil: projects go on past it.
    if (!member) {
        const String& name = *found;
        // Whether the key converts, not the integer it gives: 0 and "0" are array indices too.
        int isInteger = 0;
        lua_tointegerx(state, 2, &isInteger);
        if (isInteger)
            LogError("Attempting to access object of type " + Quoted(lookup->Name) + " as if it were an array (index: "
                + Quoted(name) + ")." + ReferenceLookupNote(*lookup, nullptr) + ValueNote(state, 1, *lookup));
        else
            LogError(Quoted(name) + " is not a member of " + Quoted(lookup->Name) + "."
                + ReferenceLookupNote(*lookup, &name) + NearbyMemberNote(*lookup, name) + ValueNote(state, 1, *lookup));
        return 0;
    }
    const auto type = static_cast<Enum_APINodeType>(member->NodeType);
    // A function handed out as a closure runs nothing here: its object need not be held.
    const bool closure = entry > 0 && (type == Enum_APINodeType::E_function || type == Enum_APINodeType::E_event);
    StrongPtr<Abstract> hold;
    void* instance = nullptr;
    if (hit.takesInstance) {
        instance = TakeInstance(state, node, 1, rule, closure ? nullptr : &hold);
        if (!instance) {
            LogError("Function expected instance: " + member->GetURI() + MissingInstanceNote(state, 1, *member, false));
            return 0;
        }
    }
    // A getter keeps its object on the stack: the borrowed values it hands out hold on to it.
    const bool getter = instance && member->Is(Enum_APINodeType::E_property) && member->LuaCaller;
    if (closure) {
        // The function's closure is made once and kept with its cache entry.
        if (lua_getuservalue(state, entry) != LUA_TFUNCTION) {
            lua_pop(state, 1);
            LuaPushMemberFunction(state, *member);
            lua_pushvalue(state, -1);
            lua_setuservalue(state, entry);
        }
        if (type == Enum_APINodeType::E_event && !hit.takesInstance)
            FailAssertion("childNode->Get_HasInstanceParameter()");
        return 1;
    }
    if (type == Enum_APINodeType::E_class && LuaPublishClass(state, *member) && lua_type(state, 1) == LUA_TTABLE) {
        // A class published just now has its entry in the table that holds it: the read gives that table, as every
        // later read does.
        lua_pushvalue(state, 2);
        if (lua_rawget(state, 1) == LUA_TTABLE)
            return 1;
    }
    // A script variable may be a resource's placeholder, whose first read pauses the run to make the object: the
    // read is made again on resume with the stack it left, which must still hold its two arguments.
    const bool variable = type == Enum_APINodeType::E_property && !member->LuaCaller;
    lua_settop(state, getter ? 1 : variable ? 2 : 0);
    switch (static_cast<Enum_APINodeType>(member->NodeType)) {
    case Enum_APINodeType::E_namespace:
        PushMetatableTable(state, "Namespace_" + LuaTypePath(*member));
        return 1;
    case Enum_APINodeType::E_class:
        PushMetatableTable(state, LuaMetatableName(kLuaCPtrPrefix, *member));
        return 1;
    case Enum_APINodeType::E_property:
        if (member->LuaCaller) {
            LuaGuardScope guard(state);
            LuaAnchorScope anchors(state);
            LuaBorrowScope borrow(state, getter ? 1 : 0);
            return LuaRunCaller(state, member->LuaCaller, instance);
        }
        if (instance && rule == InstanceRule::Pointer)
            LuaRaise(state, "Member '" + member->GetURI() + "' has no native caller and cannot run on a structure.");
        // A declared property without native code is no script variable either.
        if (!IsScriptVariable(*member))
            LuaRaise(state, "Property '" + member->GetURI() + "' has no native getter.");
        return LuaAccessVariable(
            state, Held(hit), static_cast<Abstract*>(instance), uint32_t(Enum_APINodeGeneratedFlags::E_getter), {});
    case Enum_APINodeType::E_event:
        if (!hit.takesInstance)
            FailAssertion("childNode->Get_HasInstanceParameter()");
        [[fallthrough]];
    case Enum_APINodeType::E_function:
        LuaPushMemberFunction(state, *member);
        return 1;
    case Enum_APINodeType::E_enum:
    case Enum_APINodeType::E_flags:
        PushMetatableTable(state, "Enum__" + LuaReplace(member->GetURI(), ".", "__"));
        return 1;
    case Enum_APINodeType::E_const:
        lua_pushinteger(state, member->Get_ConstantValue());
        return 1;
    default:
        return 0;
    }
}

// A write of a property with a native setter found by key address, as the full path below makes it, on the object at
// index 1 by the handler's rule and the value's layout. -1, with the stack as it was, for every other write: the full
// path makes (and reports) it. A handle's object is held while the setter runs, which may run scripts.
template <InstanceRule Rule> int FastMemberWrite(lua_State* state)
{
    const FastMembers* members = HandlerMembers(state);
    // The type first: lua_tolstring would turn a number key into a string, which the full path must not see.
    if (!members || lua_gettop(state) != 3 || lua_type(state, 2) != LUA_TSTRING)
        return -1;
    const FastMember* hit = members->Find(lua_tolstring(state, 2, nullptr));
    if (!hit || hit->method || !hit->member->LuaSetter || !LuaHandlerNode(state))
        return -1;
    void* memory = nullptr;
    const void* record = nullptr;
    const uint64_t kind = LuaEngineUserdataWord(state, 1, memory, record);
    if (!Accepts<Rule>(members->accepted, record))
        return -1;
    StrongPtr<Abstract> hold;
    void* instance = nullptr;
    if constexpr (Rule == InstanceRule::Pointer) {
        if (kind == uint64_t(LuaUserdataKind::Owned))
            instance = *static_cast<void**>(memory);
        else if (kind == uint64_t(LuaUserdataKind::Borrowed))
            instance = LuaBorrowedObject(state, 1);
    } else if (kind == uint64_t(LuaUserdataKind::Handle)) {
        if constexpr (Rule == InstanceRule::Strong)
            hold = *static_cast<StrongPtr<Abstract>*>(memory);
        else
            hold = static_cast<WeakPtr<Abstract>*>(memory)->lock();
        instance = hold.Ptr();
    }
    if (!instance)
        return -1;
    APINode& member = *hit->member;
    // The value takes the key's place: the setter reads it at 2. A copy and a pop, where a removal rotates the stack.
    lua_copy(state, 3, 2);
    lua_settop(state, 2);
    LuaGuardScope guard(state);
    LuaAnchorScope anchors(state);
    LuaBorrowScope borrow(state, 0);
    LuaSettingScope setting(member);
    return LuaRunCaller(state, member.LuaSetter, instance);
}

[[gnu::noinline]] int MemberWrite(lua_State* state, InstanceRule rule)
{
    if (lua_gettop(state) != 3)
        LuaFailArgumentCount(state, "lua_gettop(L) == 3");
    APINode* handlerNode = LuaHandlerNode(state);
    if (!handlerNode) [[unlikely]]
        return LuaRefuseRemovedType(state, "Member set after its type was removed", 2);
    APINode& node = *handlerNode;
    if (LuaPublishPendingClassMember(state, true))
        return 0;
    String storage;
    const String* found = nullptr;
    FoundMember hit = FindMember(state, &node, found, storage, lua_type(state, lua_upvalueindex(2)) == LUA_TTABLE);
    APINode* member = hit.node;
    if (!member) {
        LogError(Quoted(*found) + " is not a member of " + Quoted(node.Name) + "." + ReferenceLookupNote(node, found)
            + NearbyMemberNote(node, *found) + ValueNote(state, 1, node));
        return 0;
    }
    // The value goes back on top for the code below, which works on the three arguments.
    if (lua_gettop(state) > 3)
        lua_settop(state, 3);
    StrongPtr<Abstract> hold;
    void* instance = nullptr;
    if (hit.takesInstance) {
        instance = TakeInstance(state, node, 1, rule, &hold);
        if (!instance) {
            LogError("Property expected instance: " + member->GetURI() + MissingInstanceNote(state, 1, *member, true));
            return 0;
        }
    }
    if (!member->Is(Enum_APINodeType::E_property)) {
        const char* kind = member->Is(Enum_APINodeType::E_event) ? "an event"
            : member->Is(Enum_APINodeType::E_function)           ? "a function"
                                                                 : "no property";
        LogError("Setter used on non-property. (" + member->GetURI() + " is " + kind + ")");
        return 0;
    }
    if (member->LuaSetter) {
        // A property its getter reads too is kept by key address, as a read keeps it: the next write of the key
        // finds it there.
        if (hit.takesInstance && member->LuaCaller && lua_type(state, 2) == LUA_TSTRING)
            RememberFast(state, *member, false);
        lua_remove(state, 2);
        // A static setter takes the value alone: the class or module table it was reached through is no object.
        if (!hit.takesInstance)
            lua_remove(state, 1);
        LuaGuardScope guard(state);
        LuaAnchorScope anchors(state);
        LuaBorrowScope borrow(state, 0);
        LuaSettingScope setting(*member);
        return LuaRunCaller(state, member->LuaSetter, instance);
    }
    if (instance && rule == InstanceRule::Pointer)
        LuaRaise(state, "Member '" + member->GetURI() + "' has no native caller and cannot run on a structure.");
    // A native property without a setter (a read-only one) is no script variable either: the script's mistake.
    if (!IsScriptVariable(*member))
        LuaRaise(state, "Property '" + member->GetURI() + "' cannot be set.");
    // The key stays below the value, as for a read: a write that pauses for a resource is made again with its three
    // arguments.
    return LuaAccessVariable(
        state, Held(hit), static_cast<Abstract*>(instance), uint32_t(Enum_APINodeGeneratedFlags::E_setter), {});
}

struct PlainCallers {
    std::mutex mutex;
    std::unordered_set<APINode::LuaCallerType> callers;
    std::unordered_map<APINode::LuaCallerType, GlueFieldReader> fields;
};

PlainCallers& ThePlainCallers()
{
    static PlainCallers plain;
    return plain;
}

std::unordered_map<const APINode*, LuaDestroyFunction>& DestroyFunctions()
{
    static std::unordered_map<const APINode*, LuaDestroyFunction> functions;
    return functions;
}

// By the node's address, with the node itself: an entry whose node has gone is no other node's made at its address.
struct InlineRecord {
    WeakPtr<APINode> node;
    size_t size;
    LuaInlineCopy copy;
};

std::unordered_map<const APINode*, InlineRecord>& InlineRecords()
{
    static std::unordered_map<const APINode*, InlineRecord> records;
    return records;
}

} // namespace

void LuaPushFastMembers(lua_State* state)
{
    auto* members = new (LuaNewEngineUserdata(state, sizeof(FastMembers), LuaUserdataKind::FastMembers)) FastMembers {};
    if (luaL_newmetatable(state, "_QEN_FAST_MEMBERS")) {
        lua_pushcfunction(state, LuaFinalizer<ReleaseFastMembers>);
        lua_setfield(state, -2, "__gc");
        lua_pushboolean(state, 0);
        lua_setfield(state, -2, "__metatable");
    }
    lua_setmetatable(state, -2);
    // Claimed once the collector that gives it up is set.
    members->handlerSlot = ClaimHandlerSlot(state, members);
}

void LuaFastMembersAccept(lua_State* state, int index, const void* metatable, const char* prefix)
{
    auto* members = static_cast<FastMembers*>(lua_touserdata(state, index));
    const size_t slot = LuaPrefixSlot(prefix);
    if (!members || slot == 4)
        return;
    members->accepted[slot] = metatable;
    if (members->handlerSlot >= 0)
        g_handlerSlots[members->handlerSlot].accepted[slot] = metatable;
}

lua_CFunction LuaClassMemberReader(lua_State* state, int index, lua_CFunction generic)
{
    const auto* members = static_cast<const FastMembers*>(lua_touserdata(state, index));
    if (!members || members->handlerSlot < 0)
        return generic;
    if (generic == &LuaEntry<LuaMemberReadPointer>)
        return SlotMemberReader<InstanceRule::Pointer>(members->handlerSlot);
    if (generic == &LuaEntry<LuaMemberReadStrong>)
        return SlotMemberReader<InstanceRule::Strong>(members->handlerSlot);
    if (generic == &LuaEntry<LuaMemberReadWeak>)
        return SlotMemberReader<InstanceRule::Weak>(members->handlerSlot);
    return generic;
}

void LuaMarkPlainCaller(APINode::LuaCallerType caller)
{
    PlainCallers& plain = ThePlainCallers();
    const std::lock_guard lock(plain.mutex);
    plain.callers.insert(caller);
}

bool LuaIsPlainCaller(APINode::LuaCallerType caller)
{
    PlainCallers& plain = ThePlainCallers();
    const std::lock_guard lock(plain.mutex);
    return plain.callers.count(caller) != 0;
}

void LuaMarkFieldReader(APINode::LuaCallerType getter, GlueFieldReader reader)
{
    PlainCallers& plain = ThePlainCallers();
    const std::lock_guard lock(plain.mutex);
    plain.fields[getter] = reader;
}

GlueFieldReader LuaFieldReaderOf(APINode::LuaCallerType getter)
{
    PlainCallers& plain = ThePlainCallers();
    const std::lock_guard lock(plain.mutex);
    const auto found = plain.fields.find(getter);
    return found == plain.fields.end() ? nullptr : found->second;
}

void LuaSetDestroyFunction(const APINode* type, LuaDestroyFunction destroy)
{
    DestroyFunctions()[type] = destroy;
}

void LuaSetInlineRecord(const APINode* type, size_t size, LuaInlineCopy copy)
{
    if (copy && type)
        InlineRecords()[type] = { const_cast<APINode*>(type)->Self(), size, copy };
    else
        InlineRecords().erase(type);
}

bool LuaIsInlineRecord(const APINode* type)
{
    size_t size = 0;
    LuaInlineCopy copy = nullptr;
    return LuaInlineRecordOf(type, size, copy);
}

bool LuaInlineRecordOf(const APINode* type, size_t& size, LuaInlineCopy& copy)
{
    const auto found = InlineRecords().find(type);
    if (found == InlineRecords().end() || found->second.node.PtrIfAlive() != type)
        return false;
    size = found->second.size;
    copy = found->second.copy;
    return true;
}

LuaDestroyFunction LuaDestroyFunctionOf(const APINode* type)
{
    const auto found = DestroyFunctions().find(type);
    return found == DestroyFunctions().end() ? nullptr : found->second;
}

int LuaMemberReadPointer(lua_State* state)
{
    return MemberRead<InstanceRule::Pointer>(state, g_noHandlerSlot);
}

int LuaMemberReadStrong(lua_State* state)
{
    return MemberRead<InstanceRule::Strong>(state, g_noHandlerSlot);
}

int LuaMemberReadWeak(lua_State* state)
{
    return MemberRead<InstanceRule::Weak>(state, g_noHandlerSlot);
}

int LuaMemberWritePointer(lua_State* state)
{
    if (const int results = FastMemberWrite<InstanceRule::Pointer>(state); results >= 0)
        return results;
    return MemberWrite(state, InstanceRule::Pointer);
}

int LuaMemberWriteStrong(lua_State* state)
{
    if (const int results = FastMemberWrite<InstanceRule::Strong>(state); results >= 0)
        return results;
    return MemberWrite(state, InstanceRule::Strong);
}

int LuaMemberWriteWeak(lua_State* state)
{
    if (const int results = FastMemberWrite<InstanceRule::Weak>(state); results >= 0)
        return results;
    return MemberWrite(state, InstanceRule::Weak);
}

int LuaVariantLength(lua_State* state)
{
    APINode* handlerNode = LuaHandlerNode(state);
    if (!handlerNode) [[unlikely]]
        return LuaRefuseRemovedType(state, "Size read after its type was removed", 0);
    APINode& node = *handlerNode;
    if (node.Self() != LuaVariantType()) {
        LogError("Invalid use of length operator.");
        return 0;
    }
    auto* variant = LuaRecordFits(state, 1, 0, node) ? static_cast<Root::Variant*>(LuaFirstWord(state, 1)) : nullptr;
    if (!variant) {
        LogError("Size function expected instance.");
        return 0;
    }
    lua_settop(state, 1);
    return LuaArrayAccessor(state, uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_size), *variant);
}

int LuaStructureText(lua_State* state)
{
    // Read as the class the value was made as, whichever metatable's handler this is.
    const String text = LuaUserdataToString(state, -1, LuaTypeOfValue(state, -1));
    lua_pop(state, 1);
    LuaPushString(state, text);
    return 1;
}

int LuaStructureEqual(lua_State* state)
{
    // Two structures of different types are never equal; neither is read as the other's type. A borrowed and an
    // owned record of one type compare by value.
    if (!LuaIsEngineUserdata(state, 1) || !LuaIsEngineUserdata(state, 2)) {
        lua_pushboolean(state, 0);
        return 1;
    }
    const StrongPtr<APINode> type = LuaTypeFromName(LuaGetTypeName(state, 1));
    if (!type || type != LuaTypeFromName(LuaGetTypeName(state, 2))) {
        lua_pushboolean(state, 0);
        return 1;
    }
    void* first = LuaFirstWord(state, 1);
    void* second = LuaFirstWord(state, 2);
    const bool equal = first == second || (first && second && type->CompareStructure(second, first));
    lua_pushboolean(state, equal ? 1 : 0);
    return 1;
}

int LuaObjectIdentity(lua_State* state)
{
    StrongPtr<APINode> abstractType = LuaAbstractType();
    StrongPtr<Abstract> first = LuaReadStrongPtrOfType(state, 1, abstractType);
    StrongPtr<Abstract> second = LuaReadStrongPtrOfType(state, 2, abstractType);
    lua_pushboolean(state, first.Ptr() == second.Ptr() ? 1 : 0);
    return 1;
}

int LuaObjectText(lua_State* state)
{
    LuaPushString(state, ObjectText(state, 1));
    return 1;
}

int LuaCollectNewCPtr(lua_State* state)
{
    // Only a value Lua owns is freed, by the class it was made as: a borrowed one, or one made to point into an
    // object, given this metatable by a script is left alone.
    LuaDestroyFunction destroy = nullptr;
    if (LuaEngineUserdataKind(state, 1) != LuaUserdataKind::Owned || !LuaRecordedOwned(state, 1, destroy)) {
        LogError("Invalid instance destruction.");
        return 0;
    }
    void** memory = static_cast<void**>(lua_touserdata(state, 1));
    void* object = *memory;
    *memory = nullptr;
    // A record held in place has nothing to free (a collector a script calls itself may reach one).
    if (object && destroy && !LuaHoldsInPlace(memory, object))
        destroy(object);
    return 0;
}

// Releases a handle by the kind of handle it was made as, whichever handle metatable's collector runs: a userdata
// given an engine metatable by a script holds no handle to release.
int CollectHandle(lua_State* state)
{
    const int prefix
        = LuaEngineUserdataKind(state, 1) == LuaUserdataKind::Handle ? LuaClassPrefixOfValue(state, 1, nullptr) : -1;
    if (prefix != 2 && prefix != 3) {
        LogError("Invalid instance destruction.");
        return 0;
    }
    // Emptied rather than destroyed: a collector a script calls itself may run on the value more than once.
    void* memory = lua_touserdata(state, 1);
    if (prefix == 2)
        *static_cast<StrongPtr<Abstract>*>(memory) = StrongPtr<Abstract>();
    else
        *static_cast<WeakPtr<Abstract>*>(memory) = WeakPtr<Abstract>();
    return 0;
}

int LuaCollectStrong(lua_State* state)
{
    return CollectHandle(state);
}

int LuaCollectWeak(lua_State* state)
{
    return CollectHandle(state);
}

} // namespace QEN
