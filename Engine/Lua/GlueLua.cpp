// The count checks of the Lua glue and its few non-template helpers; count texts are built only on the failure path.
#include "Engine/Lua/GlueLua.h"

#include "Engine/Lua/GlueRecords.h"

#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/GlueRecords.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/ReferenceNames.h"

namespace QEN::Glue {

// Holds the non-template side of the Lua glue: count checks, class look-up and binding, array
// helpers, and the texts for null or wrongly typed objects. The Raise functions end a script call
// with a Lua error, whereas the Report functions write to the log, some also to a stream, and
// return to their caller. The table of class callers is shared state, filled through atomic
// operations. Array work is passed on to the shared Lua array functions.
const char gClassCallMark = 0;
// Open-addressed table in which a null slot is free.
std::atomic<Root::APINode::LuaCallerType> gClassCallers[kClassCallerSlots] {};

bool MarkClassCaller(Root::APINode::LuaCallerType caller)
{
    // The search starts at the caller's own slot and steps forward, wrapping from the last slot to
    // 0.
    size_t slot = ClassCallerSlot(caller);
    for (size_t probe = 0; probe < kClassCallerSlots; ++probe, slot = (slot + 1) % kClassCallerSlots) {
        // Must be reset for every probe, because a failed exchange overwrites it with the slot's
        // occupant.
        Root::APINode::LuaCallerType expected = nullptr;
        // Either the free slot was claimed just now, or it already held this caller, so marking
        // one twice takes no second slot.
        if (gClassCallers[slot].compare_exchange_strong(expected, caller, std::memory_order_acq_rel)
            || expected == caller)
            return true;
    }
    return true;
}

void DropClassTable(lua_State* state)
{
    // The remaining values move down by one: table, a, b becomes a, b, and the stack height again
    // equals the argument count.
    lua_remove(state, 1);
}

// Neither error call may return: the first would run on into the second, and CheckLuaArguments has
// no return value after this call.
void RefuseLuaArguments(lua_State* state, const char* member, int required, int maximum, int given)
{
    if (required == maximum)
        LuaArgumentCountError(state, member, required, given);
    LuaArgumentRangeError(state, member, required, maximum, given);
}

int CheckLuaArguments(lua_State* state, const char* member, bool instance, int required, int maximum)
{
    const int given = LuaGivenCount(state, instance);
    if (given >= required && given <= maximum)
        return given;
    RefuseLuaArguments(state, member, required, maximum, given);
}

void CheckLuaSetter(lua_State* state, const char* member, bool instance)
{
    const int given = LuaGivenCount(state, instance);
    // Both zero and two or more values are refused, the object of an instance property not being
    // counted.
    if (given != 1)
        LuaSetterCountError(state, member, given);
}

// The reference is borrowed from the caller's pointer, which must keep the node alive while it is
// used.
const Root::APINode& RequireTypeNode(lua_State* state, const StrongPtr<Root::APINode>& type)
{
    // The registration binds every class it has glue for before any script runs.
    if (!type)
        LuaRaise(state, "Invalid pointer type to be pushed.");
    return *type;
}

StrongPtr<Root::APINode> FindClassNode(const char* uri)
{
    // Like a member record, a class the packaged description lacks is left unbound with an Error.
    StrongPtr<Root::APINode> node = gAPI->Find(uri);
    if (!node)
        ReportUndescribedNodes(uri, 1);
    // May be null after the report; RequireTypeNode raises when it is handed such a type.
    return node;
}

// Leaves an error on the stream and in the log but does not stop anything itself, so the caller
// must give up the array.
void ReportStreamCount(Root::Stream& stream, int32_t count)
{
    const String text = "Array count out of range in parameter stream: " + std::to_string(count);
    stream.Set_Error(text);
    LogError(text);
}

namespace {

// Tolerates a null type, since a class may have no node to name.
String NullElementText(const StrongPtr<Root::APINode>& type)
{
    return type ? "Unexpected null pointer of type: " + type->GetURI()
                : String("Unexpected null pointer of unknown type.");
}

} // namespace

void RaiseNullElement(lua_State* state, const char* member, const StrongPtr<Root::APINode>& type)
{
    LuaRaise(state, String(member) + ": " + NullElementText(type) + ReferenceMemberNote(member));
}

// For callers that have a C++ class name and no node: "A::B" is shown as "A.B".
void RaiseNullElement(lua_State* state, const char* member, const String& className)
{
    LuaRaise(state,
        String(member) + ": Unexpected null pointer of type: " + ReplaceAll(className, "::", ".")
            + ReferenceMemberNote(member));
}

// The stream is optional; without one the log alone receives the text.
void ReportNullElement(Root::Stream* stream, const char* member, const StrongPtr<Root::APINode>& type)
{
    const String text = String(member) + ": " + NullElementText(type) + ReferenceMemberNote(member);
    if (stream)
        stream->Set_Error(text);
    LogError(text);
}

void ReportNullElement(Root::Stream* stream, const char* member, const String& className)
{
    const String text = String(member) + ": Unexpected null pointer of type: " + ReplaceAll(className, "::", ".")
        + ReferenceMemberNote(member);
    if (stream)
        stream->Set_Error(text);
    LogError(text);
}

// Has no member name to put in front, so the text carries neither prefix nor member note.
void RaiseNullValueObject(lua_State* state, const StrongPtr<Root::APINode>& type)
{
    LuaRaise(state, NullElementText(type));
}

void RaiseForeignObject(lua_State* state, int index, const String& className, const StrongPtr<Abstract>& found)
{
    // The found object must not be null, as its type is read here; a type without a node is shown
    // as "void".
    StrongPtr<Root::APINode> type = Root::NodeOf(CheckPointer(found)->GetType());
    LuaRaise(state,
        "Value of type '" + ReplaceAll(className, "::", ".")
            + "' expected; found: " + (type ? type->GetURI() : String("void")) + LuaArgumentPlace(state, index));
}

// The expected type may be null and then prints as "?", but the object is dereferenced and must
// exist.
void ReportForeignObject(const StrongPtr<Root::APINode>& expected, const StrongPtr<Abstract>& object)
{
    StrongPtr<Root::APINode> actual = Root::NodeOf(object->GetType());
    LogError("Value of type '" + (expected ? expected->GetURI() : String("?"))
        + "' expected; found: " + (actual ? actual->GetURI() : String("?")));
}

void ReportForeignObject(const String& className, const StrongPtr<Abstract>& object)
{
    StrongPtr<Root::APINode> actual = Root::NodeOf(object->GetType());
    LogError("Value of type '" + ReplaceAll(className, "::", ".")
        + "' expected; found: " + (actual ? actual->GetURI() : String("?")));
}

void BindClass(BindFunction bind, const char* uri)
{
    // A class without a bind function is skipped.
    if (bind)
        bind(uri);
}

void LuaForEachElement(lua_State* state, int index, const StrongPtr<Root::APINode>& recordType,
    void (*each)(lua_State* state, void* context), void* context)
{
    LuaReadArrayElements(state, index, recordType.Ptr(), each, context);
}

// Differs from LuaForEachElement just in asking for the Sequence key mode.
void LuaForEachSequenceElement(lua_State* state, int index, const StrongPtr<Root::APINode>& recordType,
    void (*each)(lua_State* state, void* context), void* context)
{
    LuaReadArrayElements(state, index, recordType.Ptr(), each, context, LuaArrayKeys::Sequence);
}

void LuaNewArray(lua_State* state)
{
    LuaNewArrayTable(state);
}

void LuaSetElement(lua_State* state, int key)
{
    // Expects the value on top and the table directly below; the value is popped and the table
    // stays for the next call.
    lua_rawseti(state, -2, key);
}

} // namespace QEN::Glue
