// Publishing the API tree to Lua: namespace, class and enum tables, the four userdata metatables per class,
// function closures and constants.
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/LuaLibrary.h"
#include "Engine/Lua/LuaPendingNames.h"
#include "Engine/Lua/LuaScripter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QEN {

namespace {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeType;

bool IsSecret(const APINode& node)
{
    for (StrongPtr<APINode> current = node.Self(); current; current = current->Parent.lock()) {
        if (current->Visibility == int32_t(Root::Enum_APINodeVisibility::E_secret))
            return true;
    }
    return false;
}

// The handlers take the node's box at the absolute index box.
void SetHandler(lua_State* state, const char* name, lua_CFunction function, int box)
{
    lua_pushvalue(state, box);
    lua_pushcclosure(state, function, 1);
    lua_setfield(state, -2, name);
}

// A handler that reads the value alone, not the node: a light function, no closure for the collector to walk.
void SetPlainHandler(lua_State* state, const char* name, lua_CFunction function)
{
    lua_pushcfunction(state, function);
    lua_setfield(state, -2, name);
}

// The member handlers of a metatable share one cache of the members found by name (at the top of the stack).
void SetMemberHandler(lua_State* state, const char* name, lua_CFunction function, int box)
{
    lua_pushvalue(state, box);
    lua_pushvalue(state, -2);
    lua_pushcclosure(state, function, 2);
    lua_setfield(state, -3, name);
}

// A class's member handlers share its cache (below the top) and its members by key address (on top).
void SetClassMemberHandler(lua_State* state, const char* name, lua_CFunction function, int box)
{
    lua_pushvalue(state, box);
    lua_pushvalue(state, -3);
    lua_pushvalue(state, -3);
    lua_pushcclosure(state, function, 3);
    lua_setfield(state, -4, name);
}

// Tagged: the debug library can hand the collector any value. Emptied rather than destroyed, so that running it twice
// stays harmless; a handler that reads the box afterwards finds no node.
int ReleaseHandlerBox(lua_State* state)
{
    if (auto* box = static_cast<LuaHandlerBox*>(LuaTaggedMemory(state, 1, LuaUserdataKind::HandlerBox))) {
        box->node = nullptr;
        if (PtrBlock* block = std::exchange(box->block, nullptr))
            block->ReleaseWeak();
    }
    return 0;
}

bool BelowRoot(const APINode& node)
{
    StrongPtr<APINode> parent = node.Parent.lock();
    return !parent || parent->Is(Enum_APINodeType::E_root);
}

enum class Kind { CPtr, NewCPtr, StrongPtr, WeakPtr };

struct KindEntry {
    Kind kind;
    const char* prefix;
    lua_CFunction read;
    lua_CFunction write;
    lua_CFunction equal;
    lua_CFunction collect;
};

const KindEntry g_kinds[] = {
    { Kind::CPtr, kLuaCPtrPrefix, LuaEntry<LuaMemberReadPointer>, LuaEntry<LuaMemberWritePointer>,
        LuaEntry<LuaStructureEqual>, nullptr },
    { Kind::NewCPtr, kLuaNewCPtrPrefix, LuaEntry<LuaMemberReadPointer>, LuaEntry<LuaMemberWritePointer>,
        LuaEntry<LuaStructureEqual>, LuaFinalizer<LuaCollectNewCPtr> },
    { Kind::StrongPtr, kLuaStrongPtrPrefix, LuaEntry<LuaMemberReadStrong>, LuaEntry<LuaMemberWriteStrong>,
        LuaEntry<LuaObjectIdentity>, LuaFinalizer<LuaCollectStrong> },
    { Kind::WeakPtr, kLuaWeakPtrPrefix, LuaEntry<LuaMemberReadWeak>, LuaEntry<LuaMemberWriteWeak>,
        LuaEntry<LuaObjectIdentity>, LuaFinalizer<LuaCollectWeak> },
};

// The registry's own entry of that name, pushed: the look-up that publishes a class on first use is not asked.
int RawRegistryField(lua_State* state, const String& name)
{
    LuaPushString(state, name);
    return lua_rawget(state, LUA_REGISTRYINDEX);
}

// The node's script identifier: its own name, unless that is a keyword, whose escaped form escaped then holds. A long
// name is no keyword, and is not copied.
std::string_view IdentifierOf(const APINode& node, String& escaped)
{
    if (node.Name.size() > LuaPendingNames::kLongName)
        return node.Name;
    escaped = LuaEscapeKeyword(node.Name);
    return escaped;
}

// Whether the table at index holds a value under the name. A long name is looked for among the table's keys rather
// than made into a Lua string: Lua copies each long string it is given, and a check for every table a resource's name
// waits in would leave a copy of it each until the collector comes.
bool HoldsName(lua_State* state, int index, std::string_view name)
{
    index = lua_absindex(state, index);
    lua_checkstack(state, 3);
    if (name.size() <= LuaPendingNames::kLongName) {
        lua_pushlstring(state, name.data(), name.size());
        const bool held = lua_rawget(state, index) != LUA_TNIL;
        lua_pop(state, 1);
        return held;
    }
    lua_pushnil(state);
    while (lua_next(state, index)) {
        lua_pop(state, 1);
        size_t length = 0;
        if (lua_type(state, -1) == LUA_TSTRING) {
            const char* key = lua_tolstring(state, -1, &length);
            if (std::string_view(key, length) == name) {
                lua_pop(state, 1);
                return true;
            }
        }
    }
    return false;
}

// Stores the value on top under the name into the table below it, or into the globals, and pops popCount values.
void SetNamedField(lua_State* state, std::string_view name, bool intoGlobals, int popCount)
{
    const int value = lua_absindex(state, -1);
    if (intoGlobals)
        lua_pushglobaltable(state);
    const int table = intoGlobals ? lua_absindex(state, -1) : value - 1;
    lua_pushlstring(state, name.data(), name.size());
    lua_pushvalue(state, value);
    lua_rawset(state, table);
    if (intoGlobals)
        lua_pop(state, 1);
    lua_pop(state, popCount);
}

// Counts the times the engine made a table that may wait to publish: a table a raw read or a walk found to be a
// script's is remembered with the count, and taken for one again only while the count stands (its address may be
// an engine table's once the script's has been collected).
uint64_t g_tableGeneration = 0;

void NoteNewEngineTables()
{
    ++g_tableGeneration;
}

// luaL_newmetatable with room for the entries it will hold, so that filling it does not grow it step by step; like
// it, leaves the table (new or found) on the stack. Its "__name" is the API's name of the node it stands for.
int NewMetatable(lua_State* state, const String& name, const String& apiName, int entries)
{
    NoteNewEngineTables();
    if (RawRegistryField(state, name) != LUA_TNIL)
        return 0;
    lua_pop(state, 1);
    lua_createtable(state, 0, entries);
    LuaRememberTableName(state, -1, name, apiName);
    lua_pushvalue(state, -1);
    lua_setfield(state, LUA_REGISTRYINDEX, name.c_str());
    return 1;
}

// Whether the table at index is a class metatable made for another node than type, one dropped or taken out of
// the tree since: a class made later under that name (a script's own) has metatables of its own. A node of that name
// the tree still holds is the one a copy of it shares (see PublishClass).
bool MadeForDroppedClass(lua_State* state, int index, const APINode& type)
{
    const void* table = lua_topointer(state, index);
    const StrongPtr<APINode> made = LuaRegisteredClassNode(state, table);
    if (made.Ptr() == &type)
        return false;
    if (!made)
        return LuaIsClassMetatable(state, table);
    return APINode::FindExisting(type.GetURI()).Ptr() != made.Ptr();
}

// Forgets the registry's entries of the class's name that a dropped class's metatables hold, when the one of the
// class table does (the others are made from it); true when it did. Leaves the stack as it was.
bool ForgetDroppedClass(lua_State* state, const APINode& type)
{
    const int top = lua_gettop(state);
    const bool dropped = RawRegistryField(state, LuaMetatableName(kLuaCPtrPrefix, type)) == LUA_TTABLE
        && MadeForDroppedClass(state, -1, type);
    lua_settop(state, top);
    if (!dropped)
        return false;
    for (const KindEntry& entry : g_kinds) {
        const String name = LuaMetatableName(entry.prefix, type);
        if (RawRegistryField(state, name) == LUA_TTABLE && MadeForDroppedClass(state, -1, type)) {
            LuaPushString(state, name);
            lua_pushnil(state);
            lua_rawset(state, LUA_REGISTRYINDEX);
        }
        lua_settop(state, top);
    }
    return true;
}

// A namespace table's "__index" and "__newindex": a member not published yet is published at its first use.
int NamespaceRead(lua_State* state);
int NamespaceWrite(lua_State* state);

// The metatable, in the registry under this key's address, of a class's metatables other than its class table.
const char g_classTableKey = 0;

int ClassTableRead(lua_State* state)
{
    return LuaPublishPendingClassMember(state, false) ? 1 : 0;
}

// The handlers each class metatable holds, at most, besides the class's members.
constexpr int kHandlerEntries = 8;

// Sets the handlers of the class's metatable of that kind into the table on top. The class's cache of members by name
// and its members by key address are at the absolute indices cache and fast; 0 for the variant, which answers array
// subscripts and methods before its members and has no cache by name. "__index" goes into the new table first: Lua
// looks it up on every member read, and a key that holds its own place in a table is never moved off it by the
// keys set after it, so the look-up finds it at the first node it tries until the table grows.
void SetClassHandlers(lua_State* state, const KindEntry& entry, const APINode& node, int cache, int fast, int box)
{
    const bool raw = entry.kind == Kind::CPtr || entry.kind == Kind::NewCPtr;
    if (cache == 0) {
        SetHandler(state, "__index", entry.read, box);
        SetHandler(state, "__newindex", entry.write, box);
    } else {
        lua_pushvalue(state, cache);
        lua_pushvalue(state, fast);
        LuaFastMembersAccept(state, -1, lua_topointer(state, -3), entry.prefix);
        SetClassMemberHandler(state, "__index", LuaClassMemberReader(state, -1, entry.read), box);
        SetClassMemberHandler(state, "__newindex", entry.write, box);
        lua_pop(state, 2);
    }
    SetHandler(state, "__call", LuaConstructorEntry(node), box);
    SetPlainHandler(state, "__eq", entry.equal);
    if (raw && cache == 0)
        SetHandler(state, "__len", LuaEntry<LuaVariantLength>, box);
    if (raw && node.Get_IsStructure())
        SetPlainHandler(state, "__tostring", LuaEntry<LuaStructureText>);
    else if (!raw)
        SetPlainHandler(state, "__tostring", LuaEntry<LuaObjectText>);
    // Records Lua holds in place need no finalizer: without one a collection frees them as any other value.
    if (entry.collect && !(entry.kind == Kind::NewCPtr && LuaIsInlineRecord(&node)))
        SetPlainHandler(state, "__gc", entry.collect);
}

// The records of the published classes, by class table, in the registry under this key's address. A record holds the
// members published so far by name, the values the class's metatables made later start with (a script's later store
// into the class table is no member), at 1 and 2 the cache and members by key address the handlers share, and at 3 the
// box of the class's node they all read.
const char g_classRecordsKey = 0;

// The registry's entry under this key's address is set once the state closes.
const char g_closingKey = 0;

// Makes the record of the class table at index and pushes it.
void NewClassRecord(lua_State* state, int classTable, int cache, int fast, int box)
{
    lua_rawgetp(state, LUA_REGISTRYINDEX, &g_classRecordsKey);
    lua_createtable(state, 3, 0);
    lua_pushvalue(state, box);
    lua_rawseti(state, -2, 3);
    if (cache != 0) {
        lua_pushvalue(state, cache);
        lua_rawseti(state, -2, 1);
        lua_pushvalue(state, fast);
        lua_rawseti(state, -2, 2);
    }
    lua_pushvalue(state, classTable);
    lua_pushvalue(state, -2);
    lua_rawset(state, -4);
    lua_remove(state, -2);
}

// Pushes the record of the class table at index; nil for any other value.
int PushClassRecord(lua_State* state, int classTable)
{
    classTable = lua_absindex(state, classTable);
    lua_rawgetp(state, LUA_REGISTRYINDEX, &g_classRecordsKey);
    lua_pushvalue(state, classTable);
    const int kind = lua_rawget(state, -2);
    lua_remove(state, -2);
    return kind;
}

// Makes the class's metatable of that kind (not the class table) from its class table at index and that table's
// record, and pushes it; nil when the table has no record. Nothing raised while it is filled can leave it half made:
// it is registered, and so made, only once complete, and nothing it holds needs the scripter, so that a finalizer
// can make one while the state closes.
int MakeClassKind(lua_State* state, const KindEntry& entry, const String& name, int classTable)
{
    NoteNewEngineTables();
    classTable = lua_absindex(state, classTable);
    const int top = lua_gettop(state);
    StrongPtr<APINode> node = LuaRegisteredClassNode(state, lua_topointer(state, classTable));
    if (!node || PushClassRecord(state, classTable) != LUA_TTABLE) {
        lua_settop(state, top);
        lua_pushnil(state);
        return LUA_TNIL;
    }
    const int record = top + 1;
    const bool cached = lua_rawgeti(state, record, 1) == LUA_TTABLE;
    lua_rawgeti(state, record, 2);
    // All of the class's metatables share its node's box.
    if (lua_rawgeti(state, record, 3) != LUA_TUSERDATA) {
        lua_pop(state, 1);
        LuaPushHandlerBox(state, *node);
    }
    const int box = record + 3;
    int members = 0;
    lua_pushnil(state);
    while (lua_next(state, record)) {
        lua_pop(state, 1);
        if (lua_type(state, -1) == LUA_TSTRING)
            ++members;
    }
    lua_createtable(state, 0, kHandlerEntries + members);
    const int table = lua_gettop(state);
    SetClassHandlers(state, entry, *node, cached ? record + 1 : 0, cached ? record + 2 : 0, box);
    LuaPushString(state, name);
    lua_setfield(state, table, "__name");
    lua_pushnil(state);
    while (lua_next(state, record)) {
        if (lua_type(state, -2) == LUA_TSTRING) {
            lua_pushvalue(state, -2);
            lua_insert(state, -2);
            lua_rawset(state, table);
        } else {
            lua_pop(state, 1);
        }
    }
    // A plain read of a member that waits (getmetatable(value).Name) publishes it, as on the class table.
    lua_rawgetp(state, LUA_REGISTRYINDEX, &g_classTableKey);
    lua_setmetatable(state, table);
    LuaPushString(state, name);
    lua_pushvalue(state, table);
    lua_rawset(state, LUA_REGISTRYINDEX);
    LuaRememberClassMetatable(state, table, entry.prefix, *node);
    lua_replace(state, top + 1);
    lua_settop(state, top + 1);
    return LUA_TTABLE;
}

// The members a class metatable waits for as the registration defers them into a table of its own, by script
// identifier: the named functions, enumerations and constants among the class's children and, below the nodes that
// publish nothing themselves, theirs. Walked without recursion, in the registration's order.
// plain, when given, is cleared for a class the registration's walk would publish more for: a namespace below it, or
// a member whose name a handler's entry holds already; without collect the walk only tells that.
LuaPendingNames DeferredMembersOf(const APINode& type, bool* plain = nullptr, bool collect = true)
{
    LuaPendingNames members;
    String escaped;
    const auto add = [&](const APINode* node) {
        if (collect)
            members.Add(IdentifierOf(*node, escaped), node->Self());
    };
    std::vector<const APINode*> nodes;
    for (auto child = type.Children.rbegin(); child != type.Children.rend(); ++child)
        nodes.push_back(child->Ptr());
    while (!nodes.empty()) {
        const APINode* node = nodes.back();
        nodes.pop_back();
        if (!node || node->Visibility == int32_t(Root::Enum_APINodeVisibility::E_secret))
            continue;
        const auto nodeType = static_cast<Enum_APINodeType>(node->NodeType);
        if (plain && (nodeType == Enum_APINodeType::E_namespace || node->Name.starts_with("__")))
            *plain = false;
        switch (nodeType) {
        case Enum_APINodeType::E_namespace:
        case Enum_APINodeType::E_class:
            continue;
        case Enum_APINodeType::E_enum:
        case Enum_APINodeType::E_flags:
            add(node);
            continue;
        case Enum_APINodeType::E_function:
            if (!node->Name.empty())
                add(node);
            break;
        case Enum_APINodeType::E_const:
            add(node);
            break;
        default:
            break;
        }
        for (auto child = node->Children.rbegin(); child != node->Children.rend(); ++child)
            nodes.push_back(child->Ptr());
    }
    return members;
}

using PendingMembers = std::unordered_map<const void*, LuaPendingNames>;
using TableNodes = std::unordered_map<const void*, WeakPtr<APINode>>;

// A class table or metatable is taken in at its first miss or walk: the node it stands for, and the members it waits
// for, those of its class published nowhere when it was made (the ones its record holds since were published into it
// as well). True when it is taken in now.
bool AdoptClassKind(lua_State* state, int index, PendingMembers& pending, TableNodes& tableNodes)
{
    const void* table = lua_topointer(state, index);
    if (tableNodes.count(table))
        return false;
    int prefix = -1;
    StrongPtr<APINode> node = LuaRegisteredClassNode(state, table, &prefix);
    if (!node || prefix < 0)
        return false;
    const int top = lua_gettop(state);
    lua_checkstack(state, 6);
    auto members = DeferredMembersOf(*node);
    if (RawRegistryField(state, LuaMetatableName(kLuaCPtrPrefix, *node)) == LUA_TTABLE
        && PushClassRecord(state, -1) == LUA_TTABLE) {
        lua_pushnil(state);
        while (lua_next(state, -2)) {
            lua_pop(state, 1);
            if (lua_type(state, -1) == LUA_TSTRING) {
                size_t length = 0;
                const char* key = lua_tolstring(state, -1, &length);
                members.Take(std::string_view(key, length));
            }
        }
    }
    lua_settop(state, top);
    if (!members.Empty())
        pending[table] = std::move(members);
    tableNodes.insert_or_assign(table, WeakPtr<APINode>(node));
    return true;
}

} // namespace

