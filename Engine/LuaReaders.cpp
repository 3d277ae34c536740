// Reading Lua values: integers, numbers, texts, raw pointers and object handles, with their exact errors.
#include "API/Root/APINode.h"
#include "API/Root/Variant.h"
#include "Base/Abstract.h"
#include "Base/Assert.h"
#include "Base/Log.h"
#include "Base/NumberText.h"
#include "Engine/ApiBuilder.h"
#include "Engine/LuaInternal.h"

namespace QEN {

namespace {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeType;

// Registry key of the table that maps engine userdata to their LuaUserdataKind.
constexpr const char* kEngineUserdataKey = "_QEN_ENGINE_USERDATA";

void LogError(const String& text)
{
    Log(Root::Enum_LogProcess::E_Engine, Root::Enum_LogLevel::E_Error, text);
}

// Pushes the weak-keyed set of engine userdata, creating it on first use.
void PushEngineUserdataSet(lua_State* state)
{
    // The table just fetched stays on the stack as the result, so both paths leave one value for
    // the caller to pop.
    if (lua_getfield(state, LUA_REGISTRYINDEX, kEngineUserdataKey) == LUA_TTABLE)
        return;
    lua_pop(state, 1);
    lua_newtable(state);
    lua_newtable(state);
    // Weak keys let a userdata be collected although it is in the set, and its entry goes with it.
    lua_pushliteral(state, "k");
    lua_setfield(state, -2, "__mode");
    lua_setmetatable(state, -2);
    // lua_setfield pops what it stores, so a second reference is pushed first and the original
    // stays as the result.
    lua_pushvalue(state, -1);
    lua_setfield(state, LUA_REGISTRYINDEX, kEngineUserdataKey);
}

StrongPtr<APINode> FindType(const String& uri)
{
    return APINode::Func_FindURI(uri);
}

} // namespace

// ---- Type nodes and names ----

StrongPtr<APINode> LuaAbstractType()
{
    // The node registered by the class comes first, then the one of the built API, then a search
    // by name, so an answer can be found before either of the first two is set.
    if (StrongPtr<APINode> type = Abstract::sType.lock())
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
    if (StrongPtr<APINode> type = APINode::sType.lock())
        return type;
    return APINode::FindExisting("Root.APINode");
}

// Compares node identity, not names. A slot of gAPI that is still empty, or a name missing from
// the list, falls through to the search by name.
bool LuaIsIntrinsic(const APINode* type, const char* name)
{
    if (!type)
        return false;
    const String key = name;
    if (gAPI) {
        // The two arrays run in parallel: an entry added to one needs its partner at the same
        // place in the other, and the loop bound of 8 has to follow.
        const StrongPtr<APINode>* slots[] = { &gAPI->mByte, &gAPI->mShort, &gAPI->mInt, &gAPI->mLong, &gAPI->mFloat,
            &gAPI->mDouble, &gAPI->mBool, &gAPI->mString };
        const char* names[] = { "byte", "short", "int", "Long", "float", "double", "bool", "String" };
        for (size_t i = 0; i < 8; ++i) {
            if (key == names[i] && *slots[i])
                return slots[i]->Ptr() == type;
        }
    }
    StrongPtr<APINode> found = APINode::FindExisting(key);
    return found && found.Ptr() == type;
}

// Replaces from left to right and goes on after the inserted text, so a replacement that contains
// the pattern is not expanded again. The pattern must not be empty: it would match at every
// position and the loop would not end.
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
    // rfind with position 0 can match at the start alone, which makes this a plain test for a
    // prefix.
    return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
}

String LuaTypePath(const APINode& type)
{
    // A path such as A::B becomes A__B, which can be part of a Lua identifier. LuaTypeFromName
    // turns the double underscore into a dot to look the node up by URI.
    return LuaReplace(type.Func_GetIdentifierPath(true), "::", "__");
}

String LuaMetatableName(const char* prefix, const APINode& type)
{
    return String(prefix) + LuaTypePath(type);
}

// ---- Engine userdata ----

void LuaMarkEngineUserdata(lua_State* state, int index, LuaUserdataKind kind)
{
    // The pushes below would shift a relative index: -1 would soon mean the set and no longer the
    // userdata.
    index = lua_absindex(state, index);
    PushEngineUserdataSet(state);
    lua_pushvalue(state, index);
    lua_pushinteger(state, lua_Integer(kind));
    lua_rawset(state, -3);
    lua_pop(state, 1);
}

