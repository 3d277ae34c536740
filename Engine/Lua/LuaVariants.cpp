// Variants from Lua values: the free conversion, the typed pull into a declared variable, and "_QEN_TONUMBER".
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/Abstract.h"
#include "Base/Assert.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/LuaInternal.h"

#include <algorithm>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace QEN {

namespace {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeType;
using Root::Variant;

// A variant holds no nested arrays, so a table deeper than this is no value a script means to hand over; the bound
// keeps the walk's C and Lua stacks small whatever a script builds.
constexpr size_t kMaxTableDepth = 64;

// The tables one conversion is inside, outermost first, and those it has read already: a table met again on the way
// down holds itself, and one met again beside (a shared inner table) is read once, so that a script's graph of
// tables costs its size, not the number of its paths.
struct TableWalk {
    lua_State* state = nullptr;
    // Addresses of the tables being read right now. ReadTable pushes before it reads the elements
    // and pops afterwards, so the size is the current nesting depth.
    std::vector<const void*> path;
    // Finished inner tables by address. The outermost table is never stored, because the walk ends
    // together with it.
    std::unordered_map<const void*, Variant> read;
    // Stays set once raised: each ReadTable still to come in this walk returns an empty variant,
    // which is how one bad inner table empties the whole value.
    bool failed = false;
};

// Null while no table is being converted on this thread. Otherwise it points into a TableWalkScope
// on the C++ stack, so it must not outlive that scope.
thread_local TableWalk* g_tableWalk = nullptr;

// The walk of the conversion under way on the state, made by the outermost table read; a Lua error raised by a
// reader inside ends it on the way out.
class TableWalkScope {
public:
    // Joins the running walk if it belongs to the same Lua state, otherwise starts its own. A
    // conversion on another state gets a fresh path, cache and failure flag.
    explicit TableWalkScope(lua_State* state)
    {
        if (g_tableWalk && g_tableWalk->state == state) {
            m_walk = g_tableWalk;
            return;
        }
        // Remembered before the global is overwritten, so a walk interrupted by one on another
        // state is found again when this scope ends.
        m_outer = g_tableWalk;
        m_own.state = state;
        m_walk = g_tableWalk = &m_own;
        m_owner = true;
    }
    ~TableWalkScope()
    {
        // A scope that merely joined must leave the global alone. Clearing it after the first
        // inner table would make the next sibling start a new walk, without the path and the
        // cache.
        if (m_owner)
            g_tableWalk = m_outer;
    }
    // A copy would keep pointing at the other scope's m_own and would restore the global a second
    // time.
    TableWalkScope(const TableWalkScope&) = delete;
    TableWalkScope& operator=(const TableWalkScope&) = delete;