void LuaPushHandlerBox(lua_State* state, const APINode& node)
{
    auto* box
        = static_cast<LuaHandlerBox*>(LuaNewEngineUserdata(state, sizeof(LuaHandlerBox), LuaUserdataKind::HandlerBox));
    *box = { const_cast<APINode*>(&node), nullptr };
    if (luaL_newmetatable(state, "_QEN_HANDLER_BOX")) {
        lua_pushcfunction(state, LuaFinalizer<ReleaseHandlerBox>);
        lua_setfield(state, -2, "__gc");
        lua_pushboolean(state, 0);
        lua_setfield(state, -2, "__metatable");
    }
    lua_setmetatable(state, -2);
    // Taken once the collector that gives it up is set.
    if (PtrBlock* block = node.Self().Block()) {
        block->AddWeak();
        box->block = block;
    }
}

int LuaRefuseRemovedType(lua_State* state, const char* text, int keyIndex)
{
    LuaGuardScope guard(state);
    if (keyIndex > 0 && lua_type(state, keyIndex) == LUA_TSTRING)
        LogError(text + (": " + LuaToString(state, keyIndex)));
    else
        LogError(text);
    return 0;
}

void LuaScripter::RegisterType(StrongPtr<APINode> type)
{
    if (!type)
        return;
    GlobalsChanged();
    if (std::none_of(m_published.begin(), m_published.end(),
            [&](const WeakPtr<APINode>& tree) { return tree.Block() == type.Block(); }))
        m_published.push_back(type);
    m_tables = 0;
    m_underVisible = false;
    m_recorded = nullptr;
    // A tree registered again can hold what an earlier whole table lacks.
    m_wholeTables.clear();
    RegisterNode(type);
}