// Leaves the stack as it was. Light userdata have a Lua type of their own and count as None.
LuaUserdataKind LuaEngineUserdataKind(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TUSERDATA)
        return LuaUserdataKind::None;
    index = lua_absindex(state, index);
    PushEngineUserdataSet(state);
    lua_pushvalue(state, index);
    lua_rawget(state, -2);
    // A userdata that was not marked gives nil here, which reads as 0.
    const auto kind = LuaUserdataKind(lua_tointegerx(state, -1, nullptr));
    lua_pop(state, 2);
    return kind;
}

bool LuaIsEngineUserdata(lua_State* state, int index)
{
    return LuaEngineUserdataKind(state, index) != LuaUserdataKind::None;
}

// Finds the object behind a userdata of a known kind. A borrowed value is resolved by
// LuaBorrowedObject; the remaining kinds hold the pointer at the start of their memory, as
// PushRawPointer writes it.
void* LuaUserdataObject(lua_State* state, int index, LuaUserdataKind kind)
{
    if (kind == LuaUserdataKind::None)
        return nullptr;
    if (kind == LuaUserdataKind::Borrowed)
        return LuaBorrowedObject(state, index);
    return *static_cast<void**>(lua_touserdata(state, index));
}

// Gives null for a value that is not engine userdata, because its kind is None.
void* LuaFirstWord(lua_State* state, int index)
{
    return LuaUserdataObject(state, index, LuaEngineUserdataKind(state, index));
}

StrongPtr<APINode> LuaTypeOfValue(lua_State* state, int index)
{
    return LuaTypeFromName(LuaGetTypeName(state, index));
}

// ---- Readers ----

String LuaGetTypeName(lua_State* state, int index)
{
    // The metatable pushed next would shift a relative index.
    index = lua_absindex(state, index);
    // Plain numbers, booleans and tables have no metatable by default, so they are reported as
    // void.
    if (!lua_getmetatable(state, index))
        return "void";
    lua_pushliteral(state, "__name");
    lua_rawget(state, -2);
    // A metatable without __name gives an empty string, not void. Lua's own strings are such a
    // case, as the string library gives them a metatable.
    String name = LuaToString(state, -1);
    lua_pop(state, 2);
    return name;
}

// The way back from a metatable name to its node: the kind prefix is cut from the front, then each
// double underscore becomes a dot.
StrongPtr<APINode> LuaTypeFromName(const String& name)
{
    String text = name;
    for (const char* prefix : { kLuaNewCPtrPrefix, kLuaCPtrPrefix, kLuaStrongPtrPrefix, kLuaWeakPtrPrefix })
        text = LuaCutPrefix(text, prefix);
    return FindType(LuaReplace(text, "__", "."));
}

// Tells whether the value's class is the wanted type or derives from it. The name found is handed
// out even on failure, because the callers put it into their errors and HandleOf reads the kind of
// handle from it.
bool LuaCheckType(lua_State* state, int index, const StrongPtr<APINode>& type, String& foundName,
    std::initializer_list<const char*> prefixes)
{
    if (!type)
        FailAssertion("type");
    foundName = LuaGetTypeName(state, index);
    String text = foundName;
    // Only the prefixes the caller lists are removed, so a handle does not pass where a raw
    // pointer is wanted: its name keeps a prefix and finds no node.
    for (const char* prefix : prefixes)
        text = LuaReplace(text, prefix, "");
    StrongPtr<APINode> found = FindType(LuaReplace(text, "__", "."));
    // The null value is of every type.
    if (found && found == LuaAbstractType() && lua_type(state, index) == LUA_TUSERDATA
        && *static_cast<void**>(lua_touserdata(state, index)) == nullptr)
        return true;
    // An unresolved node has no known ancestry to test against.
    if (!found || found->Is(Enum_APINodeType::E_unresolved))
        return false;
    return found->Func_IsA(type);
}

