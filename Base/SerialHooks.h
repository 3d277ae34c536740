// What the serializers need of the API tree, which lives above Base. The core installs these; without
// them no node or resource URI resolves and no type derives from another.
#pragma once

#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"

namespace QEN {

class Abstract;
class TypeNode;
class Serial;

struct SerialHooks {
    // The node of a URI: empty for "" and "void", else the node or the unresolved node of that URI.
    StrongPtr<TypeNode> (*FindURI)(const String& uri, const StrongPtr<Abstract>& domain) = nullptr;
    // Climbs from a node object to the root of its tree, then down to the child with the names.
    StrongPtr<TypeNode> (*FindInTree)(const StrongPtr<Abstract>& node, const StringArray& names) = nullptr;
    // The URI look-up of a type node: the object of that type the URI names.
    StrongPtr<Abstract> (*CallFindURI)(
        const StrongPtr<TypeNode>& type, const String& uri, const StrongPtr<Abstract>& domain)
        = nullptr;
    // Whether the type is the base or derives from it.
    bool (*IsA)(const StrongPtr<TypeNode>& type, const StrongPtr<TypeNode>& base) = nullptr;
    // The NodeType field (arg 8, unresolved 12).
    int32_t (*NodeType)(const StrongPtr<TypeNode>& node) = nullptr;
    // A new instance of the type.
    StrongPtr<Abstract> (*New)(const StrongPtr<TypeNode>& type) = nullptr;
    // The member named so under a type.
    StrongPtr<TypeNode> (*FindMember)(const StrongPtr<TypeNode>& type, const String& name) = nullptr;
    // A member's default object is not empty, or its Default text is neither "" nor "null".
    bool (*HasDefault)(const StrongPtr<TypeNode>& member) = nullptr;
    // The raw creator and the SerializeFunction of a native value type.
    void* (*NewNative)(const StrongPtr<TypeNode>& type) = nullptr;
    void (*SerializeNative)(const StrongPtr<TypeNode>& type, void* instance, Serial* serial) = nullptr;
    // An object as the type node it is; empty when the object is no node.
    StrongPtr<TypeNode> (*ObjectAsNode)(const StrongPtr<Abstract>& object) = nullptr;
    // The object when it is a script, else empty.
    StrongPtr<Abstract> (*ObjectAsScript)(const StrongPtr<Abstract>& object) = nullptr;
    // The members, event handlers and override marks that script-defined classes in the object's type chain
    // declare, walked for the default Serialize of an object.
    void (*SerializeInstanceMembers)(Abstract& object, Serial* serial) = nullptr;
    // The system's launch mode (Client 0, Server 1, Master 2, Slave 3, Process 4).
    int32_t (*LaunchMode)() = nullptr;
    // The script class's type node and its creator.
    const WeakPtr<TypeNode>* ScriptType = nullptr;
    StrongPtr<Abstract> (*NewScript)() = nullptr;
};

const SerialHooks& GetSerialHooks();
// Installs the hooks and returns the ones they replace.
SerialHooks SetSerialHooks(const SerialHooks& hooks);

} // namespace QEN