void LuaScripter::SetMemberField(std::string_view identifier, int popCount)
{
    if (m_recorded && m_tables == m_recordDepth)
        m_recorded->emplace_back(identifier);
    SetNamedField(mLuaState, identifier, false, popCount);
}

void LuaScripter::RegisterClass(const StrongPtr<APINode>& handle)
{
    NoteNewEngineTables();
    lua_State* state = mLuaState;
    const APINode& node = *handle;
    const String name = LuaMetatableName(kLuaCPtrPrefix, node);
    if (RawRegistryField(state, name) != LUA_TNIL) {
        const bool dropped = MadeForDroppedClass(state, -1, node);
        lua_pop(state, 1);
        if (!dropped || !ForgetDroppedClass(state, node))
            return;
    } else {
        lua_pop(state, 1);
    }
    const bool isVariant = handle == LuaVariantType();
    // Only the class table is made here: each of the other three metatables is made when a value or a look-up
    // first asks for it (LuaPublishClassKind), from the class's record. All four share one cache of members by name.
    const int top = lua_gettop(state);
    const int holder = m_tables > 0 ? top : 0;
    int cache = 0;
    int fast = 0;
    if (!isVariant) {
        lua_newtable(state);
        cache = lua_gettop(state);
        LuaPushFastMembers(state);
        fast = lua_gettop(state);
    }
    LuaPushHandlerBox(state, node);
    const int box = lua_gettop(state);
    lua_createtable(state, 0, kHandlerEntries);
    const int classTable = lua_gettop(state);
    const void* table = lua_topointer(state, -1);
    // An error while the table is filled leaves nothing that names it: it was never registered.
    struct Unmade {
        LuaScripter& scripter;
        const void* table;
        bool made = false;
        ~Unmade()
        {
            if (!made)
                scripter.m_pendingMembers.erase(table);
        }
    } unmade { *this, table };
    SetClassHandlers(state, g_kinds[0], node, cache, fast, box);
    LuaPushString(state, name);
    lua_setfield(state, -2, "__name");
    // The members wait for their first use, which publishes them into every metatable of the class made by then:
    // the collection each frame walks only the members scripts use. Their list is made from the tree at the table's
    // first miss or walk, as for the metatables made later (AdoptClassKind), unless the registration's walk would
    // publish more.
    std::vector<String> recorded;
    bool plain = !(BelowRoot(node) && (node.Name == "App" || node.Name == "Root"));
    DeferredMembersOf(node, &plain, false);
    if (!plain) {
        ++m_tables;
        std::vector<String>* outerRecorded = std::exchange(m_recorded, &recorded);
        const int outerDepth = std::exchange(m_recordDepth, m_tables);
        const bool outerHolder = std::exchange(m_holderDefers, true);
        RegisterChildren(node);
        m_holderDefers = outerHolder;
        m_recorded = outerRecorded;
        m_recordDepth = outerDepth;
        --m_tables;
        m_tableNodes.insert_or_assign(table, WeakPtr<APINode>(handle));
    }
    // The class table is its own CPtr metatable: calling it constructs, missing names reach __index.
    lua_pushvalue(state, -1);
    lua_setmetatable(state, -2);
    // The record: what the class's other metatables are made from.
    NewClassRecord(state, classTable, cache, fast, box);
    for (const String& member : recorded) {
        LuaPushString(state, member);
        lua_pushvalue(state, -1);
        lua_rawget(state, classTable);
        lua_rawset(state, -3);
    }
    lua_pop(state, 1);
    if (holder > 0) {
        String escaped;
        const std::string_view identifier = IdentifierOf(node, escaped);
        lua_pushlstring(state, identifier.data(), identifier.size());
        lua_pushvalue(state, classTable);
        lua_rawset(state, holder);
    }
    LuaPushString(state, name);
    lua_pushvalue(state, classTable);
    lua_rawset(state, LUA_REGISTRYINDEX);
    unmade.made = true;
    LuaRememberClassMetatable(state, classTable, kLuaCPtrPrefix, node);
    lua_settop(state, top);
}