// Lenient with plain Lua values and strict with userdata, which must hold a variant or an error is
// raised.
int64_t LuaReadInteger(lua_State* state, int index)
{
    const int kind = lua_type(state, index);
    // A Lua boolean counts as 1 or 0 where a bool or an integer is read.
    if (kind == LUA_TBOOLEAN)
        return lua_toboolean(state, index) ? 1 : 0;
    // Without a flag to report failure, what cannot be converted counts as 0: the text "12" gives
    // 12, while nil and "abc" give 0.
    if (kind != LUA_TUSERDATA)
        return lua_tointegerx(state, index, nullptr);
    auto* variant = static_cast<Root::Variant*>(LuaReadCPtr(state, index, LuaVariantType(), false));
    if (!variant)
        LuaRaise(state, "Integer value expected; found: " + LuaGetTypeName(state, index));
    return variant->ToInt();
}

// Follows LuaReadInteger, so true and 5 are true, while nil, 0 and "abc" are false.
bool LuaReadBool(lua_State* state, int index)
{
    return LuaReadInteger(state, index) != 0;
}

double LuaReadNumber(lua_State* state, int index)
{
    const int kind = lua_type(state, index);
    if (kind == LUA_TUSERDATA) {
        auto* variant = static_cast<Root::Variant*>(LuaReadCPtr(state, index, LuaVariantType(), false));
        if (!variant)
            LuaRaise(state, "Floating-point value expected; found: " + LuaGetTypeName(state, index));
        return variant->ToDouble();
    }
    if (kind == LUA_TFUNCTION)
        LuaRaise(state, "Value cannot be converted to a number.");
    // The text "2.5" gives 2.5; nil or a text that is no number gives 0.
    return lua_tonumberx(state, index, nullptr);
}

// A table is logged and read as an empty string, while a function raises an error and stops the
// caller. Values without a text form here, such as nil, are silently empty.
String LuaToString(lua_State* state, int index)
{
    switch (lua_type(state, index)) {
    case LUA_TUSERDATA:
        return LuaUserdataToString(state, index, LuaTypeOfValue(state, index));
    case LUA_TNUMBER:
        // Formatted here because lua_tolstring would turn the number on the stack itself into a
        // string, which confuses a running lua_next when that number is the key.
        return FormatDouble(LuaReadNumber(state, index), 6, false);
    case LUA_TTABLE:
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

// Handles variants and structures. A missing object or another type is logged and gives an empty
// string, so printing a bad value does not stop the script.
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
        // The readable members of a structure come from its generated property readers: "{X=1.0, Y=2.0}".
        String text = "{";
        const int top = lua_gettop(state);
        LuaBorrowScope borrow(state, index);
        for (const StrongPtr<APINode>& child : type->Children) {
            // Arrays, static properties and properties without a reader are left out.
            if (!child || !child->Is(Enum_APINodeType::E_property) || !child->LuaCaller
                || !child->Get_HasInstanceParameter() || child->Has(Enum_APINodeFlags::E_array))
                continue;
            // Values only: a member that is itself a structure (a normalized copy) would print without end.
            if (LuaRunCaller(state, child->LuaCaller, object) > 0 && lua_type(state, -1) != LUA_TUSERDATA) {
                size_t length = 0;
                // luaL_tolstring pushes the text as a new value and leaves the property's own
                // result unchanged.
                const char* value = luaL_tolstring(state, -1, &length);
                // The text starts as one brace, so a size above 1 means that a member was written
                // before and a comma is due.
                text += (text.size() > 1 ? ", " : "") + child->Name + "=" + String(value, length);
            }
            // Drops the results of the reader and the text made from them, so the stack does not
            // grow with the number of members.
            lua_settop(state, top);
        }
        return text + "}";
    }
    LogError("Invalid use of string conversion.");
    return String();
}

