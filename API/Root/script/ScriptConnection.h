// Root::ScriptConnection: a link from a script node to a sibling node that runs after it.
#pragma once

#include "API/Root/values/Rect.h"
#include "API/Root/values/Vector2.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

namespace QEN {
class Serial;
}

namespace Root {

class ScriptNode;

class ScriptConnection {
public:
    ScriptConnection() = default;
    ScriptConnection(const QEN::StrongPtr<ScriptNode>& parent, const QEN::StrongPtr<ScriptNode>& node);

    // The target is stored by its index among the parent's siblings.
    void Serialize(QEN::Serial* serial);
    bool operator==(const ScriptConnection& other) const;

    QEN::WeakPtr<ScriptNode> Parent;
    QEN::WeakPtr<ScriptNode> Node;
    Vector2 Stem;
    Rect PlugArea;
    Rect InsertArea;
    float InsertGlow = 0.0f;
    bool InsertSelected = false;
    // The target's ID as read, until the holder of the siblings resolves it; -1 when none is pending.
    int32_t m_PendingID = -1;
};

} // namespace Root

// Array messages name the record as the API writes it.
QEN_READABLE_TYPE_NAME(Root::ScriptConnection, "class Root::ScriptConnection")
