// Pushing engine values to Lua: raw pointers, handles, scalars and the value of any variant.
#include "API/Root/APINode.h"
#include "API/Root/Variant.h"
#include "Base/Abstract.h"
#include "Base/Assert.h"
#include "Engine/LuaInternal.h"

#include <new>

namespace QEN {

namespace {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeType;

// Makes a userdata one pointer wide and gives it the metatable named by the prefix and the type's
// path; the readers later learn the type from that name. The object may be null, since the pointer
// is stored without a check, but a null type raises a Lua error before anything is pushed.
void PushRawPointer(lua_State* state, void* object, const APINode* type, const char* prefix)
{
    if (!type)
        LuaRaise(state, "Invalid pointer type to be pushed.");
    void* memory = lua_newuserdata(state, sizeof(void*));
    *static_cast<void**>(memory) = object;
    // LuaReadCPtr refuses a userdata that is not in the engine's set, whatever its metatable says,
    // so a pointer pushed without this mark could not be read back.
    LuaMarkEngineUserdata(state, -1);
    luaL_getmetatable(state, LuaMetatableName(prefix, *type).c_str());
    lua_setmetatable(state, -2);
}

// Every type a variant may name: a value of any other node kind is a broken invariant.
void CheckValueType(const APINode* type)
{
    // A variant without a type is allowed: PushScalar turns it into nil, and an array without type
    // or pointer flags becomes an empty table.
    if (!type)
        return;
    if (!type->Is(Enum_APINodeType::E_type) && !type->Is(Enum_APINodeType::E_class)
        && !type->Is(Enum_APINodeType::E_enum) && !type->Is(Enum_APINodeType::E_flags))
        FailAssertion("type->IsEither(type, class, enum, flags)");
}

// The first matching test decides. Numbers, bools and strings are handed over as Lua values; what
// is left goes out as a pointer into the variant, so the variant has to outlive the script's use
// of it.
void PushScalar(lua_State* state, const Root::Variant& value, const APINode* type)
{
    if (!type) {
        lua_pushnil(state);
    } else if (LuaIsIntrinsic(type, "bool")) {
        LuaPushBool(state, value.ToBool());
    } else if (LuaIsIntrinsic(type, "byte")) {
        // Narrowed to the width of the type: 300 keeps its low eight bits and arrives as 44.
        LuaPushByte(state, static_cast<uint8_t>(value.ToInt()));
    } else if (LuaIsIntrinsic(type, "short")) {
        // The same narrowing with a sign: 40000 arrives as -25536.
        LuaPushShort(state, static_cast<int16_t>(value.ToInt()));
    } else if (LuaIsIntrinsic(type, "int") || type->Get_IsEnumInt()) {
        // Integer enums share the 32-bit path, so a stored 4294967295 arrives as -1.
        LuaPushInteger(state, static_cast<int32_t>(value.ToInt()));
    } else if (LuaIsIntrinsic(type, "Long")) {
        LuaPushInteger(state, value.ToInt());
    } else if (LuaIsIntrinsic(type, "float")) {
        // The detour through float gives the script the precision of the type: 0.1 arrives as
        // about 0.100000001.
        LuaPushNumber(state, static_cast<double>(static_cast<float>(value.ToDouble())));
    } else if (LuaIsIntrinsic(type, "double")) {
        LuaPushNumber(state, value.ToDouble());
    } else if (type->Get_IsString()) {
        LuaPushString(state, value.ToString());
    } else {
        // A borrowed pointer into the variant's own storage.
        LuaPushCPtr(state, value.ToRawPointer(), type);
    }
}

} // namespace

void LuaPushCPtr(lua_State* state, void* object, const APINode* type)
{
    PushRawPointer(state, object, type, kLuaCPtrPrefix);
}

void LuaPushNewCPtr(lua_State* state, void* object, const APINode* type)
{
    PushRawPointer(state, object, type, kLuaNewCPtrPrefix);
}

// Pushes a userdata that owns a reference to the object. An empty handle is fine as long as the
// type is given, because the type chooses the metatable; a null type raises an error.
void LuaPushStrongPtr(lua_State* state, StrongPtr<Abstract> object, const APINode* type)
{
    if (!type)
        LuaRaise(state, "Invalid pointer type to be pushed.");
    const String name = LuaMetatableName(kLuaStrongPtrPrefix, *type);
    void* memory = lua_newuserdata(state, sizeof(StrongPtr<Abstract>));
    // Lua hands out raw memory, so an empty handle is constructed first. The move assignment at
    // the end then works on a valid object.
    auto* handle = new (memory) StrongPtr<Abstract>();
    LuaMarkEngineUserdata(state, -1);
    luaL_getmetatable(state, name.c_str());
    lua_setmetatable(state, -2);
    // Checked while the userdata still holds nothing: a class without metatable has no collector,
    // and a reference stored before the error would never be released.
    luaL_checkudata(state, -1, name.c_str());
    *handle = std::move(object);
}

// The object's own type wins over the fallback, so a derived object gets the metatable of its real
// class. An empty handle takes the fallback, or Abstract when there is none.
void LuaPushObjectOfType(lua_State* state, const StrongPtr<Abstract>& object, const StrongPtr<APINode>& fallback)
{
    StrongPtr<APINode> type = fallback ? fallback : LuaAbstractType();
    if (object) {
        if (StrongPtr<APINode> own = object->GetType(false).lock())
            type = own;
    }
    LuaPushStrongPtr(state, object, type.Ptr());
}

void LuaPushString(lua_State* state, const String& text)
{
    // Passing the length keeps zero bytes inside the text.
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
    // Pushes the integer 1 or 0, not a Lua boolean. LuaReadBool accepts both forms.
    lua_pushinteger(state, value ? 1 : 0);
}

// Leaves one value on the stack: a table for an array, a handle for a weak or pointer variant,
// otherwise the result of PushScalar.
void LuaPushValue(lua_State* state, const Root::Variant& value)
{
    StrongPtr<APINode> type = value.Get_Type();
    CheckValueType(type.Ptr());
    const uint32_t flags = value.Get_Flags();
    const bool weak = Root::HasFlag(flags, Enum_APINodeFlags::E_weak);
    const bool pointer = Root::HasFlag(flags, Enum_APINodeFlags::E_pointer);
    if (Root::HasFlag(flags, Enum_APINodeFlags::E_array)) {
        LuaNewArrayTable(state);
        // Lua arrays start at 1.
        lua_Integer position = 1;
        if (!type && !weak && !pointer)
            return;
        if (weak || pointer) {
            // Handles stored together are pushed straight from their array; without such an array
            // the loop below goes through element variants. Null handles still become userdata, so
            // they leave no holes in the table.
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
                PushScalar(state, element, type.Ptr());
            lua_rawseti(state, -2, position++);
        }
        return;
    }
    if (weak || pointer) {
        StrongPtr<Abstract> object = value.Get_Pointer();
        if (object) {
            // A single object is pushed under its own class when it has one, while array elements
            // above keep the type declared by the variant.
            if (StrongPtr<APINode> own = object->GetType(false).lock())
                type = own;
        }
        LuaPushStrongPtr(state, object, type.Ptr());
        return;
    }
    PushScalar(state, value, type.Ptr());
}

} // namespace QEN