    TableWalk& Walk() { return *m_walk; }
    bool Outermost() const { return m_owner; }

private:
    TableWalk m_own;
    TableWalk* m_walk = nullptr;
    TableWalk* m_outer = nullptr;
    bool m_owner = false;
};

// The element classes of a Lua table, in the order they are tested.
enum class ElementClass { Pointer, CPointer, String, Double, Float, Long, Int, Short, Byte, Bool, Count };

// Node names for the numeric and boolean classes. Pointer, CPointer and String give an empty name,
// so the caller supplies "String" itself.
const char* IntrinsicName(ElementClass kind)
{
    switch (kind) {
    case ElementClass::Double:
        return "double";
    case ElementClass::Float:
        return "float";
    case ElementClass::Long:
        return "Long";
    case ElementClass::Int:
        return "int";
    case ElementClass::Short:
        return "short";
    case ElementClass::Byte:
        return "byte";
    case ElementClass::Bool:
        return "bool";
    default:
        return "";
    }
}

// Gives nullopt for a value that is no pointer, C pointer or string and has none of the listed
// intrinsic types; the table reader then logs it and stops classifying.
std::optional<ElementClass> Classify(const Variant& element)
{
    StrongPtr<APINode> type = element.Get_Type();
    if (element.IsPointer())
        return ElementClass::Pointer;
    if (Root::HasFlag(element.Get_Flags(), Enum_APINodeFlags::E_cpointer))
        return ElementClass::CPointer;
    if (type && type->Get_IsString())
        return ElementClass::String;
    const std::pair<ElementClass, LuaIntrinsic> kinds[] = { { ElementClass::Double, LuaIntrinsic::Double },
        { ElementClass::Float, LuaIntrinsic::Float }, { ElementClass::Long, LuaIntrinsic::Long },
        { ElementClass::Int, LuaIntrinsic::Int }, { ElementClass::Short, LuaIntrinsic::Short },
        { ElementClass::Byte, LuaIntrinsic::Byte }, { ElementClass::Bool, LuaIntrinsic::Bool } };
    for (const auto& [kind, intrinsic] : kinds) {
        if (LuaIsIntrinsic(type.Ptr(), intrinsic))
            return kind;
    }
    return std::nullopt;
}

StrongPtr<APINode> Intrinsic(const char* name)
{
    return APINode::FindExisting(name);
}

// The value read into the element type of a typed array; booleans and numbers through the readers.
Variant ReadElement(lua_State* state, int index, ElementClass kind)
{
    // Float shares the double reader, and the integer widths share one reader. The exact element
    // type comes from the node passed to Variant::FromArray, not from here.
    switch (kind) {
    case ElementClass::String:
        return Variant(LuaToString(state, index));
    case ElementClass::Double:
    case ElementClass::Float:
        return Variant(LuaReadNumber(state, index));
    case ElementClass::Bool:
        return Variant(LuaReadBool(state, index));
    default:
        return Variant(LuaReadInteger(state, index));
    }
}

// Works in two passes: the first reads each element freely to learn which classes occur, the
// second reads them again as the one class chosen for the whole array. The index must be absolute,
// since elements are pushed while it is in use.
Variant ReadTableElements(lua_State* state, int index, const TableWalk& walk)
{
    // Only the sequence part counts. A table such as {x = 1} has raw length 0, finds no class and
    // comes back as an empty variant.
    const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(state, index));
    bool found[size_t(ElementClass::Count)] = {};
    StrongPtr<APINode> lastType;
    for (lua_Integer i = 1; i <= count; ++i) {
        lua_rawgeti(state, index, i);
        Variant element = LuaReadVariant(state, -1);
        // Popped before the failure check, so that the early return leaves the Lua stack as it
        // was.
        lua_pop(state, 1);
        // An inner table that could not be read has said why; the whole value fails with it.
        if (walk.failed)
            return Variant();
        std::optional<ElementClass> kind = Classify(element);
        if (!kind) {
            LogError("Lua table contains an invalid value.");
            break;
        }
        found[size_t(*kind)] = true;
        lastType = element.Get_Type();
    }
    auto has = [&](ElementClass kind) { return found[size_t(kind)]; };
    bool regular = false;
    // Relies on the enum's order: Pointer and CPointer stand before String, so everything from
    // String up to Count is a regular value.
    for (size_t kind = size_t(ElementClass::String); kind < size_t(ElementClass::Count); ++kind)
        regular = regular || found[kind];
    if ((has(ElementClass::Pointer) && has(ElementClass::CPointer))
        || ((has(ElementClass::Pointer) || has(ElementClass::CPointer)) && regular)) {
        LogError("Lua table contains pointers mixed with regular values.");
        return Variant();
    }
    // The class check above has already ruled out regular values and C pointers here, so the
    // elements can be read again as strong handles. The array is typed with the common base,
    // whatever classes the objects have.
    if (has(ElementClass::Pointer)) {
        Array<StrongPtr<Abstract>> handles;
        for (lua_Integer i = 1; i <= count; ++i) {
            lua_rawgeti(state, index, i);
            handles.push_back(LuaReadStrongPtrOfType(state, -1, nullptr));
            lua_pop(state, 1);
        }
        Variant result;
        result.SetPointerArray(handles, LuaAbstractType());
        return result;
    }
    // Count stands for "no regular class found". An empty table or one holding C pointers alone
    // leaves it so.
    ElementClass kind = ElementClass::Count;
    // One string makes the whole array strings, so {1, "a"} is read as two strings. Next comes
    // Double. Float with an integer or boolean beside it widens to Double, since a float cannot
    // hold every int exactly: 16777217 would become 16777216.
    if (has(ElementClass::String))
        kind = ElementClass::String;
    else if (has(ElementClass::Double))
        kind = ElementClass::Double;
    else if (has(ElementClass::Float))
        kind = has(ElementClass::Long) || has(ElementClass::Int) || has(ElementClass::Short) || has(ElementClass::Byte)
                || has(ElementClass::Bool)
            ? ElementClass::Double
            : ElementClass::Float;
    else {
        // Widest first, and the first class found wins: Int and Byte together give Int. Bool is
        // reached only if no number was found.
        for (ElementClass candidate :
            { ElementClass::Long, ElementClass::Int, ElementClass::Short, ElementClass::Byte, ElementClass::Bool }) {
            if (has(candidate)) {
                kind = candidate;
                break;
            }
        }
    }
    // Structure arrays wait for the typed array storage of the variant.
    if (kind == ElementClass::Count)
        return Variant();
    Array<Variant> elements;
    for (lua_Integer i = 1; i <= count; ++i) {
        lua_rawgeti(state, index, i);
        elements.push_back(ReadElement(state, -1, kind));
        lua_pop(state, 1);
    }
    return Variant::FromArray(elements, Intrinsic(kind == ElementClass::String ? "String" : IntrinsicName(kind)));
}

