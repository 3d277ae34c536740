// Shared parts of the Lua engine: the Lua headers, the handlers the metatables hold and small helpers.
#pragma once

#include "API/Root/tree/APINode.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Engine/Lua/LuaBoundary.h"
#include "Engine/Lua/LuaCallScopes.h"
#include "Engine/Lua/LuaGuard.h"
#include "Engine/Lua/LuaValues.h"

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace Root {
class Variant;
} // namespace Root

namespace QEN {

class Abstract;
class ScriptContext;

// ---- Type nodes the engine compares with ----
StrongPtr<Root::APINode> LuaAbstractType();
StrongPtr<Root::APINode> LuaVariantType();
StrongPtr<Root::APINode> LuaAPINodeType();
// True for the intrinsic type node of that name, compared by identity with the registry's node.
bool LuaIsIntrinsic(const Root::APINode* type, const char* name);
// The intrinsic types the engine converts by hand, in the registry's order.
enum class LuaIntrinsic { Byte, Short, Int, Long, Float, Double, Bool, String };
bool LuaIsIntrinsic(const Root::APINode* type, LuaIntrinsic which);
// Which of the numeric and boolean intrinsics the type is, if any.
std::optional<LuaIntrinsic> LuaIntrinsicOf(const Root::APINode* type);

// The identifier path with every "::" written "__".
String LuaTypePath(const Root::APINode& type);
String LuaMetatableName(const char* prefix, const Root::APINode& type);
// Pushes the metatable of that kind (one of the kLua...Prefix constants) for the class, nil when it has none; the
// look-up by name is made once per class and kind.
int LuaPushClassMetatable(lua_State* state, const char* prefix, const Root::APINode& type);
// Publishes the class to the state if it has not been yet (see LuaScripter::PublishClass); false when the state
// does not publish it.
bool LuaPublishClass(lua_State* state, const Root::APINode& type);
// Pushes the class's metatable of that kind (0 to 3: CPtr, NewCPtr, StrongPtr, WeakPtr) from the registry; a class
// not published yet is published first, and its metatable of that kind made at this first use. The look-ups by
// name (luaL_getmetatable, a script's read of the registry) and LuaPushClassMetatable all come here. The type of
// what it pushed, nil when the state has none for the class.
int LuaPublishClassKind(lua_State* state, const Root::APINode& type, size_t slot);
// A class table's read or write (table at 1, key at 2, value at 3) of a member that waits for its first use: publishes
// it and leaves it on top, or with write stores the value over it. False when no member of that name waits.
bool LuaPublishPendingClassMember(lua_State* state, bool write);
// Before a raw read or a walk of the table at index, or a new metatable for it: a table of the engine's is given what
// it waits to publish (LuaScripter::PublishWhole).
void LuaPublishWholeTable(lua_State* state, int index);
// Records the namespace or enumeration table at index (its own metatable) under its registry name, and names it as the
// API does ("__name").
void LuaRememberTableName(lua_State* state, int index, const String& name, const String& apiName);
// Records the class metatable at index, made for that prefix and class, so that values of it are told apart
// without their metatable's name being read, and a value's record names its class.
void LuaRememberClassMetatable(lua_State* state, int index, const char* prefix, const Root::APINode& type);
String LuaReplace(String text, const String& pattern, const String& replacement);
String LuaCutPrefix(const String& text, const String& prefix);

// ---- Engine userdata ----
// Every userdata the pushers make ends in a tag word that says it is the engine's and which layout it has, so that
// a userdata of another library, or one given an engine metatable by a script, is never read as an engine value.
// Before the tag stands the record: the class metatable the engine gave the value. A script can give the value
// another metatable (debug.setmetatable), so the class the value is read as comes from the record alone.
// The layouts are LuaUserdataKind's (LuaCallScopes.h).
// A new tagged userdata of that kind with room for size bytes, pushed on the stack, with an empty record.
void* LuaNewEngineUserdata(lua_State* state, size_t size, LuaUserdataKind kind);
// Gives the engine userdata below the top the metatable on top (a table or nil), which it pops, and records it.
void LuaSetEngineMetatable(lua_State* state);
LuaUserdataKind LuaEngineUserdataKind(lua_State* state, int index);

// A random word made once per process, for the tags.
uint64_t LuaMakeTagSecret();
// Made while the program starts, before any Lua state can exist: every tag is made and read with it, and the member
// reads that check a tag on every access read it without a test for whether it is made yet.
inline const uint64_t gLuaTagSecret = LuaMakeTagSecret();

// The word that ends every engine userdata: a process secret mixed with the block's address and its kind. Scripts
// cannot write a userdata's bytes, and another library's userdata ends in its own data, so the word identifies the
// engine's userdata and its layout whatever metatable a script gave it. Inline: the member reads check it on every
// access.
inline uint64_t LuaEngineTag(const void* memory, LuaUserdataKind kind)
{
    return gLuaTagSecret ^ (uint64_t(reinterpret_cast<uintptr_t>(memory)) * 0x100000001b3ull) ^ uint64_t(kind);
}

// The tag word of the value at index with the process's part taken out, handing back the userdata's memory: the
// value of a LuaUserdataKind other than None for an engine userdata of that layout, any other value (0 among them)
// for everything else. A read that wants one layout compares with it alone.
// The record comes back too: it is read only where the word names an engine userdata.
inline uint64_t LuaEngineUserdataWord(lua_State* state, int index, void*& memory, const void*& record)
{
    // A light userdata has a pointer but no length, so the size test below turns it away.
    memory = lua_touserdata(state, index);
    if (!memory)
        return 0;
    const size_t size = lua_rawlen(state, index);
    if (size < 3 * sizeof(uint64_t) || size % sizeof(uint64_t) != 0)
        return 0;
    const char* end = static_cast<const char*>(memory) + size;
    uint64_t tag = 0;
    std::memcpy(&tag, end - sizeof tag, sizeof tag);
    std::memcpy(&record, end - 2 * sizeof tag, sizeof record);
    return tag ^ LuaEngineTag(memory, LuaUserdataKind::None);
}

inline uint64_t LuaEngineUserdataWord(lua_State* state, int index, void*& memory)
{
    const void* record = nullptr;
    return LuaEngineUserdataWord(state, index, memory, record);
}

// The same as LuaEngineUserdataKind, handing back the userdata's memory and record as well.
inline LuaUserdataKind LuaEngineUserdataKind(lua_State* state, int index, void*& memory, const void*& record)
{
    const uint64_t kind = LuaEngineUserdataWord(state, index, memory, record);
    return kind >= uint64_t(LuaUserdataKind::Handle) && kind <= uint64_t(LuaUserdataKind::Borrowed)
        ? LuaUserdataKind(kind)
        : LuaUserdataKind::None;
}

inline LuaUserdataKind LuaEngineUserdataKind(lua_State* state, int index, void*& memory)
{
    const void* record = nullptr;
    return LuaEngineUserdataKind(state, index, memory, record);
}

// The memory of the userdata at index when it is the engine's own of that kind, null otherwise.
inline void* LuaTaggedMemory(lua_State* state, int index, LuaUserdataKind kind)
{
    void* memory = nullptr;
    return LuaEngineUserdataWord(state, index, memory) == uint64_t(kind) ? memory : nullptr;
}
bool LuaIsEngineUserdata(lua_State* state, int index);
// The object pointer of an engine userdata of that kind (its first word), null for anything else. A borrowed value
// is checked against its storage first.
void* LuaUserdataObject(lua_State* state, int index, LuaUserdataKind kind);
void* LuaFirstWord(lua_State* state, int index);
// The object of a borrowed value; raises "Structure of type '<URI>' is null." when the array element it points
// into has moved or gone.
void* LuaBorrowedObject(lua_State* state, int index);
// Pushes the borrowed value kept for the record field at object (of that type) of the handle or Lua-owned record at
// the absolute index parent, as LuaPushBorrowed hands it out again; false, pushing nothing, when none is kept.
bool LuaPushKeptField(lua_State* state, int parent, const void* object, const Root::APINode* type);
// The same with the parent's user value pushed already (kind is its type), which it pops in every case.
bool LuaPushKeptFieldOf(lua_State* state, int kind, const void* object, const Root::APINode* type);
// Pushes the strong handle made last for the object as that class, when it is alive and still what a new push would
// make; false, pushing nothing, otherwise.
bool LuaPushKeptHandle(lua_State* state, const void* object, const Root::APINode& type);
// Remembers the strong handle on top (which stays) as the one made last for the object, without keeping it alive.
void LuaKeepHandle(lua_State* state, const void* object);
// The start of a borrowed value's userdata: its object, its type and the count of element checks that follow.
struct LuaBorrowedHead {
    void* object;
    const Root::APINode* type;
    uint32_t links;
};

// A handle (strong or weak) and a record Lua owns end their payload in their lone kept field: the borrowed box that is
// their user value, null while they keep none or a table of several. Only the engine sets these values' user values,
// and it sets this word with them, so a box named here is alive and is the user value: a hot record read compares
// with it before it pushes anything.
constexpr size_t kLuaHandlePayload = sizeof(StrongPtr<Abstract>) + sizeof(void*);
constexpr size_t kLuaOwnedPayload = 2 * sizeof(void*);
static_assert(sizeof(WeakPtr<Abstract>) == sizeof(StrongPtr<Abstract>), "a handle holds either in one layout");
inline size_t LuaLoneKeptOffset(LuaUserdataKind kind)
{
    return kind == LuaUserdataKind::Handle ? kLuaHandlePayload - sizeof(void*) : kLuaOwnedPayload - sizeof(void*);
}
inline const LuaBorrowedHead* LuaLoneKeptField(const void* memory, LuaUserdataKind kind)
{
    const LuaBorrowedHead* box = nullptr;
    std::memcpy(&box, static_cast<const char*>(memory) + LuaLoneKeptOffset(kind), sizeof box);
    return box;
}
inline void LuaSetLoneKeptField(void* memory, LuaUserdataKind kind, const LuaBorrowedHead* box)
{
    std::memcpy(static_cast<char*>(memory) + LuaLoneKeptOffset(kind), &box, sizeof box);
}

// Runs a native caller or setter (both have one shape); a C++ exception it throws becomes a Lua error with the
// exception's text instead of unwinding through the interpreter.
int LuaRunCaller(lua_State* state, Root::APINode::LuaCallerType caller, void* instance);
// The type node named by the value's metatable, null when it names none.
StrongPtr<Root::APINode> LuaTypeOfValue(lua_State* state, int index);
// Which of the four class prefixes (CPtr, NewCPtr, StrongPtr, WeakPtr: 0 to 3) the value's metatable name starts
// with, -1 for none; type, when given, receives the node the name resolves to. Worked out once per metatable. An
// engine userdata answers by its record.
int LuaClassPrefixOfValue(lua_State* state, int index, StrongPtr<Root::APINode>* type);
// The metatable of the value as an identity (null without one), and whether it is a class metatable the engine
// registered: those live as long as the state, so their identity names one class for good. An engine userdata
// answers with its record.
const void* LuaMetatableIdentity(lua_State* state, int index);
// Whether the engine userdata at index was made with the prefix the rule reads (0 and 1 for the pointer rule, 2
// strong, 3 weak) as the class node or a class derived from it.
bool LuaRecordFits(lua_State* state, int index, int rule, const Root::APINode& node);
// Whether the engine userdata at index was made as a structure Lua owns (the NewCPtr prefix); destroy receives what
// frees it, kept from when its class was published, so that it frees even once the class's node has gone.
bool LuaRecordedOwned(lua_State* state, int index, LuaDestroyFunction& destroy);
// Whether Lua holds records of the type in place (LuaSetInlineRecord), with their size and copy.
bool LuaInlineRecordOf(const Root::APINode* type, size_t& size, LuaInlineCopy& copy);
// Whether the record value's object is the storage inside its own userdata (memory).
inline bool LuaHoldsInPlace(const void* memory, const void* object)
{
    return object == static_cast<const char*>(memory) + kLuaOwnedPayload;
}
// The function that frees a structure Lua owns of that type, null for none.
LuaDestroyFunction LuaDestroyFunctionOf(const Root::APINode* type);
bool LuaIsClassMetatable(lua_State* state, const void* metatable);
// The node of a class metatable the engine registered, and its kind when prefix is given; null for any other table.
StrongPtr<Root::APINode> LuaRegisteredClassNode(lua_State* state, const void* metatable, int* prefix = nullptr);
// A weak handle of a node as a Lua value (the member caches hold them), and its node while it lives.
void LuaPushNodeBox(lua_State* state, const StrongPtr<Root::APINode>& node);
StrongPtr<Root::APINode> LuaNodeBoxNode(lua_State* state, int index);
// The box's node while it lives and is still among the children of the parent it had when the box was made, null
// otherwise; takesInstance says whether it takes an object. No reference is taken: the member accesses' hot path.
Root::APINode* LuaNodeBoxMember(lua_State* state, int index, bool& takesInstance);

// The node a metatable's handlers stand for (a class, namespace or enumeration), in a userdata their closures share as
// their first upvalue: the API's owner may remove the node while a script still holds the tables and values whose
// handlers name it. The box keeps the node's control block allocated with a weak reference, given up by its collector.
struct LuaHandlerBox {
    Root::APINode* node;
    // Null for a node no handle owns.
    PtrBlock* block;
};
// Pushes a new box for the node.
void LuaPushHandlerBox(lua_State* state, const Root::APINode& node);
// The node of the running handler's box while it lives, null once it has gone: a load and a compare, as every member
// read that misses its fast entries asks.
inline Root::APINode* LuaHandlerNode(lua_State* state)
{
    const auto* box = static_cast<const LuaHandlerBox*>(lua_touserdata(state, lua_upvalueindex(1)));
    if (box->block && box->block->UseCount() == 0) [[unlikely]]
        return nullptr;
    return box->node;
}
// Logs that a handler ran after its node went (the text, followed by the key at keyIndex when that is a string) and
// gives nothing: the script goes on.
[[gnu::noinline]] int LuaRefuseRemovedType(lua_State* state, const char* text, int keyIndex);

// Marks the state as closing, before lua_close: Lua runs no finalizer of what is made while it closes, so the member
// reads of a finalizer then keep nothing that only a finalizer gives back.
void LuaMarkClosing(lua_State* state);
bool LuaIsClosing(lua_State* state);

// ---- The running context: the allocator's user data while a run is active ----
ScriptContext* LuaRunningContext(lua_State* state);
void LuaSetRunningContext(lua_State* state, ScriptContext* context);

// Pushes what a finished call of a script function gives the run that made it (its value when the function declares
// one), logging a mismatch; the number of values.
int LuaPushCallResult(lua_State* state, const Root::APINode& origin, ScriptContext& child);

// ---- Metatable handlers ----
int LuaMemberReadPointer(lua_State* state);
int LuaMemberReadStrong(lua_State* state);
int LuaMemberReadWeak(lua_State* state);
int LuaMemberWritePointer(lua_State* state);
int LuaMemberWriteStrong(lua_State* state);
int LuaMemberWriteWeak(lua_State* state);
int LuaVariantLength(lua_State* state);
int LuaStructureText(lua_State* state);
int LuaStructureEqual(lua_State* state);
int LuaObjectIdentity(lua_State* state);
// tostring of a handle: its class and address, and whether it is null.
int LuaObjectText(lua_State* state);
int LuaCollectNewCPtr(lua_State* state);
int LuaCollectStrong(lua_State* state);
int LuaCollectWeak(lua_State* state);
// Callers the glue records mark plain: a property's getter that reads a plain field in place, which the member reads
// run without the scopes and the exception catch of a call into the engine; a function that takes and gives numbers,
// booleans and enumerations alone, which reads no variant and hands out no borrowed value: it runs under the guard
// and the exception catch alone.
void LuaMarkPlainCaller(Root::APINode::LuaCallerType caller);
bool LuaIsPlainCaller(Root::APINode::LuaCallerType caller);
// Pushes a class's members by key address (the getters and methods read so far), the third upvalue its
// "__index" handlers share.
void LuaPushFastMembers(lua_State* state);
// The place of a class prefix among CPtr, NewCPtr, StrongPtr and WeakPtr (0 to 3), 4 for none.
size_t LuaPrefixSlot(const char* prefix);
// Tells the members by key address at index the class metatable of that prefix: the hot reads take a value whose
// record names it without looking further.
void LuaFastMembersAccept(lua_State* state, int index, const void* metatable, const char* prefix);
// The "__index" handler for a class whose members by key address are at index: one that finds them without
// reading its upvalue when they have a handler slot, the generic handler (one of the LuaMemberRead...) otherwise.
lua_CFunction LuaClassMemberReader(lua_State* state, int index, lua_CFunction generic);
int LuaConstructorCall(lua_State* state);
// The "__call" handler of the class's metatables: LuaConstructorCall, finding the class without reading its box.
lua_CFunction LuaConstructorEntry(const Root::APINode& type);
int LuaMemberFunctionCall(lua_State* state);
// Pushes the closure that calls the function node from Lua.
void LuaPushMemberFunction(lua_State* state, const Root::APINode& node);
// Raises a Lua error when the value at index is a structure: a member without a native caller cannot run on it.
void LuaRefuseRecordMember(lua_State* state, int index, const Root::APINode& member);
// Checks a userdata argument against the class a member belongs to.
bool LuaInstanceFits(lua_State* state, int index, const Root::APINode& member);

// The property whose setter a script's assignment runs: Lua names only the metamethod, so a reader's error asks here.
class LuaSettingScope {
public:
    explicit LuaSettingScope(const Root::APINode& member)
        : m_previous(s_member)
    {
        s_member = &member;
    }
    ~LuaSettingScope() { s_member = m_previous; }
    LuaSettingScope(const LuaSettingScope&) = delete;
    LuaSettingScope& operator=(const LuaSettingScope&) = delete;

