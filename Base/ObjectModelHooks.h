// What the object model needs of the API tree, variants and project runtime, which live in layers
// above Base. The Root module installs these; without them an object counts as a plain native one.
#pragma once

#include "Base/Ptr.h"
#include "Base/String.h"

namespace Root {
class APINode;
} // namespace Root

namespace QEN {

class Abstract;
class InstanceMeta;

struct ObjectModelHooks {
    // Where Root::APINode::sType lives, for messages about null node handles.
    const WeakPtr<Root::APINode>* APINodeType = nullptr;
    // GetURI of a type node.
    String (*TypeURI)(const StrongPtr<Root::APINode>& type) = nullptr;
    // Root::APINode::FindURI with no domain.
    StrongPtr<Root::APINode> (*FindType)(const String& uri) = nullptr;
    // Root::SystemInfo::Func_UnregisterTicks for an object that is being destroyed.
    void (*UnregisterTicks)(Abstract& object) = nullptr;
    // The instance-value part of a clone: values, parent links and the object resource.
    void (*CloneInstanceState)(Abstract& copy, const Abstract& source, const StrongPtr<Root::APINode>& type) = nullptr;
    // PostInit of an instance of a script-defined class: ticks and read-only overrides.
    void (*PostInitInstance)(Abstract& object, const StrongPtr<Root::APINode>& type) = nullptr;
    // The value comparison of MatchEntries.
    bool (*MatchInstanceValues)(const Abstract& self, const Abstract& other) = nullptr;
    // InstanceMeta::InitializeMembers.
    void (*InitializeMembers)(
        InstanceMeta& meta, const StrongPtr<Abstract>& object, const StrongPtr<Root::APINode>& classNode)
        = nullptr;
};

const ObjectModelHooks& GetObjectModelHooks();
// Installs the hooks and returns the ones they replace.
ObjectModelHooks SetObjectModelHooks(const ObjectModelHooks& hooks);

} // namespace QEN