Variant ReadTable(lua_State* state, int index)
{
    // A relative index such as -1 would name another slot as soon as an element is pushed.
    index = lua_absindex(state, index);
    TableWalkScope scope(state);
    TableWalk& walk = scope.Walk();
    if (walk.failed)
        return Variant();
    // The address identifies the table itself, so two tables with equal contents remain distinct.
    const void* table = lua_topointer(state, index);
    if (!scope.Outermost()) {
        // For {t, t} the second t is answered from here without reading its elements again.
        if (auto done = walk.read.find(table); done != walk.read.end())
            return done->second;
    }
    // With t[1] = t, the outer read has put t on the path and the inner read finds it here.
    // Without this check the recursion would run on to the depth limit.
    if (std::find(walk.path.begin(), walk.path.end(), table) != walk.path.end()) {
        walk.failed = true;
        LogError("Lua table contains itself.");
        return Variant();
    }
    // The path holds the tables around this one, so 64 nested tables are read and the 65th is
    // refused. Failing to reserve stack slots for the pushes ends the walk in the same way.
    if (walk.path.size() >= kMaxTableDepth || !lua_checkstack(state, 4)) {
        walk.failed = true;
        LogError("Lua table nested deeper than " + std::to_string(kMaxTableDepth) + " levels.");
        return Variant();
    }
    walk.path.push_back(table);
    Variant result = ReadTableElements(state, index, walk);
    walk.path.pop_back();
    // A failure inside fails the whole value: no part of a table that could not be read is handed on.
    if (walk.failed)
        return Variant();
    if (!scope.Outermost())
        walk.read.emplace(table, result);
    return result;
}

// A copy the variant owns and frees through its type; a borrowed pointer would outlive nobody's ownership.
Variant OwnedStructureCopy(const StrongPtr<APINode>& type, const void* object, uint32_t flags)
{
    Variant copy(type->CopyStructure(object), type);
    copy.SetType(type, flags);
    return copy;
}

// The metatable's type name picks the route: a wrapped Variant is unwrapped to the value it holds,
// another C pointer type is copied as a structure, and the rest is read as an engine handle.
Variant ReadUserdata(lua_State* state, int index)
{
    const String name = LuaGetTypeName(state, index);
    if (name == "Class__NewCPtr__Root__Variant" || name == "Class__CPtr__Root__Variant")
        return *static_cast<Variant*>(LuaReadCPtr(state, index, LuaVariantType(), true));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (name.rfind(kLuaNewCPtrPrefix, 0) == 0 || name.rfind(kLuaCPtrPrefix, 0) == 0) {
        StrongPtr<APINode> type = LuaTypeFromName(name);
        if (!type) {
            LogError("Unknown Lua type: " + name);
            return Variant();
        }
        void* object = LuaFirstWord(state, index);
        if (!object) {
            LogError("Lua is a nil pointer.");
            return Variant();
        }
        // The C pointer flag is what makes Classify sort the copy under CPointer when it is an
        // element of a table.
        return OwnedStructureCopy(type, object, static_cast<uint32_t>(Enum_APINodeFlags::E_cpointer));
    }
    return Variant::VariantFromStrongPtr(LuaReadStrongPtrOfType(state, index, nullptr));
}

// Replaces the type and keeps the flags. The typed pull needs it where the constructor's own type
// differs from the declared one, as for a byte held in an int32_t.
Variant WithType(Variant value, const StrongPtr<APINode>& type)
{
    value.SetType(type, value.Get_Flags());
    return value;
}

} // namespace

Variant LuaReadVariant(lua_State* state, int index)
{
    switch (lua_type(state, index)) {
    case LUA_TNIL:
        return Variant();
    case LUA_TBOOLEAN:
        return Variant(lua_toboolean(state, index) != 0);
    case LUA_TNUMBER:
        // Lua keeps integers and floats apart: 3 goes through the integer reader, 3.0 through the
        // number reader.
        if (lua_isinteger(state, index))
            return Variant(LuaReadInteger(state, index));
        return Variant(LuaReadNumber(state, index));
    case LUA_TSTRING:
        return Variant(LuaToString(state, index));
    case LUA_TUSERDATA:
        return ReadUserdata(state, index);
    case LUA_TTABLE:
        return ReadTable(state, index);
    default:
        LogError("Invalid Lua type to convert to Variant: " + String(lua_typename(state, lua_type(state, index))));
        return Variant();
    }
}