    static const Root::APINode* Current() { return s_member; }

private:
    static inline thread_local const Root::APINode* s_member = nullptr;
    const Root::APINode* m_previous;
};

// Where the value at index sits in the running native call, for a reader's error: " (argument 2 of 'Name')", " (the
// object of 'Name')" or " (the value set to 'URI')"; empty when Lua knows nothing of the call.
String LuaArgumentPlace(lua_State* state, int index);

// A handler that a script called itself with another number of arguments than Lua gives it: the failed assertion
// becomes the script's Lua error rather than a stop of the player.
[[noreturn, gnu::noinline]] void LuaFailArgumentCount(lua_State* state, const char* expression);

// The allocator of the scripter's Lua states: it marks a state as one whose extra space holds its scripter, and under
// an engine frame it does not fail (LuaBoundary.h).
void* LuaScripterAllocate(void* data, void* block, size_t oldSize, size_t size);
// Whether the thread runs a script: to the script's own code it is the main thread. Asked on a coroutine's every yield:
// a scripter's thread is marked by the low bit of the word its extra space holds, read without a call.
bool LuaIsListedChunkThread(lua_State* state);
inline bool LuaIsChunkThread(lua_State* state)
{
    if (lua_getallocf(state, nullptr) != LuaScripterAllocate)
        return LuaIsListedChunkThread(state);
    uintptr_t word = 0;
    std::memcpy(&word, lua_getextraspace(state), sizeof(word));
    return (word & 1) != 0;
}
// Whether an engine pause holds the coroutine at index of the state (a pause of a run passed through it): it goes on
// only with that run. Asked on a coroutine's every resume, almost always while none is held.
extern size_t gLuaHeldCoroutines;
bool LuaIsListedHeldCoroutine(lua_State* state, int index);
inline bool LuaIsHeldCoroutine(lua_State* state, int index)
{
    return gLuaHeldCoroutines != 0 && LuaIsListedHeldCoroutine(state, index);
}
// Takes the allocator's reserve again when it has none (at the start, and after a shortage once memory was freed).
void LuaKeepReserve();
// The bytes the spare-time collection's step is to cover: those the scripter's states on this thread allocated since
// the last call (a growing block counts what it grew), more where scripts allocate little a second (LuaAllocator.cpp).
size_t LuaTakeCollectorBytes();
// Counts engine memory a new handle stands for with the bytes above, so that the collector's paced work covers
// the objects scripts make and drop, not only the handles' few bytes.
void LuaNoteEngineBytes(size_t bytes);

// ---- Calls from the engine into Lua ----
// lua_pcall with Lua's frames marked as Lua's (a run's thread is resumed by LuaResumeThread, LuaResume.h).
int LuaProtectedCall(lua_State* state, int arguments, int results, int handler);
// Resumes the coroutine with the top count values of state, as the base library's resume does: its results (or its
// error, as -1) on top of state. The coroutine stand-ins' one frame between the script and Lua's resume.
int LuaResumeCoroutine(lua_State* state, lua_State* coroutine, int count);
// lua_call for engine code: an error is thrown to the entry, which raises it.
void LuaCallRaising(lua_State* state, int arguments, int results);
// A full collection asked by engine code: what the collection raises is dropped.
void LuaCollectGarbage(lua_State* state);
// lua_len and luaL_tolstring of the value at index, pushed, for engine code: a script's metamethod may raise.
void LuaLengthRaising(lua_State* state, int index);
void LuaToTextRaising(lua_State* state, int index);

// ---- Variables and arrays ----
int LuaAccessVariable(
    lua_State* state, const StrongPtr<Root::APINode>& node, Abstract* instance, uint32_t kind, const String& global);
// A name in no scope logs "Variable does not exist" when reportMissing is set, and gives null.
Root::Variant* LuaFindVariable(
    lua_State* state, const String& scope, const String& name, bool searchContext, bool reportMissing);
// The engine scope a run's global names are found in: its plug-in project's application node's, else "App".
String LuaGlobalScope(const ScriptContext* context);
// Whether the variable holds the placeholder of an object resource not loaded yet.
bool LuaHoldsPlaceholder(const Root::Variant& value);
// The accessor over one variant: the value (getter, setter) and, for arrays, the element operations.
int LuaArrayAccessor(lua_State* state, uint32_t kind, Root::Variant& variant);
// A new table for an engine array: elements at 1..n, a metatable of its own holding "__index".
void LuaNewArrayTable(lua_State* state);
// The "__index" of array tables: 1-based positions, the method names, Size as a property.
int LuaArrayTableIndex(lua_State* state);
// "_QEN_ARRAY_MERGE" and "_QEN_ARRAY_MID".
int LuaArrayMerge(lua_State* state);
int LuaArrayMid(lua_State* state);
// True for a Lua table, and for a variant holding an array, which is replaced in place by its table.
bool LuaToArrayTable(lua_State* state, int index);
// Appends the values of the Lua array (or array variant) at index, in traversal order; instances exist for
// the element types of live arrays, raw structure pointers and Root::Variant.
template <class T> void LuaReadArray(lua_State* state, int index, Array<T>& values);
int LuaToNumberGlobal(lua_State* state);

// ---- Tables, identifiers, diagnostics ----
int LuaTableAccess(lua_State* state, uint32_t kind);
void LuaSetField(lua_State* state, const String& name, bool intoGlobals, int popCount);
String LuaEscapeKeyword(const String& name);
String LuaUnescapeKeyword(const String& name);
void LuaDumpStack(lua_State* state, bool enabled, int first);
String LuaDescribeValue(lua_State* state, int index, int depth);

} // namespace QEN
