// Pushing engine values to Lua: raw pointers, handles, scalars and the value of any variant.
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/Assert.h"
#include "Engine/Lua/LuaInternal.h"

#include <cstring>
#include <new>
#include <vector>

namespace QEN {

namespace {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeType;

void PushRawPointer(lua_State* state, void* object, const APINode* type, const char* prefix)
{
    if (!type)
        LuaRaise(state, "Invalid pointer type to be pushed.");
    void* memory = LuaNewEngineUserdata(state, kLuaOwnedPayload, LuaUserdataKind::Owned);
    *static_cast<void**>(memory) = object;
    LuaSetLoneKeptField(memory, LuaUserdataKind::Owned, nullptr);
    LuaPushClassMetatable(state, prefix, *type);
    LuaSetEngineMetatable(state);
}

// A borrowed value's userdata: the object pointer first, like every kind, then what checks it. Each value checks its
// own array element, if any, and points at the nearest value above it that checks one, so a push costs the same at
// any depth. Each box remembers the array generation at which its chain was last found good: while no array has
// moved storage since, a use checks nothing, and once one has, a use checks only the boxes above it not yet checked
// at the new generation. The value's user value holds the one above (or the owner), so every box of the chain stays
// alive while a value below it does. A box that checks nothing (no element of its own, none above) is only its head:
// nothing reads the rest of such a box, and most borrowed values are such fields.
struct BorrowedLink {
    const void* array;
    LuaBorrowReach reach;
    uint32_t index;
    const void* element;
};

struct BorrowedBox : LuaBorrowedHead {
    const BorrowedBox* up;
    mutable uint64_t checked;
    BorrowedLink link;
    bool OwnLink() const { return links > (up ? up->links : 0); }
};

// A kept field's key in its owner's table: the field's address as an integer, which Lua finds by the integer path
// instead of the general one a light userdata key takes.
lua_Integer KeptKey(const void* object)
{
    return lua_Integer(reinterpret_cast<uintptr_t>(object));
}

// The stack index of the running call's value when it is still the one the scope named, or 0.
int ParentIndex(lua_State* state)
{
    const LuaBorrowParent& parent = LuaBorrowScope::Current();
    if (parent.state != state || parent.index <= 0 || parent.index > lua_gettop(state) || !parent.memory)
        return 0;
    return lua_touserdata(state, parent.index) == parent.memory ? parent.index : 0;
}

// Keeps the new field's box (on top) with its value at parent, a handle or a record Lua owns (of that layout).
void KeepField(lua_State* state, int parent, LuaUserdataKind parentKind, const void* object)
{
    void* parentMemory = lua_touserdata(state, parent);
    const int kind = lua_getuservalue(state, parent);
    if (kind == LUA_TTABLE) {
        lua_pushvalue(state, -2);
        lua_rawseti(state, -2, KeptKey(object));
        lua_pop(state, 1);
        return;
    }
    if (kind != LUA_TUSERDATA) {
        lua_pop(state, 1);
        lua_pushvalue(state, -1);
        lua_setuservalue(state, parent);
        LuaSetLoneKeptField(parentMemory, parentKind, static_cast<const LuaBorrowedHead*>(lua_touserdata(state, -1)));
        return;
    }
    LuaSetLoneKeptField(parentMemory, parentKind, nullptr);
    // A second field: both go into a table by key.
    const lua_Integer first = KeptKey(static_cast<const LuaBorrowedHead*>(lua_touserdata(state, -1))->object);
    lua_createtable(state, 0, 2);
    lua_insert(state, -2);
    lua_rawseti(state, -2, first);
    lua_pushvalue(state, -2);
    lua_rawseti(state, -2, KeptKey(object));
    lua_setuservalue(state, parent);
}

} // namespace

// A value's user value is its one kept field (the first read) or a table of them by key. A
// userdata there was put there by the pusher below (scripts cannot change an engine value's user value), so it is a
// borrowed box; a table can be reached through the debug library, so what it holds is checked.
bool LuaPushKeptField(lua_State* state, int parent, const void* object, const APINode* type)
{
    const int kind = lua_getuservalue(state, parent);
    return LuaPushKeptFieldOf(state, kind, object, type);
}

bool LuaPushKeptFieldOf(lua_State* state, int kind, const void* object, const APINode* type)
{
    if (kind == LUA_TUSERDATA) {
        const auto* box = static_cast<const LuaBorrowedHead*>(lua_touserdata(state, -1));
        if (box->object == object && box->type == type && box->links == 0)
            return true;
    } else if (kind == LUA_TTABLE) {
        void* memory = nullptr;
        if (lua_rawgeti(state, -1, KeptKey(object)) == LUA_TUSERDATA
            && LuaEngineUserdataKind(state, -1, memory) == LuaUserdataKind::Borrowed) {
            const auto* box = static_cast<const LuaBorrowedHead*>(memory);
            if (box->object == object && box->type == type && box->links == 0) {
                lua_replace(state, -2);
                return true;
            }
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    return false;
}

void LuaPushBorrowed(lua_State* state, void* object, const APINode* type, const LuaBorrowLink* link)
{
    if (!type)
        LuaRaise(state, "Invalid pointer type to be pushed.");
    // The hot case: a field of the handle or Lua-owned record the running getter was reached through, read before.
    // Beyond the top lua_touserdata gives null, so the scope's value is found without asking for the top.
    const LuaBorrowParent& scope = LuaBorrowScope::Current();
    const bool fieldOfValue = !link && scope.state == state && scope.index > 0 && scope.memory
        && (scope.kind == LuaUserdataKind::Handle || scope.kind == LuaUserdataKind::Owned)
        && lua_touserdata(state, scope.index) == scope.memory;
    if (fieldOfValue && LuaPushKeptField(state, scope.index, object, type))
        return;
    int parent = ParentIndex(state);
    // The scope may know the parent's layout already.
    LuaUserdataKind parentKind = parent > 0 ? LuaBorrowScope::Current().kind : LuaUserdataKind::None;
    if (parent > 0 && parentKind == LuaUserdataKind::None)
        parentKind = LuaEngineUserdataKind(state, parent);
    if (parentKind == LuaUserdataKind::None)
        parent = 0;
    // A borrowed parent passes on its checks and its owner: the chain never grows a userdata per level.
    const LuaBorrowedHead* from = parentKind == LuaUserdataKind::Borrowed
        ? static_cast<const LuaBorrowedHead*>(lua_touserdata(state, parent))
        : nullptr;
    // A field of a handle or of a Lua-owned record is handed out as one userdata for as long as that value lives,
    // kept in the value's user value by its address: a read of the field makes no new userdata. Array elements and
    // values reached through borrowed ones carry checks and are made anew.
    const bool keep = parent > 0 && !from && !link;
    if (keep && !fieldOfValue && LuaPushKeptField(state, parent, object, type))
        return;
    // The nearest value above that checks an element: the parent itself, or the one it points at.
    const auto* checking = from && from->links ? static_cast<const BorrowedBox*>(from) : nullptr;
    const BorrowedBox* up = checking ? (checking->OwnLink() ? checking : checking->up) : nullptr;
    if (!up && !link) {
        auto* head = static_cast<LuaBorrowedHead*>(
            LuaNewEngineUserdata(state, sizeof(LuaBorrowedHead), LuaUserdataKind::Borrowed));
        *head = LuaBorrowedHead { object, type, 0 };
    } else {
        auto* box
            = static_cast<BorrowedBox*>(LuaNewEngineUserdata(state, sizeof(BorrowedBox), LuaUserdataKind::Borrowed));
        box->object = object;
        box->type = type;
        box->up = up;
        box->links = (up ? up->links : 0) + (link ? 1 : 0);
        box->link = link ? BorrowedLink { link->array, link->reach, link->index, object } : BorrowedLink {};
        // The element was just found in its array; it is good now when everything above it still is.
        const uint64_t generation = ArrayStorageGeneration();
        box->checked = !up || up->checked == generation ? generation : 0;
    }
    LuaPushClassMetatable(state, kLuaCPtrPrefix, *type);
    LuaSetEngineMetatable(state);
    if (parent > 0) {
        // A parent that checks nothing passes on what it holds; one in the chain is held itself.
        if (from && !from->links)
            lua_getuservalue(state, parent);
        else
            lua_pushvalue(state, parent);
        lua_setuservalue(state, -2);
    }
    if (keep)
        KeepField(state, parent, parentKind, object);
}

void* LuaBorrowedObject(lua_State* state, int index)
{
    void* memory = lua_touserdata(state, index);
    if (const auto* head = static_cast<const LuaBorrowedHead*>(memory); !head->links)
        return head->object;
    auto* box = static_cast<BorrowedBox*>(memory);
    const uint64_t generation = ArrayStorageGeneration();
    const BorrowedBox* own = box->OwnLink() ? box : box->up;
    if (own->checked == generation)
        return box->object;
    // Outermost array first: each check makes the storage of the next one safe to look at. The boxes not checked at
    // this generation are gathered from the bottom (they are alive: each holds the one above) up to the first that
    // is, then checked from the top; the storage of that first one's element is good.
    thread_local std::vector<const BorrowedBox*> chain;
    chain.clear();
    for (const BorrowedBox* at = own; at && at->checked != generation; at = at->up)
        chain.push_back(at);
    for (size_t i = chain.size(); i-- > 0;) {
        const BorrowedLink& link = chain[i]->link;
        if (link.reach(link.array, link.index) != link.element)
            LuaRaise(state, "Structure of type '" + (box->type ? box->type->GetURI() : String()) + "' is null.");
        chain[i]->checked = generation;
    }
    return box->object;
}

namespace {

// Every type a variant may name: a value of any other node kind is a broken invariant.
void CheckValueType(const APINode* type)
{
    if (!type)
        return;
    if (!type->Is(Enum_APINodeType::E_type) && !type->Is(Enum_APINodeType::E_class)
        && !type->Is(Enum_APINodeType::E_enum) && !type->Is(Enum_APINodeType::E_flags))
        FailAssertion("type->IsEither(type, class, enum, flags)");
}

// How a record held by a variant reaches Lua: as a pointer into the variant, or as a copy Lua owns.
enum class RecordPush { Borrowed, Copied };

void PushScalar(lua_State* state, const Root::Variant& value, const APINode* type, RecordPush records)
{
    if (!type) {
        lua_pushnil(state);
        return;
    }
    const std::optional<LuaIntrinsic> intrinsic = LuaIntrinsicOf(type);
    if (intrinsic == LuaIntrinsic::Bool) {
        LuaPushBool(state, value.ToBool());
    } else if (intrinsic == LuaIntrinsic::Byte) {
        LuaPushByte(state, static_cast<uint8_t>(value.ToInt()));
    } else if (intrinsic == LuaIntrinsic::Short) {
        LuaPushShort(state, static_cast<int16_t>(value.ToInt()));
    } else if (intrinsic == LuaIntrinsic::Int || type->Get_IsEnumInt()) {
        LuaPushInteger(state, static_cast<int32_t>(value.ToInt()));
    } else if (intrinsic == LuaIntrinsic::Long) {
        LuaPushInteger(state, value.ToInt());
    } else if (intrinsic == LuaIntrinsic::Float) {
        LuaPushNumber(state, static_cast<double>(static_cast<float>(value.ToDouble())));
    } else if (intrinsic == LuaIntrinsic::Double) {
        LuaPushNumber(state, value.ToDouble());
    } else if (type->Get_IsString()) {
        LuaPushString(state, value.ToString());
    } else if (records == RecordPush::Borrowed) {
        // A borrowed pointer into the variant's own storage.
        LuaPushCPtr(state, value.ToRawPointer(), type);
    } else {
        void* record = value.ToRawPointer();
        LuaPushNewCPtr(state, record ? const_cast<APINode*>(type)->CopyStructure(record) : nullptr, type);
    }
}

void PushValue(lua_State* state, const Root::Variant& value, RecordPush records)
{
    StrongPtr<APINode> type = value.Get_Type();
    CheckValueType(type.Ptr());
    const uint32_t flags = value.Get_Flags();
    const bool weak = Root::HasFlag(flags, Enum_APINodeFlags::E_weak);
    const bool pointer = Root::HasFlag(flags, Enum_APINodeFlags::E_pointer);
    if (Root::HasFlag(flags, Enum_APINodeFlags::E_array)) {
        LuaNewArrayTable(state);
        lua_Integer position = 1;
        if (!type && !weak && !pointer)
            return;
        if (weak || pointer) {
            if (const auto* handles = value.PointerArray()) {
                for (const StrongPtr<Abstract>& element : *handles) {
                    LuaPushStrongPtr(state, element, type.Ptr());
                    lua_rawseti(state, -2, position++);
                }
                return;
            }
        }
        for (const Root::Variant& element : value.GetElements()) {
            if (weak || pointer)
                LuaPushStrongPtr(state, element.Get_Pointer(), type.Ptr());
            else
                PushScalar(state, element, type.Ptr(), records);
            lua_rawseti(state, -2, position++);
        }
        return;
    }
    if (weak || pointer) {
        StrongPtr<Abstract> object = value.Get_Pointer();
        if (object) {
            if (StrongPtr<APINode> own = Root::NodeOf(object->GetType(false)))
                type = own;
        }
        LuaPushStrongPtr(state, object, type.Ptr());
        return;
    }
    PushScalar(state, value, type.Ptr(), records);
}

} // namespace

void LuaPushCPtr(lua_State* state, void* object, const APINode* type)
{
    LuaBorrowScope alone(state, 0);
    LuaPushBorrowed(state, object, type, nullptr);
}

void LuaPushNewCPtr(lua_State* state, void* object, const APINode* type)
{
    // The class's metatable has no finalizer for a type Lua holds in place: such a block is copied in and freed now.
    size_t size = 0;
    LuaInlineCopy copy = nullptr;
    if (object && type && LuaInlineRecordOf(type, size, copy)) {
        struct Freed {
            void* object;
            LuaDestroyFunction destroy;
            ~Freed()
            {
                if (destroy)
                    destroy(object);
            }
        } freed { object, LuaDestroyFunctionOf(type) };
        void* storage = LuaNewInlineRecord(state, size);
        copy(storage, object);
        LuaSetInlineMetatable(state, *type, storage, size);
        return;
    }
    PushRawPointer(state, object, type, kLuaNewCPtrPrefix);
}

void* LuaNewInlineRecord(lua_State* state, size_t size)
{
    void* memory = LuaNewEngineUserdata(state, kLuaOwnedPayload + size, LuaUserdataKind::Owned);
    void* storage = static_cast<char*>(memory) + kLuaOwnedPayload;
    *static_cast<void**>(memory) = storage;
    LuaSetLoneKeptField(memory, LuaUserdataKind::Owned, nullptr);
    return storage;
}

constexpr size_t kEngineObjectBytes = 2048;

void LuaPushStrongPtr(lua_State* state, StrongPtr<Abstract> object, const APINode* type)
{
    if (!type)
        LuaRaise(state, "Invalid pointer type to be pushed.");
    // The same object read again is the same value: no new userdata, and rawequal holds.
    const Abstract* address = object.Ptr();
    if (address && LuaPushKeptHandle(state, address, *type))
        return;
    void* memory = LuaNewEngineUserdata(state, kLuaHandlePayload, LuaUserdataKind::Handle);
    auto* handle = new (memory) StrongPtr<Abstract>();
    LuaSetLoneKeptField(memory, LuaUserdataKind::Handle, nullptr);
    const bool found = LuaPushClassMetatable(state, kLuaStrongPtrPrefix, *type) == LUA_TTABLE;
    LuaSetEngineMetatable(state);
    // Checked while the userdata still holds nothing: a class without metatable has no collector,
    // and a reference stored before the error would never be released.
    if (!found)
        LuaRaise(
            state, "bad argument #-1 (" + LuaMetatableName(kLuaStrongPtrPrefix, *type) + " expected, got userdata)");
    *handle = std::move(object);
    if (address) {
        LuaKeepHandle(state, address);
        // A handle of a few bytes may be all that holds an object of kilobytes (an actor, a hologram with its tree
        // nodes): a new one weighs that much in the collector's pacing, so dropped objects go as soon as garbage does.
        LuaNoteEngineBytes(kEngineObjectBytes);
    }
}

void LuaPushObjectOfType(lua_State* state, const StrongPtr<Abstract>& object, const StrongPtr<APINode>& fallback)
{
    StrongPtr<APINode> type = fallback ? fallback : LuaAbstractType();
    if (object) {
        if (StrongPtr<APINode> own = Root::NodeOf(object->GetType(false)))
            type = own;
    }
    LuaPushStrongPtr(state, object, type.Ptr());
}

void LuaPushString(lua_State* state, const String& text)
{
    lua_pushlstring(state, text.data(), text.size());
}

void LuaPushByte(lua_State* state, uint8_t value)
{
    lua_pushinteger(state, value);
}

void LuaPushShort(lua_State* state, int16_t value)
{
    lua_pushinteger(state, value);
}

void LuaPushInteger(lua_State* state, int64_t value)
{
    lua_pushinteger(state, static_cast<lua_Integer>(value));
}

void LuaPushNumber(lua_State* state, double value)
{
    lua_pushnumber(state, value);
}

void LuaPushBool(lua_State* state, bool value)
{
    lua_pushinteger(state, value ? 1 : 0);
}

void LuaPushValue(lua_State* state, const Root::Variant& value)
{
    PushValue(state, value, RecordPush::Borrowed);
}

void LuaPushValueCopy(lua_State* state, const Root::Variant& value)
{
    PushValue(state, value, RecordPush::Copied);
}

} // namespace QEN
