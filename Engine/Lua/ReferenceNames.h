// What a message adds after an inner name (a C++ name, a generated node, an accessor kind): the name the API
// reference gives the thing, and the cure where it is one rule. Each note starts with a space, or is empty.
#pragma once

#include "Base/String.h"

#include <cstdint>

struct lua_State;

namespace Root {
class APINode;
} // namespace Root

namespace QEN {

class ScriptContext;

// The node a member's C++ name ("Root::StreamMemory::_New2", "Game::Config::VRScale") stands for; null for a name
// without "::" or one that names no node.
const Root::APINode* ReferenceNodeOfNative(const String& native);

// The member as the reference writes a call of it: "Root.StreamMemory(Data: String)" for a constructor (its other
// forms counted after it), "Audio.Seek(Sound: Root.Audio, Position: double)" for a function.
String ReferenceCallForm(const Root::APINode& function);

// " (Root.StreamMemory(Data: String))" after a count message that names the C++ function.
String ReferenceCallNote(const String& native);
// " (Game.Config.VRScale: float)" after a setter's count message.
String ReferenceSetterNote(const String& native);
// " (Root.Log.Entries)" after a message that starts with the C++ member name.
String ReferenceMemberNote(const String& native);

// After a look-up in a generated node: the class of a resource's object, and, where the member missing is Object (null
// for an array index), that its name is the object. Empty for a node the reference names itself.
String ReferenceLookupNote(const Root::APINode& lookup, const String* member);
// After "... is not a member of ...": the member of the class or its bases named most like it, if one is close.
String NearbyMemberNote(const Root::APINode& lookup, const String& name);
// After a failed member access on the value at index: that the handle is null, or which named object it is (and that
// its name hides a module of that name).
String ValueNote(lua_State* state, int index, const Root::APINode& lookup);
// What tostring gives an engine handle: "<class>: <address>", with " (null)" for an empty one.
String ObjectText(lua_State* state, int index);
// After a constructor's count message for a call without arguments: the function that gives the default value.
String ReferenceDefaultNote(const String& native);

// After "Function expected instance: " (read) or "Property expected instance: " (written) when the value at the index
// is an engine value without its object: the member's kind and class, and that the handle is null.
String MissingInstanceNote(lua_State* state, int index, const Root::APINode& member, bool written);

// After a Lua table accessor's kind: the array method it is, and that an array property reaches Lua as a copy.
String TableAccessorNote(uint32_t kind);

// After a handler's Lua error: the object whose handler failed, by its class and name.
String HandlerObjectNote(const ScriptContext& context);

} // namespace QEN