namespace {

constexpr const char* kAnchorKey = "_QEN_VARIANT_ANCHOR";

// Leaves exactly one more value on the stack, the anchor table, which is created on first use.
void PushAnchors(lua_State* state)
{
    // Raw: the registry's "__index" publishes classes.
    lua_pushstring(state, kAnchorKey);
    if (lua_rawget(state, LUA_REGISTRYINDEX) == LUA_TTABLE)
        return;
    lua_pop(state, 1);
    lua_newtable(state);
    // Duplicated because lua_setfield pops the value it stores, and the caller still needs the
    // table.
    lua_pushvalue(state, -1);
    lua_setfield(state, LUA_REGISTRYINDEX, kAnchorKey);
}

int CollectVariant(lua_State* state)
{
    // A script can reach the value and its collector through the registry: the collector takes its own values
    // alone, and empties rather than destroys, so that calling it again is harmless.
    if (auto* variant = static_cast<Variant*>(LuaTaggedMemory(state, 1, LuaUserdataKind::ReadVariant)))
        *variant = Variant();
    return 0;
}

} // namespace

// The returned variant lives in Lua userdata and belongs to the collector. The pointer is good
// only while the anchor table or something else in Lua refers to that userdata; callers must not
// delete it.
Variant* LuaReadVariantInto(lua_State* state, int index)
{
    // Read before the userdata is created, so an error raised by a reader leaves no unconstructed
    // block behind.
    Variant value = LuaReadVariant(state, index);
    auto* variant
        = new (LuaNewEngineUserdata(state, sizeof(Variant), LuaUserdataKind::ReadVariant)) Variant(std::move(value));
    lua_newtable(state);
    lua_pushcfunction(state, LuaFinalizer<CollectVariant>);
    lua_setfield(state, -2, "__gc");
    // Set only now for two reasons: the variant is already constructed when its finalizer can
    // first run, and Lua marks an object for finalization only if "__gc" is in the metatable at
    // this moment.
    lua_setmetatable(state, -2);
    // Anchored until the glue call that reads it has returned (LuaAnchorScope), so a collection during
    // the native call cannot free it.
    PushAnchors(state);
    // Taken before the new entry is added, so it is the length to which the scope later cuts the
    // anchors back.
    const auto length = static_cast<lua_Integer>(lua_rawlen(state, -1));
    if (LuaAnchorScope* scope = LuaAnchorScope::Current())
        scope->Begin(state, length);
    // Moves the anchor table below the userdata, so that lua_rawseti can pop the userdata into it.
    // After the final pop the stack is as high as it was on entry.
    lua_insert(state, -2);
    lua_rawseti(state, -2, length + 1);
    lua_pop(state, 1);
    return variant;
}

void LuaAnchorScope::Begin(lua_State* state, int64_t base)
{
    // The first variant of a scope fixes the base. With 3 anchors present, the first read passes 3
    // and the second passes 4, which is ignored; clearing then removes entries 5 and 4.
    if (m_state)
        return;
    m_state = state;
    m_base = base;
}

void LuaAnchorScope::ClearAnchors()
{
    PushAnchors(m_state);
    // From the top down, so the table remains a sequence without holes and its raw length stays
    // meaningful. Entries up to the base belong to calls further out and are kept.
    for (auto i = static_cast<lua_Integer>(lua_rawlen(m_state, -1)); i > m_base; --i) {
        lua_pushnil(m_state);
        lua_rawseti(m_state, -2, i);
    }
    lua_pop(m_state, 1);
}

