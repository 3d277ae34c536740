// Readers and pushers between the Lua stack and engine values; every Lua glue function goes through them.
#pragma once

#include "API/Root/variant/Variant.h"
#include "Base/Ptr.h"
#include "Base/String.h"

#include <cstdint>
#include <initializer_list>

struct lua_State;

namespace Root {
class APINode;
} // namespace Root

namespace QEN {

class Abstract;

// The metatable name prefixes of the four userdata kinds. Each userdata holds one pointer-sized word
// (CPtr, NewCPtr: the raw pointer) or a StrongPtr/WeakPtr built in place (object pointer first).
// For classes derived from QEN::Abstract the first word is always a QEN::Abstract*, and the self
// pointer handed to a LuaCaller or LuaSetter is that QEN::Abstract*; for structures it is the
// structure itself.
inline constexpr const char* kLuaCPtrPrefix = "Class__CPtr__";
inline constexpr const char* kLuaNewCPtrPrefix = "Class__NewCPtr__";
inline constexpr const char* kLuaStrongPtrPrefix = "Class__StrongPtr__";
inline constexpr const char* kLuaWeakPtrPrefix = "Class__WeakPtr__";

// Readers. Mismatches raise Lua errors (the script position in front) unless said otherwise.

// Integers unchanged, integral floats and numeric strings converted, true/false as 1/0, anything else 0;
// a variant userdata gives its integer.
int64_t LuaReadInteger(lua_State* state, int index);
// Any non-zero integer reading is true.
bool LuaReadBool(lua_State* state, int index);
double LuaReadNumber(lua_State* state, int index);
void LuaReadString(lua_State* state, int index, String& output);
String LuaToString(lua_State* state, int index);
String LuaUserdataToString(lua_State* state, int index, const StrongPtr<Root::APINode>& type);
// The registry name of the value's metatable (an engine class's "Class__StrongPtr__Root__Image", whose "__name" is
// the API name), another metatable's "__name", or "void" without a metatable.
String LuaGetTypeName(lua_State* state, int index);
// What an error names as found: the type of an engine value, the Lua type name ("number", "table", "nil") of
// anything else.
String LuaFoundName(lua_State* state, int index);
StrongPtr<Root::APINode> LuaTypeFromName(const String& name);
bool LuaCheckType(lua_State* state, int index, const StrongPtr<Root::APINode>& type, String& foundName,
    std::initializer_list<const char*> prefixes);
// The raw pointer of a CPtr or NewCPtr userdata of the type (or a derived one); null when not
// required and the value does not fit.
void* LuaReadCPtr(lua_State* state, int index, const StrongPtr<Root::APINode>& type, bool required);
// The handle of a StrongPtr/WeakPtr userdata of the type; a null type takes any engine handle.
StrongPtr<Abstract> LuaReadStrongPtrOfType(lua_State* state, int index, const StrongPtr<Root::APINode>& type);
WeakPtr<Abstract> LuaReadWeakPtrOfType(lua_State* state, int index, const StrongPtr<Root::APINode>& type);
// The typed handle readers in their type-erased form; the templates below give them the class's type.
StrongPtr<Abstract> LuaReadStrongPtrTyped(lua_State* state, int index, const StrongPtr<Root::APINode>& type);
WeakPtr<Abstract> LuaReadWeakPtrTyped(lua_State* state, int index, const StrongPtr<Root::APINode>& type);
// The common case of LuaReadStrongPtrTyped, which raises nothing: true with the handle when the value is a handle
// userdata of the type (or a derived one), false for everything else, which LuaReadStrongPtrTyped then words.
bool LuaReadFittingHandle(lua_State* state, int index, const Root::APINode& type, StrongPtr<Abstract>& handle);
// The same for a strong handle read in place: the handle inside the value (which the stack keeps alive), null for a
// weak handle and everything else.
const StrongPtr<Abstract>* LuaFittingStrongHandle(lua_State* state, int index, const Root::APINode& type);
// The success path of LuaReadCPtr, which raises nothing: the object of a CPtr or NewCPtr userdata of the type (or a
// derived one) that holds one, null for everything else, which LuaReadCPtr then words.
void* LuaReadFittingRecord(lua_State* state, int index, const Root::APINode& type);

template <class T> void LuaReadStrongPtr(lua_State* state, int index, StrongPtr<T>& output)
{
    output = StaticCast<T>(LuaReadStrongPtrTyped(state, index, Root::NodeOf(T::sType)));
}

template <class T> void LuaReadWeakPtr(lua_State* state, int index, WeakPtr<T>& output)
{
    output = WeakPtr<T>(StaticCast<T>(LuaReadWeakPtrTyped(state, index, Root::NodeOf(T::sType)).lock()));
}

// How an array value's keys are taken: ignored, every value in Lua's traversal order; or as a sequence, the values
// at 1..n in order, any other key refused.
enum class LuaArrayKeys { Ignored, Sequence };
// Walks the elements of an array value with each element on top of the stack: a table without a named metatable,
// or a variant holding an array (made a table first). recordType names the elements in the error for a value that
// is no array when they are records.
void LuaReadArrayElements(lua_State* state, int index, const Root::APINode* recordType,
    void (*each)(lua_State* state, void* context), void* context, LuaArrayKeys keys = LuaArrayKeys::Ignored);

// Pushers: each leaves exactly one value. Booleans go to Lua as the integers 0 and 1.
void LuaPushCPtr(lua_State* state, void* object, const Root::APINode* type);

// Where a borrowed array element sits: the array and the element's index, and how to find the element's address
// again (null once the index is past the end).
using LuaBorrowReach = const void* (*)(const void* array, uint32_t index);
struct LuaBorrowLink {
    const void* array;
    LuaBorrowReach reach;
    uint32_t index;
};
// A borrowed pointer handed out by a glue call: it keeps the owner of the value the call ran on alive (the handle,
// the Lua-owned record, or the owner of a borrowed record), and it is checked at each use against every array it
// points into, its own (link) and those of the record it came from; once one has moved its storage the value is
// null.
void LuaPushBorrowed(lua_State* state, void* object, const Root::APINode* type, const LuaBorrowLink* link);
// Lua owns the object from now on; its collection destroys it through the type's destroy function. A record of a type
// Lua holds in place (LuaSetInlineRecord) is copied into its value and the object destroyed at once.
void LuaPushNewCPtr(lua_State* state, void* object, const Root::APINode* type);
// A record type whose values Lua holds inside their userdata, without a block of their own and without a finalizer:
// its destructor does nothing. copy copies a record of the type into raw storage of size bytes; without one the type
// is no such record.
using LuaInlineCopy = void (*)(void* to, const void* from);
void LuaSetInlineRecord(const Root::APINode* type, size_t size, LuaInlineCopy copy);
bool LuaIsInlineRecord(const Root::APINode* type);
// Pushes a record value of that type Lua owns, with size bytes of storage inside it, which it hands back for the caller
// to construct the record in before it calls LuaSetInlineMetatable; the value points at that storage.
void* LuaNewInlineRecord(lua_State* state, size_t size);
// Gives the record value on top, whose storage of size bytes LuaNewInlineRecord handed back, the metatable of its type.
void LuaSetInlineMetatable(lua_State* state, const Root::APINode& type, void* storage, size_t size);
void LuaPushStrongPtr(lua_State* state, StrongPtr<Abstract> object, const Root::APINode* type);
void LuaPushValue(lua_State* state, const Root::Variant& value);
// The same for a variant that does not outlive the value pushed (the result of a finished run): a record, or each
// record of an array, goes to Lua as a copy Lua owns instead of a pointer into the variant.
void LuaPushValueCopy(lua_State* state, const Root::Variant& value);
void LuaPushString(lua_State* state, const String& text);
void LuaPushByte(lua_State* state, uint8_t value);
void LuaPushShort(lua_State* state, int16_t value);
void LuaPushInteger(lua_State* state, int64_t value);
void LuaPushNumber(lua_State* state, double value);
void LuaPushBool(lua_State* state, bool value);
// An object handle typed by the object's own type; an empty handle is the value null.
void LuaPushObjectOfType(lua_State* state, const StrongPtr<Abstract>& object, const StrongPtr<Root::APINode>& fallback);

template <class T> void LuaPushObject(lua_State* state, StrongPtr<T> object)
{
    LuaPushObjectOfType(state, StrongPtr<Abstract>(object), Root::NodeOf(T::sType));
}
template <class T> void LuaPushStrongPtr(lua_State* state, StrongPtr<T> object)
{
    LuaPushObject<T>(state, std::move(object));
}
template <class T> void LuaPushWeakPtr(lua_State* state, WeakPtr<T> object)
{
    LuaPushObject<T>(state, object.lock());
}

// How a structure that Lua owns (a NewCPtr userdata) is destroyed; the binding of each structure type
// installs it. Without one, a collected structure is left alone.
using LuaDestroyFunction = void (*)(void* object);
void LuaSetDestroyFunction(const Root::APINode* type, LuaDestroyFunction destroy);

// Variants from Lua.
Root::Variant LuaReadVariant(lua_State* state, int index);
// A variant owned by Lua, kept alive in the registry until the running glue call returns.
Root::Variant* LuaReadVariantInto(lua_State* state, int index);
// Writes the top value into the variant, keeping its declared type and flags.
void LuaPullVariant(lua_State* state, Root::Variant& variant);

// The one text of a wrong argument count: "Function '<function>' expected N argument(s), but G was provided.", or
// "... expected N to M arguments, but G was provided." when least and most differ.
String LuaArgumentCountText(const String& function, int least, int most, int given);
// Argument checks of generated callers: raise the fixed messages.
[[noreturn]] void LuaArgumentCountError(lua_State* state, const String& function, int expected, int given);
[[noreturn]] void LuaArgumentRangeError(lua_State* state, const String& function, int least, int most, int given);
[[noreturn]] void LuaSetterCountError(lua_State* state, const String& function, int given);
// Raises the text as a Lua error (through "%s", so the script position comes first).
[[noreturn]] void LuaRaise(lua_State* state, const String& text);

} // namespace QEN