// Returns the object behind a raw pointer userdata. With required false, a wrong type, a value
// that is no userdata or a null pointer gives null, which lets callers try a variant first and
// word their own error.
void* LuaReadCPtr(lua_State* state, int index, const StrongPtr<APINode>& type, bool required)
{
    String found;
    const bool fits = LuaCheckType(state, index, type, found, { kLuaCPtrPrefix, kLuaNewCPtrPrefix });
    const bool isUserdata = lua_type(state, index) == LUA_TUSERDATA;
    const LuaUserdataKind kind = isUserdata ? LuaEngineUserdataKind(state, index) : LuaUserdataKind::None;
    // A userdata that is not the engine's own never passes, whatever its metatable says.
    if (!fits || (isUserdata && kind == LuaUserdataKind::None)) {
        if (!required)
            return nullptr;
        LuaRaise(state, "Value of type '" + type->GetURI() + "' expected; found: " + found);
    }
    // A value can pass the type check by its metatable name without being a userdata, as a table
    // can; there is no pointer to take from it.
    if (!isUserdata) {
        if (!required)
            return nullptr;
        LuaRaise(state, "Value of type '" + type->GetURI() + "' expected to be a pointer.");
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
    // The name decides how the memory is read, so callers first make sure that this is a handle
    // userdata. A weak handle whose object is gone gives an empty result.
    void* memory = lua_touserdata(state, index);
    if (foundName.rfind(kLuaWeakPtrPrefix, 0) == 0)
        return static_cast<WeakPtr<Abstract>*>(memory)->lock();
    if (foundName.rfind(kLuaStrongPtrPrefix, 0) == 0)
        return *static_cast<StrongPtr<Abstract>*>(memory);
    return nullptr;
}

bool IsHandleUserdata(lua_State* state, int index)
{
    return LuaEngineUserdataKind(state, index) == LuaUserdataKind::Handle;
}

} // namespace

// Tries three readings in turn: a handle of the wanted type, a class or enum table standing for
// its node when a node is wanted, and last a variant holding such an object. When none fits, the
// error names what was found.
StrongPtr<Abstract> LuaReadStrongPtrTyped(lua_State* state, int index, const StrongPtr<APINode>& type)
{
    String found;
    if (LuaCheckType(state, index, type, found, { kLuaStrongPtrPrefix, kLuaWeakPtrPrefix })) {
        // The name alone is not enough: HandleOf casts the memory to a handle, so the userdata
        // must be marked as one.
        if (!IsHandleUserdata(state, index))
            LuaRaise(state, "Value of type '" + type->GetURI() + "' expected to be a pointer.");
        return HandleOf(state, index, found);
    }
    StrongPtr<APINode> nodeType = LuaAPINodeType();
    if (nodeType && type->Func_IsA(nodeType)) {
        // Class and enum tables stand for their own nodes.
        String text = LuaReplace(LuaCutPrefix(LuaCutPrefix(found, kLuaCPtrPrefix), "Enum__"), "__", ".");
        StrongPtr<APINode> node = FindType(text);
        if (!node)
            LuaRaise(state, "Could not resolve to type: " + text);
        return node;
    }
    auto* variant = static_cast<Root::Variant*>(LuaReadCPtr(state, index, LuaVariantType(), false));
    if (!variant)
        LuaRaise(state, "Value of type '" + type->GetURI() + "' expected; found: " + found);
    StrongPtr<APINode> held = variant->Get_Type();
    // The type the variant declares is tested, not the class of the object in it. A variant
    // without a type fails and is reported as void.
    if (held && held->Func_IsA(type))
        return variant->Get_Pointer();
    LuaRaise(state, "Value of type '" + type->GetURI() + "' expected; found: " + (held ? held->GetURI() : "void"));
}

// Reads a handle, then a node, then a variant, like its strong counterpart. The result does not
// keep the object alive; another owner has to.
WeakPtr<Abstract> LuaReadWeakPtrTyped(lua_State* state, int index, const StrongPtr<APINode>& type)
{
    String found;
    if (LuaCheckType(state, index, type, found, { kLuaStrongPtrPrefix, kLuaWeakPtrPrefix })) {
        if (!IsHandleUserdata(state, index))
            LuaRaise(state, "Value of type '" + type->GetURI() + "' expected to be a pointer.");
        void* memory = lua_touserdata(state, index);
        // A weak handle is copied without locking it, so one that has expired is passed on as it
        // is.
        if (found.rfind(kLuaWeakPtrPrefix, 0) == 0)
            return *static_cast<WeakPtr<Abstract>*>(memory);
        return WeakPtr<Abstract>(HandleOf(state, index, found));
    }
    StrongPtr<APINode> nodeType = LuaAPINodeType();
    if (nodeType && type->Func_IsA(nodeType)) {
        String text = LuaReplace(LuaCutPrefix(found, kLuaCPtrPrefix), "__", ".");
        StrongPtr<APINode> node = FindType(text);
        if (!node)
            LuaRaise(state, "Could not resolve to type: " + text);
        return WeakPtr<Abstract>(StrongPtr<Abstract>(node));
    }
    auto* variant = static_cast<Root::Variant*>(LuaReadCPtr(state, index, LuaVariantType(), false));
    if (!variant)
        LuaRaise(state, "Value of type '" + type->GetURI() + "' expected; found: " + found);
    StrongPtr<APINode> held = variant->Get_Type();
    if (held && held->Func_IsA(type))
        return variant->Get_Weak();
    LuaRaise(state, "Value of type '" + type->GetURI() + "' expected; found: " + (held ? held->GetURI() : "void"));
}

