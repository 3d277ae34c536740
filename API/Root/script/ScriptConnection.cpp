// Root::ScriptConnection: construction, equality and the stored form by sibling index.
#include "API/Root/script/ScriptConnection.h"

#include "API/Root/script/ScriptNode.h"
#include "Base/Serial.h"

namespace Root {

ScriptConnection::ScriptConnection(const QEN::StrongPtr<ScriptNode>& parent, const QEN::StrongPtr<ScriptNode>& node)
    : Parent(parent)
    , Node(node)
{
}

void ScriptConnection::Serialize(QEN::Serial* serial)
{
    if (!serial->IsWriting())
        Parent = serial->GetParent<ScriptNode>();
    QEN::StrongPtr<ScriptNode> target = Node.lock();
    if (serial->IsWriting()) {
        if (serial->IsSkippingDefaults() && !target)
            return;
        int32_t id = target ? ScriptNode::SiblingIndex(target, Parent.lock()) : -1;
        serial->Serialize("Node", &id, -1);
        return;
    }
    // The siblings may come later in the same array: the node that holds them resolves the ID once all of
    // them exist.
    m_PendingID = -1;
    serial->Serialize("Node", &m_PendingID, -1);
    Node = nullptr;
}

bool ScriptConnection::operator==(const ScriptConnection& other) const
{
    return Node.lock() == other.Node.lock() && Stem == other.Stem && PlugArea == other.PlugArea
        && InsertArea == other.InsertArea && InsertGlow == other.InsertGlow && InsertSelected == other.InsertSelected;
}

} // namespace Root
