// Script arrays in Lua: array tables, live arrays inside variants, merge and mid, and reading Lua arrays back.
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/Abstract.h"
#include "Base/Assert.h"
#include "Base/Log.h"
#include "Engine/Lua/LuaInternal.h"

#include <mutex>
#include <type_traits>
#include <unordered_map>

namespace QEN {

namespace {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeGeneratedFlags;
using Root::Enum_APINodeType;
using Root::Variant;
using K = Enum_APINodeGeneratedFlags;

// The eleven operations in the order their bits are tested, with the name their count message shows.
struct ArrayMethod {
    // Tested as a bit mask against the accessor's kind, so an entry matches as soon as the two
    // share a bit.
    K kind;
    // Completes the node path "Root.ArrayValue.", and serves as the script's name for the
    // operation when that node is not in the tree.
    const char* method;
    const char* name;
    // Counted without the receiver: InsertAt has 2, though the stack then holds three values.
    int arguments;
};

// The order matters to LuaArrayAccessor, which runs the first entry whose bit is set in the kind
// and looks no further.
constexpr ArrayMethod kOperations[] = {
    { K::E_arrayer_add, "Add", "array add", 1 },
    { K::E_arrayer_insertat, "InsertAt", "array insert at", 2 },
    { K::E_arrayer_insert, "Insert", "array insert", 2 },
    { K::E_arrayer_removeat, "RemoveAt", "array remove at", 1 },
    { K::E_arrayer_remove, "Remove", "array remove", 1 },
    { K::E_arrayer_getat, "GetAt", "array get at", 1 },
    { K::E_arrayer_getbackat, "GetBackAt", "array get back at", 1 },
    { K::E_arrayer_setat, "SetAt", "array set at", 2 },
    { K::E_arrayer_setbackat, "SetBackAt", "array set back at", 2 },
    { K::E_arrayer_clear, "Clear", "array clear", 0 },
    { K::E_arrayer_size, "Size", "array size", 0 },
};

// Method name to kind, from the names of the Root.ArrayValue nodes when the tree has them.
const std::unordered_map<String, uint32_t>& TableMethods()
{
    static std::unordered_map<String, uint32_t> methods;
    static std::once_flag built;
    // The names are looked up once, at the first use on any thread, and kept for the life of the
    // process. After that the map is never written, so callers share the reference without a lock.
    std::call_once(built, [] {
        for (const ArrayMethod& operation : kOperations) {
            StrongPtr<APINode> node = APINode::FindExisting(String("Root.ArrayValue.") + operation.method);
            methods[node ? node->Name : String(operation.method)] = uint32_t(operation.kind);
        }
    });
    return methods;
}

// Upvalue 1 is the operation's kind, put there by LuaArrayTableIndex. The table and the script's
// arguments are on the stack as the script passed them.
int TableMethod(lua_State* state)
{
    return LuaTableAccess(state, static_cast<uint32_t>(LuaReadInteger(state, lua_upvalueindex(1))));
}

// A value of the array's element kind: its type node, its flags without the array flag.
Variant ReadElement(lua_State* state, int index, const Variant& array)
{
    // With the array flag left in, the variant made below would itself be an array instead of one
    // element.
    const uint32_t flags = uint32_t(array.Get_Flags()) & ~uint32_t(Enum_APINodeFlags::E_array);
    StrongPtr<APINode> type = array.Get_Type();
    if (flags == 0 && LuaIsIntrinsic(type.Ptr(), LuaIntrinsic::Float)) {
        // Stored as the float itself, so that matching compares the float the array holds.
        Variant element(static_cast<float>(LuaReadNumber(state, index)));
        // The constructor knows nothing of the array's type node, so the element is given the same
        // one here.
        element.SetType(type, 0);
        return element;
    }
    // The variant gets its type and flags before the Lua value is read, since LuaPullVariant fills
    // an existing variant. The value is copied to the top for that and popped afterwards, so the
    // stack height, and with it the caller's negative indices, stays as it was.
    Variant element = Variant::VariantOfType("", type, flags);
    lua_pushvalue(state, index);
    LuaPullVariant(state, element);
    lua_pop(state, 1);
    return element;
}

int32_t ReadIndex(lua_State* state, int index)
{
    return static_cast<int32_t>(LuaReadInteger(state, index));
}

// The first element equal to the value once the value is stored as the array stores its elements (a Lua
// number read for a float array compares as that float).
int32_t FindElement(const Variant& array, const Variant& value)
{
    // A scratch array of the same type and flags takes the value through the same Add that fills
    // real arrays, and the stored form is read back. If the scratch array does not end with
    // exactly one element, the value is compared as given.
    Variant stored = Variant::VariantOfType("", array.Get_Type(), uint32_t(array.Get_Flags()));
    stored.Func__Add_Array(value);
    const Variant match = stored.Size() == 1 ? stored.ElementAt(0) : value;
    const int32_t size = array.Size();
    for (int32_t i = 0; i < size; ++i) {
        if (array.ElementAt(i) == match)
            return i;
    }
    // No match, which is also the answer for an empty array. Insert and Remove then leave the
    // array as it is.
    return -1;
}

// Arguments are addressed from the top: the last is at -1, the one before it at -2. The count must
// therefore have been checked already, as LuaArrayAccessor does. The return value is the number of
// results left for Lua.
int RunOperation(lua_State* state, K kind, Variant& array)
{
    switch (kind) {
    case K::E_arrayer_add:
        array.Func__Add_Array(ReadElement(state, -1, array));
        return 0;
    case K::E_arrayer_insertat: {
        const int32_t index = ReadIndex(state, -2);
        array.Func__InsertAt_Array(index, ReadElement(state, -1, array));
        return 0;
    }
    case K::E_arrayer_insert: {
        // The value to insert is the last argument and the element to look for is the one before
        // it. With 5, 7, 7 in the array, Insert(7, 6) finds index 1 and inserts 6 there; the
        // second 7 plays no part.
        const Variant value = ReadElement(state, -1, array);
        const int32_t found = FindElement(array, ReadElement(state, -2, array));
        if (found >= 0)
            array.Func__InsertAt_Array(found, value);
        return 0;
    }
    case K::E_arrayer_removeat:
        array.Func__RemoveAt_Array(ReadIndex(state, -1));
        return 0;
    case K::E_arrayer_remove: {
        // One call removes at most one element, the first match; later duplicates stay.
        const int32_t found = FindElement(array, ReadElement(state, -1, array));
        if (found >= 0)
            array.Func__RemoveAt_Array(found);
        return 0;
    }
    case K::E_arrayer_getat:
    case K::E_arrayer_getbackat: {
        int32_t index = ReadIndex(state, -1);
        // Back indices count from the end, starting at zero: in an array of 4, GetBackAt(0) reads
        // index 3 and GetBackAt(3) reads index 0.
        if (kind == K::E_arrayer_getbackat)
            index = array.Size() - 1 - index;
        LuaPushValue(state, array.ElementAt(index));
        return 1;
    }
    case K::E_arrayer_setat:
    case K::E_arrayer_setbackat: {
        int32_t index = ReadIndex(state, -2);
        if (kind == K::E_arrayer_setbackat)
            index = array.Size() - 1 - index;
        array.Func__SetAt_Array(index, ReadElement(state, -1, array));
        return 0;
    }
    case K::E_arrayer_clear:
        array.Func__Clear_Array();
        return 0;
    // Size is the one kind in kOperations without a case of its own.
    default:
        lua_pushinteger(state, static_cast<lua_Integer>(array.Size()));
        return 1;
    }
}

bool IsVariantUserdata(lua_State* state, int index)
{
    return lua_type(state, index) == LUA_TUSERDATA && LuaReadCPtr(state, index, LuaVariantType(), false) != nullptr;
}

} // namespace

// Leaves the new table on top of the stack. Its metatable has no "__name", so LuaReadArray accepts
// the table as an array.
void LuaNewArrayTable(lua_State* state)
{
    lua_newtable(state);
    lua_newtable(state);
    lua_pushcfunction(state, LuaEntry<LuaArrayTableIndex>);
    lua_setfield(state, -2, "__index");
    lua_setmetatable(state, -2);
}

// Lua calls this for a key the table does not hold itself; elements that are present are read
// without it.
int LuaArrayTableIndex(lua_State* state)
{
    if (lua_gettop(state) != 2)
        LuaFailArgumentCount(state, "lua_gettop(L) == 2");
    // This also accepts a float with an integral value and a string that converts to an integer,
    // so t["2"] is treated as position 2 and not as a method name.
    int isInteger = 0;
    const lua_Integer position = lua_tointegerx(state, 2, &isInteger);
    if (isInteger) {
        lua_pop(state, 1);
        // Lua positions start at 1 and GetAt's at 0, so t[5] asks for index 4. Replacing the key
        // leaves the table and one argument, the same stack as a GetAt call.
        lua_pushinteger(state, position - 1);
        return LuaTableAccess(state, uint32_t(K::E_arrayer_getat));
    }
    const String key = LuaToString(state, 2);
    auto method = TableMethods().find(key);
    if (method == TableMethods().end()) {
        LogError("Unknown array function: " + key);
        // Without a result the script reads nil, so calling the unknown method then raises Lua's
        // own error.
        return 0;
    }
    if (method->second == uint32_t(K::E_arrayer_size)) {
        // On an array table Size is a property: t.Size, not t:Size(). A script's own "__len" may raise.
        LuaLengthRaising(state, 1);
        return 1;
    }
    // The lookup only hands back a function; the operation runs when the script calls it. The
    // closure carries the kind because the call itself passes just the table and the arguments.
    lua_pushinteger(state, lua_Integer(method->second));
    lua_pushvalue(state, 2);
    lua_pushcclosure(state, LuaEntry<TableMethod>, 2);
    return 1;
}

// Setter and getter bits are tested before the operations, so a kind carrying one of them never
// reaches the array methods.
int LuaArrayAccessor(lua_State* state, uint32_t kind, Variant& variant)
{
    if (kind & uint32_t(K::E_setter)) {
        LuaPullVariant(state, variant);
        return 0;
    }
    if (kind & uint32_t(K::E_getter)) {
        if (Root::HasFlag(variant.Get_Flags(), Enum_APINodeFlags::E_array)) {
            // A live array reaches Lua as a borrowed view of the variant itself.
            StrongPtr<APINode> variantType = LuaVariantType();
            LuaPushCPtr(state, &variant, variantType.Ptr());
        } else {
            LuaPushValue(state, variant);
        }
        return 1;
    }
    for (const ArrayMethod& operation : kOperations) {
        if ((kind & uint32_t(operation.kind)) == 0)
            continue;
        StrongPtr<APINode> type = variant.Get_Type();
        if (type && !type->Is(Enum_APINodeType::E_type) && !type->Is(Enum_APINodeType::E_class)
            && !type->Is(Enum_APINodeType::E_enum) && !type->Is(Enum_APINodeType::E_flags))
            FailAssertion("type->IsEither(type, class, enum, flags)");
        // A wrong count or a variant holding no array is logged and does nothing: the script goes on.
        const int given = lua_gettop(state) - 1;
        // The receiver has been subtracted: a:SetAt(0, x) puts three values on the stack and gives
        // 2.
        if (given != operation.arguments) {
            LogError(LuaArgumentCountText(operation.name, operation.arguments, operation.arguments, given));
            return 0;
        }
        if (!variant.Get_IsArray()) {
            LogError("Cannot access elements of variant that is not an array.");
            return 0;
        }
        return RunOperation(state, operation.kind, variant);
    }
    LogError("Unimplemented accessor: " + std::to_string(kind));
    return 0;
}

// True means the slot now holds a table. A variant's array is replaced in its slot by a table,
// while anything else is left untouched and gives false. The stack height does not change.
bool LuaToArrayTable(lua_State* state, int index)
{
    // A negative index would point at the wrong slot once the table is pushed below.
    index = lua_absindex(state, index);
    if (lua_istable(state, index))
        return true;
    if (!IsVariantUserdata(state, index))
        return false;
    const auto* variant = static_cast<const Variant*>(LuaReadCPtr(state, index, LuaVariantType(), false));
    if (!variant->Get_IsArray())
        return false;
    LuaPushValue(state, *variant);
    lua_replace(state, index);
    return true;
}

// Arrays contribute their elements and other arguments count as one element each: {1, 2}, 3 and
// {4} give {1, 2, 3, 4}. Without arguments the result is an empty table.
int LuaArrayMerge(lua_State* state)
{
    const int arguments = lua_gettop(state);
    LuaNewArrayTable(state);
    const int result = lua_gettop(state);
    lua_Integer position = 1;
    for (int argument = 1; argument <= arguments; ++argument) {
        if (!LuaToArrayTable(state, argument)) {
            lua_pushvalue(state, argument);
            lua_rawseti(state, result, position++);
            continue;
        }
        lua_pushnil(state);
        // Storing pops the value and leaves the key, which lua_next needs to go on. The keys are
        // not carried over, so {1, nil, 3} adds two elements in consecutive positions.
        while (lua_next(state, argument) != 0)
            lua_rawseti(state, result, position++);
    }
    return 1;
}

// The start is zero-based: from {a, b, c, d}, start 1 and count 2 give {b, c}.
int LuaArrayMid(lua_State* state)
{
    if (lua_gettop(state) != 3) {
        lua_pushliteral(state, "Incorrect number of arguments given.");
        return lua_error(state);
    }
    if (!LuaToArrayTable(state, 1)) {
        lua_pushliteral(state, "Expecting array.");
        return lua_error(state);
    }
    if (!lua_isnumber(state, 2) || !lua_isnumber(state, 3)) {
        lua_pushliteral(state, "Invalid array range.");
        return lua_error(state);
    }
    const auto start = static_cast<int32_t>(LuaReadInteger(state, 2));
    const auto count = static_cast<int32_t>(LuaReadInteger(state, 3));
    LuaNewArrayTable(state);
    const int result = lua_gettop(state);
    if (count <= 0)
        return 1;
    lua_pushnil(state);
    // The position is 64 bits wide, so subtracting any 32-bit start cannot overflow.
    for (int64_t p = 0; lua_next(state, 1) != 0; ++p) {
        const int64_t target = p - start + 1;
        // Both branches take the value off the stack and keep the key for the next step.
        if (target >= 1)
            lua_rawseti(state, result, static_cast<lua_Integer>(target));
        else
            lua_pop(state, 1);
        // Tested after the store, so the element at position count is still kept. The key is
        // popped because no further lua_next will consume it.
        if (target >= count) {
            lua_pop(state, 1);
            break;
        }
    }
    lua_settop(state, result);
    return 1;
}

// ---- Reading a Lua array into an engine vector ----

namespace {

// Reads the value on top and leaves it there for the caller to pop. Integers are narrowed by a
// plain cast, so 300 read into a uint8_t becomes 44.
template <class T> T ReadArrayElement(lua_State* state)
{
    if constexpr (std::is_same_v<T, bool>)
        return LuaReadInteger(state, -1) != 0;
    else if constexpr (std::is_integral_v<T>)
        return static_cast<T>(LuaReadInteger(state, -1));
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(LuaReadNumber(state, -1));
    else if constexpr (std::is_same_v<T, String>)
        return LuaToString(state, -1);
    else if constexpr (std::is_same_v<T, StrongPtr<Abstract>>)
        return LuaReadStrongPtrOfType(state, -1, nullptr);
    else if constexpr (std::is_same_v<T, WeakPtr<Abstract>>)
        return LuaReadWeakPtrOfType(state, -1, nullptr);
    else if constexpr (std::is_same_v<T, void*>)
        // Taken unchecked; the caller replaces every pointer by a copy of its structure.
        return LuaFirstWord(state, -1);
    else
        return LuaReadVariant(state, -1);
}

} // namespace

// Elements are appended, so whatever the vector already holds stays in front. On success the stack
// is left as it was found.
template <class T> void LuaReadArray(lua_State* state, int index, Array<T>& values)
{
    // Working on a copy keeps the caller's slot unchanged, unlike LuaToArrayTable, which replaces
    // it.
    lua_pushvalue(state, index);
    if (!lua_istable(state, -1)) {
        auto* variant = lua_type(state, -1) == LUA_TUSERDATA
            ? static_cast<Variant*>(LuaReadCPtr(state, -1, LuaVariantType(), false))
            : nullptr;
        if (!variant || !variant->Get_IsArray())
            LuaRaise(state, "Array expected but non-array was provided.");
        // Popping the copy does not release the userdata, since the caller's slot still refers to
        // it while the table is built from the variant.
        lua_pop(state, 1);
        LuaPushValue(state, *variant);
    }
    // A metatable with a non-empty string under "__name" marks a table of some other kind, which
    // is refused. Tables without a metatable, or with an unnamed one, pass.
    if (lua_getmetatable(state, -1)) {
        lua_pushliteral(state, "__name");
        const bool named = lua_rawget(state, -2) == LUA_TSTRING && lua_rawlen(state, -1) > 0;
        // The text is copied out before the pop, after which Lua may free its own string.
        const String name = named ? LuaToString(state, -1) : String();
        lua_pop(state, 2);
        if (named)
            LuaRaise(state, "Array expected; found: " + name);
    }
    const int table = lua_gettop(state);
    lua_pushnil(state);
    // Keys are ignored, so gaps close up and values under non-integer keys are read too.
    while (lua_next(state, table) != 0) {
        values.push_back(ReadArrayElement<T>(state));
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
}

// The template's body is visible in this source alone, so a caller elsewhere that needs another
// element type will not link until a line for it is added here. ReadArrayElement must handle that
// type as well.
template void LuaReadArray<uint8_t>(lua_State*, int, Array<uint8_t>&);
template void LuaReadArray<int16_t>(lua_State*, int, Array<int16_t>&);
template void LuaReadArray<int32_t>(lua_State*, int, Array<int32_t>&);
template void LuaReadArray<int64_t>(lua_State*, int, Array<int64_t>&);
template void LuaReadArray<float>(lua_State*, int, Array<float>&);
template void LuaReadArray<double>(lua_State*, int, Array<double>&);
template void LuaReadArray<bool>(lua_State*, int, Array<bool>&);
template void LuaReadArray<String>(lua_State*, int, Array<String>&);
template void LuaReadArray<StrongPtr<Abstract>>(lua_State*, int, Array<StrongPtr<Abstract>>&);
template void LuaReadArray<WeakPtr<Abstract>>(lua_State*, int, Array<WeakPtr<Abstract>>&);
template void LuaReadArray<void*>(lua_State*, int, Array<void*>&);
template void LuaReadArray<Variant>(lua_State*, int, Array<Variant>&);

} // namespace QEN