// Stricter than LuaReadStrongPtrTyped: apart from the node type itself, which is passed on there,
// a variant is not unpacked. A null type accepts a handle of whatever class.
StrongPtr<Abstract> LuaReadStrongPtrOfType(lua_State* state, int index, const StrongPtr<APINode>& type)
{
    if (type && type == LuaAPINodeType())
        return LuaReadStrongPtrTyped(state, index, type);
    // Needed when no type is given: LuaCheckType is then skipped, and HandleOf still has to know
    // the kind of handle.
    String found = LuaGetTypeName(state, index);
    if (type && !LuaCheckType(state, index, type, found, { kLuaStrongPtrPrefix, kLuaWeakPtrPrefix }))
        LuaRaise(state, "Value of type '" + type->GetURI() + "' expected; found: " + found);
    if (!IsHandleUserdata(state, index))
        LuaRaise(state, "Value expected to be a pointer.");
    return HandleOf(state, index, found);
}

WeakPtr<Abstract> LuaReadWeakPtrOfType(lua_State* state, int index, const StrongPtr<APINode>& type)
{
    return WeakPtr<Abstract>(LuaReadStrongPtrOfType(state, index, type));
}

// Calls each once per element with the value on top of the stack. The callback must leave the
// stack at the height it found and must not add keys to the table, because lua_next is walking it.
void LuaReadArrayElements(lua_State* state, int index, const APINode* recordType,
    void (*each)(lua_State* state, void* context), void* context)
{
    index = lua_absindex(state, index);
    int table = index;
    if (lua_type(state, index) == LUA_TUSERDATA) {
        auto* variant = static_cast<Root::Variant*>(LuaReadCPtr(state, index, LuaVariantType(), false));
        if (variant && variant->Get_IsArray()) {
            // An array inside a variant is first copied into a fresh table on top of the stack, so
            // one loop serves both forms. A variant that holds no array keeps the userdata index
            // and fails the table check below.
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
    // A plain table reports void, and one whose metatable has no name reports an empty string. A
    // named metatable marks a class or enum table, which is not a list of elements.
    if (!name.empty() && name != "void")
        LuaRaise(state, "Array expected; found: " + name);
    lua_pushnil(state);
    while (lua_next(state, table) != 0) {
        each(state, context);
        // Pops the value and keeps the key, from which lua_next continues.
        lua_pop(state, 1);
    }
    // Removes the table made from a variant, so the stack ends at the height it had on entry.
    if (table != index)
        lua_remove(state, table);
}

// ---- Errors of generated callers ----

void LuaRaise(lua_State* state, const String& text)
{
    // The text goes in as an argument, not as the format, so a percent sign in a type name or
    // message is printed as it is.
    luaL_error(state, "%s", text.c_str());
    // luaL_error does not return; this tells the compiler so, and callers may rely on it and leave
    // out a return after LuaRaise.
    __builtin_unreachable();
}

void LuaArgumentCountError(lua_State* state, const String& function, int expected, int given)
{
    LuaRaise(state,
        "Function '" + function + "' expected " + std::to_string(expected) + " argument(s), but "
            + std::to_string(given) + " was provided.");
}

void LuaArgumentRangeError(lua_State* state, const String& function, int least, int most, int given)
{
    LuaRaise(state,
        "Function '" + function + "' expected " + std::to_string(least) + " to " + std::to_string(most)
            + " arguments, but " + std::to_string(given) + " was provided.");
}

void LuaSetterCountError(lua_State* state, const String& function, int given)
{
    LuaRaise(state,
        "Setter function '" + function + "' expected 1 argument, but " + std::to_string(given) + " was provided.");
}

} // namespace QEN