void LuaScripter::RegisterChildren(const APINode& node)
{
    const bool outer = std::exchange(m_underVisible, true);
    for (const StrongPtr<APINode>& child : node.Children)
        RegisterNode(child);
    m_underVisible = outer;
}

void LuaScripter::RegisterNode(const StrongPtr<APINode>& handle)
{
    lua_State* state = mLuaState;
    const APINode& node = *CheckPointer(handle);
    // Below a visible parent only the node's own visibility counts.
    if (m_underVisible ? node.Visibility == int32_t(Root::Enum_APINodeVisibility::E_secret) : IsSecret(node))
        return;
    lua_checkstack(state, 10);
    String escaped;
    const std::string_view identifier = IdentifierOf(node, escaped);
    bool pushedTable = false;
    switch (static_cast<Enum_APINodeType>(node.NodeType)) {
    case Enum_APINodeType::E_namespace:
        NewMetatable(state, "Namespace_" + LuaTypePath(node), node.GetURI(), 2);
        m_tableNodes.insert_or_assign(lua_topointer(state, -1), WeakPtr<APINode>(handle));
        LuaPushHandlerBox(state, node);
        lua_insert(state, -2);
        lua_newtable(state);
        SetMemberHandler(state, "__index", LuaEntry<NamespaceRead>, lua_gettop(state) - 2);
        SetMemberHandler(state, "__newindex", LuaEntry<NamespaceWrite>, lua_gettop(state) - 2);
        lua_pop(state, 1);
        lua_remove(state, -2);
        lua_pushvalue(state, -1);
        lua_setmetatable(state, -2);
        if (BelowRoot(node))
            SetNamedField(state, identifier, true, 0);
        pushedTable = true;
        break;
    case Enum_APINodeType::E_class:
        // A class in a namespace or class table waits until a script or a value needs it (PublishClass).
        if (m_tables == 0)
            RegisterClass(handle);
        return;
    case Enum_APINodeType::E_function: {
        if (!node.Name.empty() && m_tables > 0 && !DeferMember(identifier, handle)) {
            LuaPushMemberFunction(state, node);
            SetMemberField(identifier, 1);
        }
        // The functions of the top-level namespaces App and Root are plain globals as well.
        StrongPtr<APINode> parent = node.Parent.lock();
        StrongPtr<APINode> grandParent = parent ? parent->Parent.lock() : nullptr;
        if (!node.Name.empty() && grandParent && grandParent->Is(Enum_APINodeType::E_root)
            && (parent->Name == "App" || parent->Name == "Root") && !DeferGlobal(identifier, handle)) {
            LuaPushMemberFunction(state, node);
            SetNamedField(state, identifier, true, 1);
        }
        break;
    }
    case Enum_APINodeType::E_enum:
    case Enum_APINodeType::E_flags: {
        if (DeferMember(identifier, handle))
            return;
        const String uri = LuaReplace(node.GetURI(), ".", "__");
        if (NewMetatable(state, "Enum__" + uri, node.GetURI(), 2)) {
            LuaPushHandlerBox(state, node);
            lua_insert(state, -2);
            lua_newtable(state);
            SetMemberHandler(state, "__index", LuaEntry<LuaMemberReadPointer>, lua_gettop(state) - 2);
            lua_pop(state, 1);
            lua_remove(state, -2);
            lua_pushvalue(state, -1);
            lua_setmetatable(state, -2);
        }
        if (m_tables > 0)
            SetMemberField(identifier, 0);
        pushedTable = true;
        break;
    }
    case Enum_APINodeType::E_const:
        if (m_tables > 0 && !DeferMember(identifier, handle)) {
            lua_pushinteger(state, node.Get_ConstantValue());
            SetMemberField(identifier, 1);
        }
        break;
    default:
        break;
    }
    if (!pushedTable) {
        // Children of a plain node publish into the table above it.
        RegisterChildren(node);
        return;
    }
    ++m_tables;
    const bool outerHolder = std::exchange(m_holderDefers, node.Is(Enum_APINodeType::E_namespace));
    RegisterChildren(node);
    m_holderDefers = outerHolder;
    --m_tables;
    lua_pop(state, 1);
}

bool LuaScripter::DeferGlobal(std::string_view identifier, const StrongPtr<APINode>& node)
{
    lua_State* state = mLuaState;
    // A global of that name (the tree registered again, or a script's value) is replaced at once, as before.
    lua_pushglobaltable(state);
    const bool present = HoldsName(state, -1, identifier);
    // Once a script has given the globals a metatable of its own, nothing reads a waiting global any more.
    const bool engines = lua_getmetatable(state, -1) && lua_topointer(state, -1) == m_globalsMetatable;
    lua_settop(state, lua_gettop(state) - (engines ? 2 : 1));
    if (present || !engines)
        return false;
    m_pendingGlobals.Add(identifier, node);
    return true;
}

bool LuaScripter::DeferMember(std::string_view identifier, const StrongPtr<APINode>& node)
{
    if (!m_holderDefers || m_tables == 0)
        return false;
    lua_State* state = mLuaState;
    // A name the table holds already (its tree registered again) is published again at once, as before.
    if (HoldsName(state, -1, identifier))
        return false;
    // A table a script gave a metatable of its own publishes at once: its own handlers would never be asked.
    if (lua_getmetatable(state, -1)) {
        const bool own = lua_rawequal(state, -1, -2);
        lua_pop(state, 1);
        if (!own)
            return false;
    }
    m_pendingMembers[lua_topointer(state, -1)].Add(identifier, node);
    return true;
}