// Reads the value on top of the stack and leaves it there. The variant's declared type and flags,
// not the Lua value, choose the reader.
void LuaPullVariant(lua_State* state, Variant& variant)
{
    // Type and flags are taken first because the assignments below replace the whole variant; the
    // strong pointer keeps the node for use afterwards.
    StrongPtr<APINode> type = variant.Get_Type();
    const uint32_t flags = variant.Get_Flags();
    if (type && !type->Is(Enum_APINodeType::E_type) && !type->Is(Enum_APINodeType::E_class)
        && !type->Is(Enum_APINodeType::E_enum) && !type->Is(Enum_APINodeType::E_flags))
        FailAssertion("type->IsEither(type, class, enum, flags)");
    const APINode* node = type.Ptr();
    // Tested before the pointer and weak flags, which on an array describe its elements.
    if (Root::HasFlag(flags, Enum_APINodeFlags::E_array)) {
        if (type && type == LuaVariantType()) {
            LogError("Variant arrays not supported yet!");
            return;
        }
        Variant read = LuaReadVariant(state, -1);
        if (Root::HasFlag(flags, Enum_APINodeFlags::E_pointer) || Root::HasFlag(flags, Enum_APINodeFlags::E_weak)) {
            const Array<StrongPtr<Abstract>>* handles = read.PointerArray();
            // A value that yielded no pointer array gives an empty one, and the declared flags are
            // put back afterwards so that a weak array is still marked weak.
            variant.SetPointerArray(handles ? *handles : Array<StrongPtr<Abstract>>(), type);
            variant.SetType(type, flags);
            return;
        }
        variant = Variant::FromArray(read.GetElements(), type);
        return;
    }
    if (Root::HasFlag(flags, Enum_APINodeFlags::E_weak)) {
        variant = Variant::FromPointer(LuaReadWeakPtrOfType(state, -1, type).lock(), type, true);
        return;
    }
    if (Root::HasFlag(flags, Enum_APINodeFlags::E_pointer)) {
        variant = Variant::FromPointer(LuaReadStrongPtrOfType(state, -1, type), type);
        return;
    }
    const std::optional<LuaIntrinsic> intrinsic = LuaIntrinsicOf(node);
    // Values too wide for a narrow type wrap through the casts: 300 pulled into a byte becomes 44,
    // and 40000 pulled into a short becomes -25536.
    if (intrinsic == LuaIntrinsic::Bool)
        variant = Variant(LuaReadInteger(state, -1) != 0);
    else if (intrinsic == LuaIntrinsic::Byte)
        variant = WithType(Variant(int32_t(uint8_t(LuaReadInteger(state, -1)))), type);
    else if (intrinsic == LuaIntrinsic::Short)
        variant = WithType(Variant(int32_t(int16_t(LuaReadInteger(state, -1)))), type);
    else if (intrinsic == LuaIntrinsic::Int || (node && node->Get_IsEnumInt()))
        variant = Variant(int32_t(LuaReadInteger(state, -1)));
    else if (intrinsic == LuaIntrinsic::Long)
        variant = Variant(LuaReadInteger(state, -1));
    else if (intrinsic == LuaIntrinsic::Float)
        variant = WithType(Variant(float(LuaReadNumber(state, -1))), type);
    else if (intrinsic == LuaIntrinsic::Double)
        variant = Variant(LuaReadNumber(state, -1));
    else if (node && node->Get_IsString())
        variant = WithType(Variant(LuaToString(state, -1)), type);
    else if (type && type == LuaVariantType())
        variant = LuaReadVariant(state, -1);
    else if (Root::HasFlag(flags, Enum_APINodeFlags::E_cpointer) && node && node->Has(Enum_APINodeFlags::E_struct)) {
        // Anything but userdata is logged and leaves the variable with its old value.
        if (lua_type(state, -1) != LUA_TUSERDATA) {
            LogError("Could not pull value into nil pointer variable.");
            return;
        }
        void* object = LuaReadCPtr(state, -1, type, true);
        // The variable receives its own copy, so later changes to the script's object do not reach
        // it.
        variant = OwnedStructureCopy(type, object, flags);
    } else
        variant = LuaReadVariant(state, -1);
}

// The return value is the number of results for Lua. After a logged error it is 0, which a script
// sees as nil when it assigns the call.
int LuaToNumberGlobal(lua_State* state)
{
    const int kind = lua_type(state, 1);
    switch (kind) {
    case LUA_TNIL:
        lua_pushnil(state);
        return 1;
    case LUA_TBOOLEAN:
    case LUA_TNUMBER:
    case LUA_TSTRING:
        // No success flag is requested, so text that is not a numeral gives 0.0 instead of nil;
        // "12" gives 12.0.
        lua_pushnumber(state, lua_tonumberx(state, 1, nullptr));
        return 1;
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA: {
        const String name = LuaGetTypeName(state, 1);
        if (name == "Class__NewCPtr__Root__Variant" || name == "Class__CPtr__Root__Variant") {
            lua_pushnumber(state, static_cast<Variant*>(LuaReadCPtr(state, 1, LuaVariantType(), true))->ToDouble());
            return 1;
        }
        LogError("Invalid Lua type to convert to number: " + LuaFoundName(state, 1));
        return 0;
    }
    // A call without an argument also arrives here, as lua_type then gives LUA_TNONE.
    default:
        LogError("Invalid Lua type to convert to number: " + String(lua_typename(state, kind)));
        return 0;
    }
}

} // namespace QEN
