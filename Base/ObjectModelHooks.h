// What the object model needs of the API tree, variants and project runtime, which live in layers
// above Base. The core installs these; without them an object counts as a plain native one.
#pragma once

#include "Base/Ptr.h"
#include "Base/String.h"

namespace QEN {

class Abstract;
class TypeNode;
class InstanceMeta;

struct ObjectModelHooks {
    // Where the node class's own type node lives, for messages about null node handles.
    const WeakPtr<TypeNode>* APINodeType = nullptr;
    // GetURI of a type node.
    String (*TypeURI)(const StrongPtr<TypeNode>& type) = nullptr;
    // The type node of a URI, looked up with no domain.
    StrongPtr<TypeNode> (*FindType)(const String& uri) = nullptr;
    // Unregisters the ticks of an object that is being destroyed.
    void (*UnregisterTicks)(Abstract& object) = nullptr;
    // The instance-value part of a clone: values, parent links and the object resource.
    void (*CloneInstanceState)(Abstract& copy, const Abstract& source, const StrongPtr<TypeNode>& type) = nullptr;
    // PostInit of an instance of a script-defined class: ticks and read-only overrides.
    void (*PostInitInstance)(Abstract& object, const StrongPtr<TypeNode>& type) = nullptr;
    // The value comparison of MatchEntries.
    bool (*MatchInstanceValues)(const Abstract& self, const Abstract& other) = nullptr;
    // InstanceMeta::InitializeMembers.
    void (*InitializeMembers)(
        InstanceMeta& meta, const StrongPtr<Abstract>& object, const StrongPtr<TypeNode>& classNode)
        = nullptr;
};

const ObjectModelHooks& GetObjectModelHooks();
// Installs the hooks and returns the ones they replace.
ObjectModelHooks SetObjectModelHooks(const ObjectModelHooks& hooks);

} // namespace QEN