// ---- Classes published on first use ----

namespace {

LuaScripter* ScripterOf(lua_State* state)
{
    // Asked on nearly every variable a run publishes: the extra space of the scripter's own states holds it (their
    // threads copy it), read without a registry look-up. Other states allocate otherwise and have no scripter.
    if (lua_getallocf(state, nullptr) != LuaScripterAllocate)
        return nullptr;
    uintptr_t word = 0;
    std::memcpy(&word, lua_getextraspace(state), sizeof(word));
    // The low bit marks a run's own thread (LuaIsChunkThread).
    return reinterpret_cast<LuaScripter*>(word & ~uintptr_t(1));
}

bool StartsWith(const String& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The class a metatable name stands for: a class metatable's own class, or the class holding an enumeration; null
// for every other name. The name must be the one the class's metatable has: a look-up never makes another.
StrongPtr<APINode> ClassOfMetatableName(const String& name, size_t* slot = nullptr)
{
    if (StartsWith(name, "Enum__")) {
        StrongPtr<APINode> node = APINode::FindExisting(LuaReplace(name.substr(6), "__", "."));
        if (!node || (!node->Is(Enum_APINodeType::E_enum) && !node->Is(Enum_APINodeType::E_flags))
            || "Enum__" + LuaReplace(node->GetURI(), ".", "__") != name)
            return nullptr;
        StrongPtr<APINode> holder = node->Parent.lock();
        return holder && holder->Is(Enum_APINodeType::E_class) ? holder : nullptr;
    }
    for (size_t kind = 0; kind < std::size(g_kinds); ++kind) {
        const char* prefix = g_kinds[kind].prefix;
        if (!StartsWith(name, prefix))
            continue;
        StrongPtr<APINode> node
            = APINode::FindExisting(LuaReplace(name.substr(std::char_traits<char>::length(prefix)), "__", "."));
        if (!node || !node->Is(Enum_APINodeType::E_class) || LuaMetatableName(prefix, *node) != name)
            return nullptr;
        if (slot)
            *slot = kind;
        return node;
    }
    return nullptr;
}

bool PublishHeldEnum(lua_State* state, LuaScripter& scripter, const String& name);

// The registry's "__index": a class metatable asked for by name (luaL_getmetatable, a script's look-up in the
// registry) is published first.
int LookUpRegistry(lua_State* state)
{
    if (lua_type(state, 2) != LUA_TSTRING)
        return 0;
    const String name = LuaToString(state, 2);
    if (!StartsWith(name, "Class__") && !StartsWith(name, "Enum__"))
        return 0;
    LuaScripter* scripter = ScripterOf(state);
    if (!scripter)
        return 0;
    size_t slot = 0;
    StrongPtr<APINode> type = ClassOfMetatableName(name, &slot);
    if (StartsWith(name, "Class__"))
        return type && LuaPublishClassKind(state, *type, slot) == LUA_TTABLE ? 1 : 0;
    bool published = type && scripter->PublishClass(*type);
    // An enumeration's metatable is made with its holder's entry, which may still wait.
    published = PublishHeldEnum(state, *scripter, name) || published;
    if (!published)
        return 0;
    LuaPushString(state, name);
    lua_rawget(state, LUA_REGISTRYINDEX);
    return 1;
}

// The table's pending member of the key's name: published (read) or given up for the value written. A read leaves
// the pending members to the member reader's full path, which publishes them first: a pending member (a function,
// class, enumeration or constant of the namespace) is never one of the fast members it answers before, and the
// look-up is made once per read, not twice.
int NamespaceRead(lua_State* state)
{
    return LuaMemberReadPointer(state);
}

int NamespaceWrite(lua_State* state)
{
    if (lua_gettop(state) == 3 && lua_type(state, 2) == LUA_TSTRING) {
        LuaScripter* scripter = ScripterOf(state);
        // The value replaces the member, as it would replace a member published with the table.
        if (scripter && scripter->PublishPendingMember(state, 1, 2, false)) {
            lua_rawset(state, 1);
            return 0;
        }
    }
    return LuaMemberWritePointer(state);
}

// An enumeration asked for by its metatable's name: published with its namespace's or class's entry first.
bool PublishHeldEnum(lua_State* state, LuaScripter& scripter, const String& name)
{
    StrongPtr<APINode> node = APINode::FindExisting(LuaReplace(name.substr(6), "__", "."));
    if (!node || (!node->Is(Enum_APINodeType::E_enum) && !node->Is(Enum_APINodeType::E_flags))
        || "Enum__" + LuaReplace(node->GetURI(), ".", "__") != name)
        return false;
    StrongPtr<APINode> holder = node->Parent.lock();
    if (!holder)
        return false;
    const int top = lua_gettop(state);
    bool published = false;
    int table = LUA_TNIL;
    if (holder->Is(Enum_APINodeType::E_namespace))
        table = RawRegistryField(state, "Namespace_" + LuaTypePath(*holder));
    else if (holder->Is(Enum_APINodeType::E_class) && scripter.PublishClass(*holder))
        table = RawRegistryField(state, LuaMetatableName(kLuaCPtrPrefix, *holder));
    if (table == LUA_TTABLE) {
        LuaPushString(state, scripter.ToScriptIdentifier(node->Name));
        published = scripter.PublishPendingMember(state, top + 1, top + 2, true);
    }
    lua_settop(state, top);
    return published;
}

} // namespace

bool LuaScripter::PublishPendingMember(lua_State* state, int tableIndex, int keyIndex, bool publish)
{
    if (m_closing)
        return false;
    const void* address = lua_topointer(state, tableIndex);
    auto table = m_pendingMembers.find(address);
    if (table == m_pendingMembers.end()) {
        if (!AdoptClassKind(state, tableIndex, m_pendingMembers, m_tableNodes))
            return false;
        table = m_pendingMembers.find(address);
        if (table == m_pendingMembers.end())
            return false;
    }
    size_t length = 0;
    const char* key = lua_tolstring(state, keyIndex, &length);
    // The key's own text, which stays on the stack while the member is published.
    const std::string_view identifier(key, length);
    StrongPtr<APINode> node;
    if (!table->second.Take(identifier, &node))
        return false;
    // A table with nothing left to publish is no longer looked at on its misses.
    if (table->second.Empty())
        m_pendingMembers.erase(table);
    if (!node)
        return false;
    if (!publish)
        return true;
    tableIndex = lua_absindex(state, tableIndex);
    keyIndex = lua_absindex(state, keyIndex);
    // Published as the registration would have: on this scripter's own stack, into the table on its top.
    lua_State* own = mLuaState;
    const int top = lua_gettop(own);
    lua_checkstack(own, 10);
    lua_pushvalue(state, tableIndex);
    if (state != own)
        lua_xmove(state, own, 1);
    // The key given is the Lua string the member is stored under: a long name is not made again.
    const auto pushKey = [&] {
        lua_pushvalue(state, keyIndex);
        if (state != own)
            lua_xmove(state, own, 1);
    };
    const int outerTables = std::exchange(m_tables, 1);
    const bool outerVisible = std::exchange(m_underVisible, true);
    const bool outerHolder = std::exchange(m_holderDefers, false);
    std::vector<String>* outerRecorded = std::exchange(m_recorded, nullptr);
    if (node->Is(Enum_APINodeType::E_function)) {
        // Only the table's entry: a function of App or Root has its global already.
        pushKey();
        LuaPushMemberFunction(own, *node);
        lua_rawset(own, -3);
    } else {
        RegisterNode(node);
    }
    if (StrongPtr<APINode> holder = node->Parent.lock(); holder && holder->Is(Enum_APINodeType::E_class)) {
        pushKey();
        SpreadClassMember(*holder, identifier);
    }
    m_tables = outerTables;
    m_underVisible = outerVisible;
    m_holderDefers = outerHolder;
    m_recorded = outerRecorded;
    lua_settop(own, top);
    lua_pushvalue(state, keyIndex);
    lua_rawget(state, tableIndex);
    return true;
}

void LuaScripter::SpreadClassMember(const APINode& type, std::string_view identifier)
{
    lua_State* state = mLuaState;
    const int key = lua_gettop(state);
    const void* published = lua_topointer(state, key - 1);
    lua_pushvalue(state, key);
    lua_rawget(state, key - 1);
    const int value = key + 1;
    for (const KindEntry& entry : g_kinds) {
        if (RawRegistryField(state, LuaMetatableName(entry.prefix, type)) != LUA_TTABLE
            || lua_topointer(state, -1) == published) {
            lua_pop(state, 1);
            continue;
        }
        if (auto pending = m_pendingMembers.find(lua_topointer(state, -1)); pending != m_pendingMembers.end()) {
            pending->second.Take(identifier);
            if (pending->second.Empty())
                m_pendingMembers.erase(pending);
        }
        // A value a script stored under the name stays.
        lua_pushvalue(state, key);
        if (lua_rawget(state, -2) == LUA_TNIL) {
            lua_pop(state, 1);
            lua_pushvalue(state, key);
            lua_pushvalue(state, value);
            lua_rawset(state, -3);
        } else {
            lua_pop(state, 1);
        }
        lua_pop(state, 1);
    }
    // The metatables made later start with it.
    if (RawRegistryField(state, LuaMetatableName(kLuaCPtrPrefix, type)) == LUA_TTABLE
        && PushClassRecord(state, -1) == LUA_TTABLE) {
        lua_pushvalue(state, key);
        if (lua_rawget(state, -2) == LUA_TNIL) {
            lua_pop(state, 1);
            lua_pushvalue(state, key);
            lua_pushvalue(state, value);
            lua_rawset(state, -3);
        }
    }
    lua_settop(state, key - 1);
}

bool LuaScripter::PublishPendingGlobal(lua_State* state, int keyIndex, bool publish)
{
    if (m_closing || m_pendingGlobals.Empty() || lua_type(state, keyIndex) != LUA_TSTRING)
        return false;
    keyIndex = lua_absindex(state, keyIndex);
    size_t length = 0;
    const char* name = lua_tolstring(state, keyIndex, &length);
    StrongPtr<APINode> node;
    if (!m_pendingGlobals.Take(std::string_view(name, length), &node) || !node)
        return false;
    if (!publish)
        return true;
    GlobalsChanged();
    LuaPushMemberFunction(state, *node);
    lua_pushglobaltable(state);
    lua_pushvalue(state, keyIndex);
    lua_pushvalue(state, -3);
    lua_rawset(state, -3);
    lua_pop(state, 1);
    return true;
}

LuaScripter* LuaScripter::Of(lua_State* state)
{
    return ScripterOf(state);
}

namespace {

} // namespace

// A table whose metatable has a metatable may be one of the engine's, which publishes on first use: it is made whole
// first.
void LuaPublishWholeTable(lua_State* state, int index)
{
    if (!lua_getmetatable(state, index))
        return;
    const void* metatable = lua_topointer(state, -1);
    lua_pop(state, 1);
    LuaScripter* scripter = ScripterOf(state);
    if (scripter && scripter->MayBeUnpublished(lua_topointer(state, index), metatable))
        scripter->PublishWhole(state, index);
}

namespace {

int PublishWholeTableAt1(lua_State* state)
{
    LuaPublishWholeTable(state, 1);
    return 0;
}

// The engine's work for the table at 1, entered from a function that is Lua's API alone; returns with the stack as it
// was below the values given.
[[gnu::noinline]] void PublishWholeThroughEntry(lua_State* state, int values)
{
    lua_settop(state, values);
    lua_pushcfunction(state, LuaEntry<PublishWholeTableAt1>);
    lua_pushvalue(state, 1);
    lua_call(state, 1, 0);
}

// The last table found to be a script's, with the count of engine tables made then: walks and raw reads of one table
// in a loop look at it once.
struct PlainTable {
    const void* table = nullptr;
    uint64_t generation = 0;
};
thread_local PlainTable tPlainTable;

// Whether the table (at 1) was found to be a script's since the engine last made a table that may wait.
[[gnu::always_inline]] inline bool KnownPlain(const void* table)
{
    const PlainTable& plain = tPlainTable;
    return table == plain.table && plain.generation == g_tableGeneration;
}

// Whether the table at 1 may be one of the engine's that waits to publish: the engine's have a metatable whose
// metatable is set too (InstallPublishing). A script's is remembered. The stack above the values given is left as it
// was.
[[gnu::always_inline]] inline bool MayWaitToPublish(lua_State* state, const void* table, int values)
{
    bool marked = false;
    if (lua_getmetatable(state, 1)) {
        marked = lua_getmetatable(state, values + 1) != 0;
        lua_settop(state, values);
    }
    if (!marked)
        tPlainTable = { table, g_tableGeneration };
    return marked;
}

// Whether the table is the globals table of the scripter's state: its raw reads, writes and walks reach the project's
// variables and the running script's variables that take a global's place.
[[gnu::always_inline]] inline bool IsGlobals(lua_State* state, const void* table)
{
    const LuaScripter* scripter = ScripterOf(state);
    return scripter && scripter->GlobalsTable() == table;
}

enum class GlobalsStep { Get, Set, Next };

// The raw read, write or walk's step on the globals table at 1 (key at 2, a written value at 3), as the engine's work.
int GlobalsStepAt1(lua_State* state)
{
    LuaScripter* scripter = ScripterOf(state);
    const auto step = GlobalsStep(lua_tointeger(state, lua_upvalueindex(1)));
    if (step == GlobalsStep::Get) {
        if (!scripter || !scripter->PushGlobalBeyondFields(state, 1, 2))
            lua_pushnil(state);
        return 1;
    }
    if (step == GlobalsStep::Set) {
        if (scripter && scripter->WritesBeyondFields(state, 1, 2)) {
            lua_pushvalue(state, 3);
            LuaAccessVariable(state, nullptr, nullptr, uint32_t(Enum_APINodeGeneratedFlags::E_setter),
                LuaUnescapeKeyword(LuaToString(state, 2)));
        } else {
            lua_settop(state, 3);
            lua_rawset(state, 1);
        }
        lua_settop(state, 1);
        return 1;
    }
    // A key no field holds may be one of the names past the fields; otherwise the table's own walk, which past its
    // last field goes on through those names.
    const bool field = lua_isnil(state, 2) || [&] {
        lua_pushvalue(state, 2);
        const bool held = lua_rawget(state, 1) != LUA_TNIL;
        lua_pop(state, 1);
        return held;
    }();
    if (!field) {
        const int step = scripter ? scripter->NextGlobalBeyondFields(state, 1, 2) : -1;
        if (step > 0)
            return 2;
        if (step == 0) {
            lua_pushnil(state);
            return 1;
        }
        // No name of the walk: Lua's own error for the key.
    }
    lua_pushvalue(state, 2);
    if (lua_next(state, 1))
        return 2;
    lua_pushnil(state);
    if (scripter && scripter->NextGlobalBeyondFields(state, 1, lua_gettop(state)) > 0)
        return 2;
    lua_pushnil(state);
    return 1;
}

[[gnu::noinline]] int GlobalsThroughEntry(lua_State* state, GlobalsStep step)
{
    const int arguments = lua_gettop(state);
    lua_pushinteger(state, lua_Integer(step));
    lua_pushcclosure(state, LuaEntry<GlobalsStepAt1>, 1);
    lua_insert(state, 1);
    lua_call(state, arguments, LUA_MULTRET);
    return lua_gettop(state);
}

} // namespace

// The base library's next, pairs and rawget, on tables made whole first: a walk or a raw read sees what a tree
// published whole would hold. Each is Lua's API alone, as the library's own are. Only a raw read that finds nothing and
// a walk's first step can meet what waits: a member published later is no value a read found before, and a walk's
// later steps follow a table its first made whole (a walk may not add keys while it goes).
int LuaWholeNext(lua_State* state)
{
    if (lua_type(state, 1) != LUA_TTABLE) [[unlikely]]
        luaL_checktype(state, 1, LUA_TTABLE);
    lua_settop(state, 2);
    const void* table = lua_topointer(state, 1);
    if (!KnownPlain(table)) [[unlikely]] {
        if (lua_type(state, 2) == LUA_TNIL && MayWaitToPublish(state, table, 2))
            PublishWholeThroughEntry(state, 2);
        if (IsGlobals(state, table))
            return GlobalsThroughEntry(state, GlobalsStep::Next);
    }
    if (lua_next(state, 1))
        return 2;
    lua_pushnil(state);
    return 1;
}

// pairs hands out this next, as the base library's hands out its own: the walk's first step makes the table whole.
int LuaWholePairs(lua_State* state)
{
    luaL_checkany(state, 1);
    if (luaL_getmetafield(state, 1, "__pairs") == LUA_TNIL) {
        lua_pushvalue(state, lua_upvalueindex(1));
        lua_pushvalue(state, 1);
        lua_pushnil(state);
    } else {
        lua_pushvalue(state, 1);
        lua_call(state, 1, 3);
    }
    return 3;
}

// The arguments' checks cost a raw read or write as much as its work: the library's own are made only where these
// fail, for their messages.
int LuaWholeRawGet(lua_State* state)
{
    if (lua_type(state, 1) != LUA_TTABLE || lua_type(state, 2) == LUA_TNONE) [[unlikely]] {
        luaL_checktype(state, 1, LUA_TTABLE);
        luaL_checkany(state, 2);
    }
    // The key again on top: the arguments beyond two stay below the result.
    lua_pushvalue(state, 2);
    if (lua_rawget(state, 1) != LUA_TNIL) [[likely]]
        return 1;
    const void* table = lua_topointer(state, 1);
    if (KnownPlain(table) || !MayWaitToPublish(state, table, lua_gettop(state)))
        return 1;
    PublishWholeThroughEntry(state, 2);
    lua_pushvalue(state, 2);
    if (lua_rawget(state, 1) != LUA_TNIL || !IsGlobals(state, table))
        return 1;
    lua_pop(state, 1);
    return GlobalsThroughEntry(state, GlobalsStep::Get);
}

int LuaWholeRawSet(lua_State* state)
{
    if (lua_type(state, 1) != LUA_TTABLE || lua_type(state, 3) == LUA_TNONE) [[unlikely]] {
        luaL_checktype(state, 1, LUA_TTABLE);
        luaL_checkany(state, 2);
        luaL_checkany(state, 3);
    }
    lua_settop(state, 3);
    if (IsGlobals(state, lua_topointer(state, 1))) [[unlikely]] {
        // A field the globals hold is written in place: a project variable, or a global a run's variable stands
        // for, has none.
        lua_pushvalue(state, 2);
        const bool field = lua_rawget(state, 1) != LUA_TNIL;
        lua_pop(state, 1);
        if (!field)
            return GlobalsThroughEntry(state, GlobalsStep::Set);
    }
    lua_rawset(state, 1);
    return 1;
}

void LuaScripter::PublishWhole(lua_State* state, int index)
{
    if (m_closing)
        return;
    index = lua_absindex(state, index);
    const void* table = lua_topointer(state, index);
    if (m_wholeTables.count(table))
        return;
    const int top = lua_gettop(state);
    lua_checkstack(state, 10);
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    const bool globals = lua_topointer(state, -1) == table;
    lua_settop(state, top);
    if (globals) {
        m_wholeTables.insert(table);
        std::string_view name;
        StrongPtr<APINode> node;
        while (m_pendingGlobals.First(&name, &node)) {
            // One Lua string of the name for the look-up and the entry.
            lua_pushlstring(state, name.data(), name.size());
            lua_pushvalue(state, -1);
            const bool present = lua_rawget(state, index) != LUA_TNIL;
            lua_pop(state, 1);
            if (present)
                m_pendingGlobals.Take(name);
            else
                PublishPendingGlobal(state, -1, true);
            lua_settop(state, top);
        }
        return;
    }
    if (table == lua_topointer(state, LUA_REGISTRYINDEX)) {
        m_wholeTables.insert(table);
        // Every namespace and class of the published trees, walked without recursion: each table made whole.
        std::vector<StrongPtr<APINode>> nodes;
        for (const WeakPtr<APINode>& tree : m_published)
            if (StrongPtr<APINode> root = tree.lock())
                nodes.push_back(root);
        while (!nodes.empty()) {
            StrongPtr<APINode> node = std::move(nodes.back());
            nodes.pop_back();
            int kind = LUA_TNIL;
            if (node->Is(Enum_APINodeType::E_namespace))
                kind = RawRegistryField(state, "Namespace_" + LuaTypePath(*node));
            else if (node->Is(Enum_APINodeType::E_class) && PublishClass(*node)) {
                for (size_t slot = 1; slot < std::size(g_kinds); ++slot) {
                    LuaPublishClassKind(state, *node, slot);
                    lua_settop(state, top);
                }
                kind = RawRegistryField(state, LuaMetatableName(kLuaCPtrPrefix, *node));
            }
            if (kind == LUA_TTABLE)
                PublishWhole(state, -1);
            lua_settop(state, top);
            for (const StrongPtr<APINode>& child : node->Children)
                if (child && child->Visibility != int32_t(Root::Enum_APINodeVisibility::E_secret))
                    nodes.push_back(child);
        }
        return;
    }
    AdoptClassKind(state, index, m_pendingMembers, m_tableNodes);
    auto found = m_tableNodes.find(table);
    if (found == m_tableNodes.end())
        return;
    StrongPtr<APINode> node = found->second.lock();
    if (!node)
        return;
    m_wholeTables.insert(table);
    // The classes the table holds: a namespace's, and the nested ones of a class.
    for (const StrongPtr<APINode>& child : node->Children)
        if (child && child->Is(Enum_APINodeType::E_class))
            PublishClass(*child);
    lua_settop(state, top);
    std::string_view name;
    StrongPtr<APINode> member;
    for (auto pending = m_pendingMembers.find(table);
         pending != m_pendingMembers.end() && pending->second.First(&name, &member);
         pending = m_pendingMembers.find(table)) {
        lua_pushlstring(state, name.data(), name.size());
        lua_pushvalue(state, -1);
        if (lua_rawget(state, index) != LUA_TNIL) {
            // A value a script stored under the name stays.
            pending->second.Take(name);
            if (pending->second.Empty())
                m_pendingMembers.erase(pending);
        } else {
            lua_pop(state, 1);
            PublishPendingMember(state, index, top + 1, true);
        }
        lua_settop(state, top);
    }
    // What was left waited for nodes that have gone.
    if (auto pending = m_pendingMembers.find(table); pending != m_pendingMembers.end() && pending->second.Empty())
        m_pendingMembers.erase(pending);
}

void LuaScripter::InstallPublishing()
{
    NoteNewEngineTables();
    lua_State* state = mLuaState;
    // The engine's metatables of the tables that publish on first use have a metatable of their own, an empty one
    // (a namespace's or a class's table is its own metatable): the one cheap test that passes a script's table by.
    lua_newtable(state);
    const int marker = lua_gettop(state);
    lua_createtable(state, 0, 1);
    lua_pushcfunction(state, LuaEntry<ClassTableRead>);
    lua_setfield(state, -2, "__index");
    lua_pushvalue(state, marker);
    lua_setmetatable(state, -2);
    m_classKindMetatable = lua_topointer(state, -1);
    lua_rawsetp(state, LUA_REGISTRYINDEX, &g_classTableKey);
    lua_pushglobaltable(state);
    m_globals = lua_topointer(state, -1);
    if (lua_getmetatable(state, -1)) {
        m_globalsMetatable = lua_topointer(state, -1);
        lua_pushvalue(state, marker);
        lua_setmetatable(state, -2);
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    m_registry = lua_topointer(state, LUA_REGISTRYINDEX);
    lua_newtable(state);
    lua_rawsetp(state, LUA_REGISTRYINDEX, &g_classRecordsKey);
    lua_createtable(state, 0, 1);
    lua_pushcfunction(state, LuaEntry<LookUpRegistry>);
    lua_setfield(state, -2, "__index");
    lua_pushvalue(state, marker);
    lua_setmetatable(state, -2);
    lua_setmetatable(state, LUA_REGISTRYINDEX);
    lua_settop(state, marker - 1);
}

bool LuaScripter::PublishClass(const APINode& node)
{
    lua_State* state = mLuaState;
    if (m_closing || !node.Is(Enum_APINodeType::E_class))
        return false;
    const int top = lua_gettop(state);
    const bool published = RawRegistryField(state, LuaMetatableName(kLuaCPtrPrefix, node)) == LUA_TTABLE
        && !MadeForDroppedClass(state, -1, node);
    lua_settop(state, top);
    if (published)
        return true;
    // Only a class of a tree this state published, and one the walk would have published.
    bool inTree = false;
    for (StrongPtr<APINode> current = node.Self(); current && !inTree; current = current->Parent.lock()) {
        for (const WeakPtr<APINode>& tree : m_published)
            inTree = inTree || tree.Block() == current.Block();
    }
    if (!inTree) {
        // An object's type can be the node the published one was copied from (a resource's class under "App"):
        // the metatables are those of the published node of the same name.
        const String name = LuaMetatableName(kLuaCPtrPrefix, node);
        StrongPtr<APINode> same = APINode::FindExisting(node.GetURI());
        return same && same.Ptr() != &node && LuaMetatableName(kLuaCPtrPrefix, *same) == name && PublishClass(*same);
    }
    if (IsSecret(node))
        return false;
    // The table that holds the class's entry: its namespace's, or (for a class in a class) its class's.
    StrongPtr<APINode> holder = node.Parent.lock();
    int tables = 0;
    lua_checkstack(state, 10);
    if (holder && holder->Is(Enum_APINodeType::E_namespace)) {
        tables = RawRegistryField(state, "Namespace_" + LuaTypePath(*holder)) == LUA_TTABLE ? 1 : 0;
    } else if (holder && holder->Is(Enum_APINodeType::E_class) && PublishClass(*holder)) {
        tables = RawRegistryField(state, LuaMetatableName(kLuaCPtrPrefix, *holder)) == LUA_TTABLE ? 1 : 0;
    }
    if (tables == 0)
        lua_settop(state, top);
    const int outerTables = std::exchange(m_tables, tables);
    const bool outerVisible = std::exchange(m_underVisible, true);
    std::vector<String>* outerRecorded = std::exchange(m_recorded, nullptr);
    const int outerDepth = std::exchange(m_recordDepth, 0);
    RegisterClass(node.Self());
    m_tables = outerTables;
    m_underVisible = outerVisible;
    m_recorded = outerRecorded;
    m_recordDepth = outerDepth;
    lua_settop(state, top);
    return true;
}

void LuaScripter::StopPublishing()
{
    m_closing = true;
    LuaMarkClosing(mLuaState);
}

bool LuaPublishPendingClassMember(lua_State* state, bool write)
{
    if (lua_type(state, 1) != LUA_TTABLE || lua_type(state, 2) != LUA_TSTRING)
        return false;
    LuaScripter* scripter = ScripterOf(state);
    if (!scripter || !scripter->PublishPendingMember(state, 1, 2, true))
        return false;
    if (write) {
        lua_settop(state, 3);
        lua_rawset(state, 1);
    }
    return true;
}

void LuaMarkClosing(lua_State* state)
{
    lua_pushboolean(state, 1);
    lua_rawsetp(state, LUA_REGISTRYINDEX, &g_closingKey);
}

bool LuaIsClosing(lua_State* state)
{
    const bool closing = lua_rawgetp(state, LUA_REGISTRYINDEX, &g_closingKey) != LUA_TNIL;
    lua_pop(state, 1);
    return closing;
}

bool LuaPublishClass(lua_State* state, const APINode& type)
{
    LuaScripter* scripter = ScripterOf(state);
    return scripter && scripter->PublishClass(type);
}

int LuaPublishClassKind(lua_State* state, const APINode& type, size_t slot)
{
    if (slot >= std::size(g_kinds)) {
        lua_pushnil(state);
        return LUA_TNIL;
    }
    lua_checkstack(state, 8);
    const String name = LuaMetatableName(g_kinds[slot].prefix, type);
    // A name that holds anything already (a script may have stored something there) is answered as it is, but for
    // the metatables of a dropped class of that name.
    if (const int kind = RawRegistryField(state, name); kind != LUA_TNIL) {
        if (kind != LUA_TTABLE || !MadeForDroppedClass(state, -1, type))
            return kind;
        lua_pop(state, 1);
        LuaPushString(state, name);
        lua_pushnil(state);
        lua_rawset(state, LUA_REGISTRYINDEX);
        ForgetDroppedClass(state, type);
    } else {
        lua_pop(state, 1);
    }
    const String className = LuaMetatableName(kLuaCPtrPrefix, type);
    int kind = RawRegistryField(state, className);
    if (kind == LUA_TNIL) {
        lua_pop(state, 1);
        if (!LuaPublishClass(state, type)) {
            lua_pushnil(state);
            return LUA_TNIL;
        }
        kind = RawRegistryField(state, className);
    }
    if (slot == 0 || kind != LUA_TTABLE)
        return kind;
    // Publishing the class made only its class table; the others are made from it, also while the state closes.
    MakeClassKind(state, g_kinds[slot], name, -1);
    lua_remove(state, -2);
    return lua_type(state, -1);
}

} // namespace QEN
