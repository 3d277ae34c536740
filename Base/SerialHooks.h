// What the serializers need of the API tree, which lives above Base. The Root module installs these; without
// them no node or resource URI resolves and no type derives from another.
#pragma once

#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"

namespace Root {
class APINode;
class Script;
} // namespace Root

namespace QEN {

class Abstract;
class Serial;

struct SerialHooks {
    // Root::APINode::FindURI: empty for "" and "void", else the node or the unresolved node of that URI.
    StrongPtr<Root::APINode> (*FindURI)(const String& uri, const StrongPtr<Abstract>& domain) = nullptr;
    // Climbs from an API node object to the root of its tree, then Root::APINode::FindChild by the names.
    StrongPtr<Root::APINode> (*FindInTree)(const StrongPtr<Abstract>& node, const StringArray& names) = nullptr;
    // Root::APINode::CallFindURI on a type node.
    StrongPtr<Abstract> (*CallFindURI)(
        const StrongPtr<Root::APINode>& type, const String& uri, const StrongPtr<Abstract>& domain)
        = nullptr;
    // Root::APINode::IsA.
    bool (*IsA)(const StrongPtr<Root::APINode>& type, const StrongPtr<Root::APINode>& base) = nullptr;
    // The NodeType field (arg 8, unresolved 12).
    int32_t (*NodeType)(const StrongPtr<Root::APINode>& node) = nullptr;
    // Root::APINode::New.
    StrongPtr<Abstract> (*New)(const StrongPtr<Root::APINode>& type) = nullptr;
    // The member named so under a type, through Root::APINode::FindChild.
    StrongPtr<Root::APINode> (*FindMember)(const StrongPtr<Root::APINode>& type, const String& name) = nullptr;
    // A member's default object is not empty, or its Default text is neither "" nor "null".
    bool (*HasDefault)(const StrongPtr<Root::APINode>& member) = nullptr;
    // The raw creator and the SerializeFunction of a native value type.
    void* (*NewNative)(const StrongPtr<Root::APINode>& type) = nullptr;
    void (*SerializeNative)(const StrongPtr<Root::APINode>& type, void* instance, Serial* serial) = nullptr;
    // An API node as the object it is, and back; empty when the object is no node.
    StrongPtr<Abstract> (*NodeAsObject)(const StrongPtr<Root::APINode>& node) = nullptr;
    StrongPtr<Root::APINode> (*ObjectAsNode)(const StrongPtr<Abstract>& object) = nullptr;
    // A script as the object it is, and back; empty when the object is no script.
    StrongPtr<Abstract> (*ScriptAsObject)(const StrongPtr<Root::Script>& script) = nullptr;
    StrongPtr<Root::Script> (*ObjectAsScript)(const StrongPtr<Abstract>& object) = nullptr;
    // The members, event handlers and override marks that script-defined classes in the object's type chain
    // declare, walked for the default Serialize of an object.
    void (*SerializeInstanceMembers)(Abstract& object, Serial* serial) = nullptr;
    // Root::SystemInfo::LaunchMode (Client 0, Server 1, Master 2, Slave 3, Process 4).
    int32_t (*LaunchMode)() = nullptr;
    // Root::Script::sType and Root::Script::Func__New.
    const WeakPtr<Root::APINode>* ScriptType = nullptr;
    StrongPtr<Abstract> (*NewScript)() = nullptr;
};

const SerialHooks& GetSerialHooks();
// Installs the hooks and returns the ones they replace.
SerialHooks SetSerialHooks(const SerialHooks& hooks);

} // namespace QEN
