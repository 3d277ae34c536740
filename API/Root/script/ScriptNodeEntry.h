// Root::ScriptNodeEntry: one API member reference in a script node's chain, with its argument texts.
#pragma once

#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/TypeName.h"

namespace QEN {
class Serial;
}

namespace Root {

class APINode;
class ScriptNode;

class ScriptNodeEntry {
public:
    ScriptNodeEntry() = default;
    // A copy starts without the override type's name; an assigned entry keeps its own name.
    ScriptNodeEntry(const ScriptNodeEntry& other);
    // Moved, as an array that grows moves its entries, an entry is the same entry: it keeps all of itself. Assigning
    // from a temporary still copies (and keeps this entry's name).
    ScriptNodeEntry(ScriptNodeEntry&& other) noexcept = default;
    ScriptNodeEntry& operator=(const ScriptNodeEntry& other);

    // The named node: the resolved cache, else Node looked up in the tree, else one of the script's variables.
    QEN::StrongPtr<APINode> Get_NodeObject();
    void Set_NodeObject(const QEN::StrongPtr<APINode>& node);
    // The property holds a weak handle: scripts and streams set it through this form.
    void Set_NodeObject(const QEN::WeakPtr<APINode>& node);
    // Found again by its stored name once the reference expired.
    QEN::WeakPtr<APINode> Get_OverrideType();
    void Set_OverrideType(const QEN::WeakPtr<APINode>& type);

    void Serialize(QEN::Serial* serial);
    bool operator==(const ScriptNodeEntry& other) const;

    String Node;
    QEN::WeakPtr<APINode> NodeObject;
    QEN::WeakPtr<APINode> OverrideType;
    String OverrideTypeName;
    int32_t OverrideFlags = 0;
    QEN::Array<String> Arguments;
    QEN::WeakPtr<ScriptNode> Parent;
};

} // namespace Root

// Array messages name the record as the API writes it.
QEN_READABLE_TYPE_NAME(Root::ScriptNodeEntry, "class Root::ScriptNodeEntry")
